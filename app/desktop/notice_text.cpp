#include "notice_text.h"

#include <browser/text_cut.h>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

bool isDropped(char32_t codePoint)
{
    return (codePoint < 0x20 && codePoint != u'\n') || (codePoint >= 0x7f && codePoint <= 0x9f)
        || (codePoint >= 0x202a && codePoint <= 0x202e) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

QString plain(QStringView text)
{
    static constexpr QChar kReplacement(QChar::ReplacementCharacter);
    QString kept;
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
        if (!isDropped(codePoint))
            kept.append(piece);
    }
    return browser::cutText(kept, kNoticeTextLimit);
}

} // namespace

QString noticeText(QStringView text, NoticeTextForm form)
{
    QString result = plain(text);
    if (form == NoticeTextForm::Markup) {
        // The entities every markup reader of notification services knows: the XML ones.
        result = result.toHtmlEscaped().replace(u'\'', u"&apos;"_s);
    }
    return result;
}

} // namespace orvika::app
