/*
 * Typed words are split, tidied and folded once, when a filter is built; each text is folded the
 * same way when judged. Matching is then a substring search plus a look at the preceding
 * character. Filters can be added together before judging.
 */
#include "word_filter.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvika::watcher {

namespace {

// One form for comparing: composed, case-folded, ё as е, every run of blanks one space.
QString folded(const QString& text)
{
    // Composing comes first so that е with a separate combining diaeresis becomes the single ё
    // replaced below; case folding has already turned Ё into ё.
    QString result = text.normalized(QString::NormalizationForm_C).toCaseFolded().simplified();
    result.replace(u'ё', u'е');
    return result;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

// Whether `word` stands at the start of a word of `text` somewhere.
bool startsAWordIn(const QString& text, const QString& word)
{
    // A hit inside a word does not end the search: for "лого" in "мегалого логотип", position 4
    // follows а, but 9 follows a blank and counts.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        if (at == 0 || !isWordCharacter(text.at(at - 1)))
            return true;
    }
    return false;
}

} // namespace

WordFilter::WordFilter(const QString& lookFor, const QString& skip)
    : m_lookFor(prepare(wordsOf(lookFor)))
    , m_skip(prepare(wordsOf(skip)))
{
}

QStringList WordFilter::wordsOf(const QString& typed)
{
    static const QRegularExpression separators(u"[,;\\n\\r]"_s);
    QStringList words;
    for (const QString& part : typed.split(separators, Qt::SkipEmptyParts)) {
        const QString word = part.simplified();
        if (!word.isEmpty() && !words.contains(word))
            words.append(word);
    }
    return words;
}

QList<WordFilter::Word> WordFilter::prepare(const QStringList& words)
{
    QList<Word> prepared;
    for (const QString& word : words) {
        // An empty form would be found at position 0 of every text.
        if (const QString form = folded(word); !form.isEmpty())
            prepared.append({word, form});
    }
    return prepared;
}

WordFilter WordFilter::operator+(const WordFilter& other) const
{
    WordFilter both = *this;
    both.m_lookFor.append(other.m_lookFor);
    both.m_skip.append(other.m_skip);
    return both;
}

// The result points into `words`, so it is good only while that list is unchanged.
const WordFilter::Word* WordFilter::firstFoundIn(const QList<Word>& words, const QString& foldedText)
{
    for (const Word& word : words) {
        if (startsAWordIn(foldedText, word.folded))
            return &word;
    }
    return nullptr;
}

WordFilter::Verdict WordFilter::judge(const QString& text) const
{
    if (isEmpty())
        return {};
    const QString form = folded(text);
    if (const Word* skipped = firstFoundIn(m_skip, form))
        return {false, skipped->typed};
    if (m_lookFor.isEmpty())
        return {};
    if (const Word* found = firstFoundIn(m_lookFor, form))
        return {true, found->typed};
    // No single word decided, so none is named.
    return {false, {}};
}

} // namespace orvika::watcher
