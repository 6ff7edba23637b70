#include "notice_text.h"

#include <browser/plain_text.h>
#include <browser/text_cut.h>

using namespace Qt::StringLiterals;

namespace orvika::app {

QString noticeText(QStringView text, NoticeTextForm form)
{
    QString result = browser::cutText(browser::plainText(text), kNoticeTextLimit);
    if (form == NoticeTextForm::Markup) {
        // The entities every markup reader of notification services knows: the XML ones.
        result = result.toHtmlEscaped().replace(u'\'', u"&apos;"_s);
    }
    return result;
}

} // namespace orvika::app
