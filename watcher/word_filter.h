#pragma once

#include <QString>
#include <QStringList>

namespace orvika::watcher {

// Which new items are worth telling of, by the words of their text: an item passes when no
// word to skip is in it and, if there are words to look for, one of those is. Words are
// matched without regard to case, with ё taken for е, at the start of a word of the text, so
// that "логотип" also finds "логотипа" and "логотипы" but not "мегалоготип". A word may be a
// phrase ("фирменный стиль").
class WordFilter final
{
public:
    WordFilter() = default;
    // The words as the user typed them, separated by commas, semicolons or line breaks.
    WordFilter(const QString& lookFor, const QString& skip);

    static QStringList wordsOf(const QString& typed);

    // Both filters' words: the words for every list together with one list's own.
    WordFilter operator+(const WordFilter& other) const;

    bool isEmpty() const { return m_lookFor.isEmpty() && m_skip.isEmpty(); }

    struct Verdict
    {
        bool passes = true;
        QString word; // the word that decided, as the user typed it; empty when none had to
    };
    // Skipping wins over looking for.
    Verdict judge(const QString& text) const;

private:
    struct Word
    {
        QString typed;
        QString folded;
    };
    static QList<Word> prepare(const QStringList& words);
    static const Word* firstFoundIn(const QList<Word>& words, const QString& foldedText);

    QList<Word> m_lookFor;
    QList<Word> m_skip;
};

} // namespace orvika::watcher
