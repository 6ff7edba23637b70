#include "download_name.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

// Characters that change how the rest reads or where it goes, rather than being read.
bool isUnseen(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control: // line breaks, tabs, escapes
    case QChar::Other_Format:  // direction marks and overrides, zero-width characters
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Separators of folders and characters that Windows does not allow in names.
bool isForbidden(char32_t c)
{
    return c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>'
        || c == u'|';
}

bool isTrimmed(QChar c)
{
    return c.isSpace() || c == u'.';
}

QString trimmedName(QString name)
{
    qsizetype start = 0;
    while (start < name.size() && isTrimmed(name.at(start)))
        ++start;
    qsizetype end = name.size();
    while (end > start && isTrimmed(name.at(end - 1)))
        --end;
    return name.sliced(start, end - start);
}

// Drops whole code points from the end of `text` until it takes no more than `bytes`.
QString cutToBytes(const QString& text, qsizetype bytes)
{
    QString cut = text;
    while (cut.toUtf8().size() > bytes) {
        const qsizetype last = cut.size() >= 2 && cut.back().isLowSurrogate() ? 2 : 1;
        cut.chop(last);
    }
    return cut;
}

} // namespace

QString safeDownloadName(QStringView suggested)
{
    QString name;
    name.reserve(suggested.size());
    for (const uint code : suggested.toUcs4()) {
        const char32_t c = code;
        if (isUnseen(c))
            continue;
        if (isForbidden(c))
            name.append(u'_');
        else
            name.append(QString::fromUcs4(&c, 1));
    }
    name = trimmedName(name);
    if (name.toUtf8().size() > kDownloadNameBytes) {
        // A short extension stays, so the file still opens with what opens its kind.
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString extension = dot > 0 ? name.sliced(dot) : QString();
        const bool keepExtension = extension.size() > 1 && extension.toUtf8().size() <= 16 && !extension.contains(u' ');
        const QString stem = keepExtension ? name.first(dot) : name;
        const qsizetype room = kDownloadNameBytes - (keepExtension ? extension.toUtf8().size() : 0);
        name = trimmedName(trimmedName(cutToBytes(stem, room)) + (keepExtension ? extension : QString()));
    }
    return name.isEmpty() ? u"файл"_s : name;
}

} // namespace orvika::browser
