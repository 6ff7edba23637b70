/*
 * Checks two functions of the desktop notices as tables of input and expected output: noticeText,
 * which turns outside text into a short notice body, and receivedWhen, which words a moment
 * relative to another. Each test slot runs once per row of the function named like it with _data
 * added, as Qt Test pairs them. The noticeText rows together fix its order of work: drop hidden
 * characters, cut by code points, then escape if the body is markup.
 */
#include <app/desktop/notice_text.h>
#include <app/desktop/received_when.h>

#include <QTest>

using namespace Qt::StringLiterals;
using orvika::app::kNoticeTextLimit;
using orvika::app::noticeText;
using orvika::app::NoticeTextForm;

class NoticeTextTest final : public QObject
{
    Q_OBJECT

private slots:
    void text_losesHiddenCharacters_isCutToTheLimit_andIsEscapedOnlyAsMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("markup");

        const QString job = u"Новый заказ №7: перевод каталога"_s;
        QTest::newRow("ordinary text stays as it is") << job << job << job;
        // The _s literal keeps its full length, so the NUL inside does not end the text. Only the
        // escape character itself goes; the "[31m" after it is printable and stays.
        QTest::newRow("line feed stays; carriage return, tab, NUL, escape go")
            << u"a\r\nb\tc\0d\x1b[31me\x1f"_s << u"a\nbcd[31me"_s << u"a\nbcd[31me"_s;
        QTest::newRow("delete and C1 controls go, the characters around them stay")
            << u"~\x7f\u0080\u0085\u009f\u00a0!"_s << u"~\u00a0!"_s << u"~\u00a0!"_s;
        // The dropped ranges are U+202A to U+202E and U+2066 to U+2069. U+2029, U+202F, U+2065 and
        // U+206A sit just outside them and catch a range that is one too wide.
        QTest::newRow("direction embeddings, overrides and isolates go, their neighbours stay")
            << u"\u2029\u202aa\u202bb\u202cc\u202dd\u202ee\u202f\u2065\u2066f\u2067g\u2068h\u2069\u206a"_s
            << u"\u2029abcde\u202f\u2065fgh\u206a"_s << u"\u2029abcde\u202f\u2065fgh\u206a"_s;
        // With the override kept, the tail "gpj.exe" would be drawn backwards, as "exe.jpg".
        QTest::newRow("a reversed file name is shown as it really is")
            << u"счёт\u202Egpj.exe"_s << u"счётgpj.exe"_s << u"счётgpj.exe"_s;
        QTest::newRow("markup is text: a link and an image become entities in a markup body")
            << u"Q&A <a href=\"file:///etc/passwd\">x</a><img src='file:///tmp/a.png'/>"_s
            << u"Q&A <a href=\"file:///etc/passwd\">x</a><img src='file:///tmp/a.png'/>"_s
            << u"Q&amp;A &lt;a href=&quot;file:///etc/passwd&quot;&gt;x&lt;/a&gt;"
               u"&lt;img src=&apos;file:///tmp/a.png&apos;/&gt;"_s;
        QTest::newRow("an entity in the text is shown as written, not decoded")
            << u"&lt;b&gt;"_s << u"&lt;b&gt;"_s << u"&amp;lt;b&amp;gt;"_s;

        const QString full(kNoticeTextLimit, u'я');
        QTest::newRow("a text of exactly the limit is whole") << full << full << full;
        // The ellipsis counts towards the limit: one letter fewer plus the ellipsis is exactly
        // kNoticeTextLimit code points.
        const QString cut = QString(kNoticeTextLimit - 1, u'я') + u'…';
        QTest::newRow("one code point over the limit ends in an ellipsis") << QString(full + u'я') << cut << cut;
        QTest::newRow("a hundred thousand characters are cut the same way") << QString(100000, u'я') << cut << cut;

