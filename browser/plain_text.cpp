#include "plain_text.h"

#include "text_cut.h"

#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

bool isHidden(char32_t codePoint)
{
    return (codePoint < 0x20 && codePoint != u'\n') || (codePoint >= 0x7f && codePoint <= 0x9f)
        || (codePoint >= 0x202a && codePoint <= 0x202e) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

} // namespace

QString plainText(QStringView text)
{
    static constexpr QChar kReplacement(QChar::ReplacementCharacter);
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        QStringView piece = text.sliced(i, 1);
        char32_t codePoint = text[i].unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            piece = text.sliced(i, 2);
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
        } else if (QChar::isSurrogate(codePoint)) {
            // Half a pair is no character; UTF-8 on the bus has no way to carry it.
            piece = QStringView(&kReplacement, 1);
            codePoint = kReplacement.unicode();
        }
        i += codePoint > 0xffff ? 2 : 1;
        if (!isHidden(codePoint))
            kept.append(piece);
    }
    return kept;
}

QString plainToolTip(QStringView text)
{
    const QString shown = cutText(plainText(text), kToolTipLimit);
    if (shown.isEmpty())
        return {};
    // Normal white space lets a long line wrap, as Qt wraps every tooltip it takes for markup.
    return Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal);
}

QString plainCaption(QStringView text)
{
    return plainText(text).replace(u'\n', u' ').replace(u"[*]"_s, u"[*][*]"_s);
}

} // namespace orvika::browser
