#include "text_cut.h"

namespace orvika::browser {

QString cutText(QStringView text, qsizetype limit)
{
    // Where the kept text ends when it has to be cut: after the code point before the last
    // one allowed, which leaves room for the ellipsis.
    qsizetype cutAt = 0;
    qsizetype codePoints = 0;
    for (qsizetype i = 0; i < text.size(); ++codePoints) {
        if (codePoints == limit)
            return text.first(cutAt).toString().append(u'…');
        if (codePoints == limit - 1)
            cutAt = i;
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        i += pair ? 2 : 1;
    }
    return text.toString();
}

} // namespace orvika::browser