        const QString face = u"😀"_s;
        const QString faces = face.repeated(kNoticeTextLimit - 1) + u'…';
        QTest::newRow("code points are counted, not UTF-16 units")
            << face.repeated(kNoticeTextLimit) << face.repeated(kNoticeTextLimit) << face.repeated(kNoticeTextLimit);
        // The rows built from 300 repeats expect a cut, so they hold only while kNoticeTextLimit
        // is below 300.
        QTest::newRow("a cut never splits a surrogate pair") << face.repeated(300) << faces << faces;
        // The leading letter takes one UTF-16 unit, so every pair after it starts at an odd index,
        // where a cut at an even index would split it.
        const QString shifted = u'a' + face.repeated(kNoticeTextLimit - 2) + u'…';
        QTest::newRow("a cut after a single unit still keeps pairs whole")
            << QString(u'a' + face.repeated(300)) << shifted << shifted;
        QTest::newRow("half a pair becomes the replacement character")
            << QString(u"a"_s + QChar(0xd800) + u'b' + QChar(0xdc00)) << u"a\ufffdb\ufffd"_s << u"a\ufffdb\ufffd"_s;

        // Each letter is followed by an override, so the input has twice the limit in characters,
        // yet it comes out whole: dropping comes before counting.
        QTest::newRow("dropped characters do not count towards the limit")
            << QString(kNoticeTextLimit, u'я').replace(u'я', u"я\u202e"_s) << full << full;
        // The markup result is longer than the limit, as each ampersand grows to five characters
        // after the cut.
        QTest::newRow("the cut comes before escaping, so no entity is split")
            << QString(300, u'&') << QString(QString(kNoticeTextLimit - 1, u'&') + u'…')
            << QString(u"&amp;"_s.repeated(kNoticeTextLimit - 1) + u'…');
    }

    void text_losesHiddenCharacters_isCutToTheLimit_andIsEscapedOnlyAsMarkup()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QFETCH(QString, markup);
        QCOMPARE(noticeText(text, NoticeTextForm::Plain), plain);
        QCOMPARE(noticeText(text, NoticeTextForm::Markup), markup);
    }

    // When a notification came, as a menu entry shows it beside its text, in local time.
    void receivedWhen_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("shown");
        const QDate today(2026, 12, 18);
        const QDateTime now(today, QTime(15, 30));
        QTest::newRow("today") << QDateTime(today, QTime(14, 2)) << now << u"14:02"_s;
        QTest::newRow("just after midnight") << QDateTime(today, QTime(0, 5)) << now << u"00:05"_s;
        // Calendar days decide, not hours passed: 23:59 is under sixteen hours before 15:30, yet
        // it reads as yesterday.
        QTest::newRow("yesterday, late") << QDateTime(today.addDays(-1), QTime(23, 59)) << now << u"вчера"_s;
        QTest::newRow("two days ago") << QDateTime(today.addDays(-2), QTime(12, 0)) << now << u"16 дек"_s;
        QTest::newRow("in May, the genitive") << QDateTime(QDate(2026, 5, 1), QTime(9, 0)) << now << u"1 мая"_s;
        QTest::newRow("a year before") << QDateTime(QDate(2025, 12, 12), QTime(9, 0)) << now << u"12 дек 2025"_s;
        // Yesterday is tested before the year, or this row would show a date with 2026 in it.
        QTest::newRow("yesterday across a new year")
            << QDateTime(QDate(2026, 12, 31), QTime(22, 0)) << QDateTime(QDate(2027, 1, 1), QTime(8, 0)) << u"вчера"_s;
        // An invalid time gives an empty string.
        QTest::newRow("unknown") << QDateTime() << now << QString();
    }

    void receivedWhen()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, shown);
        const QDateTime now = QTest::currentDataTag() == QByteArray("yesterday across a new year")
            ? QDateTime(QDate(2027, 1, 1), QTime(8, 0))
            : QDateTime(QDate(2026, 12, 18), QTime(15, 30));
        QCOMPARE(orvika::app::receivedWhen(when, now), shown);
    }
};

QTEST_APPLESS_MAIN(NoticeTextTest)
#include "tst_notice_text.moc"
