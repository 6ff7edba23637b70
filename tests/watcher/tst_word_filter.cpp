/*
 * Runs a table of word lists and texts through WordFilter and compares both halves of the verdict:
 * whether the text passes and which word is named. A second test adds two filters and judges texts
 * by the sum. Together the rows pin down matching from the start of a word, in any letter case,
 * with skipped words taking precedence.
 */
#include <watcher/word_filter.h>

#include <QTest>

using namespace Qt::StringLiterals;
using orvika::watcher::WordFilter;

// Which items pass the user's words, and which word is named in the notice.
class WordFilterTest final : public QObject
{
    Q_OBJECT

private slots:
    void judge_data()
    {
        QTest::addColumn<QString>("lookFor");
        QTest::addColumn<QString>("skip");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("word");

        QTest::newRow("no words: everything, no word named") << u""_s << u""_s << u"Любой заказ"_s << true << u""_s;
        QTest::newRow("a word's other forms")
            << u"логотип"_s << u""_s << u"Нарисовать логотипы для кафе"_s << true << u"логотип"_s;
        // The verdict names the word in the user's own spelling, not the text's.
        QTest::newRow("case either way") << u"Логотип"_s << u""_s << u"НУЖЕН ЛОГОТИП"_s << true << u"Логотип"_s;
        QTest::newRow("ё in the text") << u"елка"_s << u""_s << u"Ёлка на праздник"_s << true << u"елка"_s;
        // Refused because of the ending, not the letter: "елки" does not begin with "елка". The
        // next row drops the ending and passes.
        QTest::newRow("ё in the word") << u"ёлка"_s << u""_s << u"елки и гирлянды"_s << false << u""_s;
        QTest::newRow("ё in the word, the text with е")
            << u"ёлк"_s << u""_s << u"елки и гирлянды"_s << true << u"ёлк"_s;
        // Here the letter is two code points in the text and one in the word, so comparing them
        // unit by unit would miss the match.
        QTest::newRow("ё written as е and a combining diaeresis")
            << u"ёлка"_s << u""_s << u"Е\u0308лка"_s << true << u"ёлка"_s;
        QTest::newRow("inside a word is no match") << u"логотип"_s << u""_s << u"Мегалоготип"_s << false << u""_s;
        QTest::newRow("after a hyphen or a bracket")
            << u"дизайн"_s << u""_s << u"Веб-дизайн (сайт)"_s << true << u"дизайн"_s;
        // Semicolon and comma both separate words, and one match is enough: "баннер" and "иконки"
        // are absent from the text.
        QTest::newRow("the second of several words")
            << u"баннер; логотип,иконки"_s << u""_s << u"Сделать логотип"_s << true << u"логотип"_s;
        QTest::newRow("a phrase, blanks in the text collapsed")
            << u"фирменный стиль"_s << u""_s << u"Фирменный   стиль кафе"_s << true << u"фирменный стиль"_s;
        // On a refusal by a skipped word the verdict names that word, while a text that merely
        // lacks the wanted words is refused with an empty one.
        QTest::newRow("skipping wins over looking for")
            << u"логотип"_s << u"срочно"_s << u"Срочно логотип!"_s << false << u"срочно"_s;
        QTest::newRow("only words to skip: the rest passes unnamed")
            << u""_s << u"wordpress"_s << u"Сайт на Tilda"_s << true << u""_s;
        QTest::newRow("only words to skip: a Latin one in another case")
            << u""_s << u"wordpress"_s << u"Сайт на WordPress"_s << false << u"wordpress"_s;
        // If the blanks between separators counted as words, the list to look for would not be
        // empty and this text could not pass as unnamed.
        QTest::newRow("blank words are none") << u" , ;\n"_s << u" ;"_s << u"Что угодно"_s << true << u""_s;
    }

    void judge()
    {
        QFETCH(QString, lookFor);
        QFETCH(QString, skip);
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QFETCH(QString, word);

        const WordFilter::Verdict verdict = WordFilter(lookFor, skip).judge(text);

        QCOMPARE(verdict.passes, passes);
        QCOMPARE(verdict.word, word);
    }

    // The words for every list and one list's own count together.
    void filtersAdd()
    {
        // The skipped word comes from the second filter only, yet it must also refuse a text
        // matched by the first one's word.
        const WordFilter both = WordFilter(u"логотип"_s, {}) + WordFilter(u"иконк"_s, u"срочно"_s);

        QCOMPARE(both.judge(u"Иконки для сайта"_s).word, u"иконк"_s);
        QVERIFY(both.judge(u"Логотип"_s).passes);
        QVERIFY(!both.judge(u"Логотип срочно"_s).passes);
        QVERIFY(!both.judge(u"Баннер"_s).passes);
    }
};

QTEST_GUILESS_MAIN(WordFilterTest)
#include "tst_word_filter.moc"
