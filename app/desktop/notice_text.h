#pragma once

#include <QString>
#include <QStringView>

namespace orvika::app {

// What a notice's text may be once it leaves the program. Texts on the desktop come from
// other people (the links on the site's notification page, the site's own notifications,
// download names) and from error reports, so none of them is trusted: characters that move
// the cursor, hide text or turn it around are dropped, a text is cut short enough for a
// notice, and where the notification service reads the body as markup, the body is escaped
// so that nobody's text becomes a link, an image or a broken notice.

// The longest text a notice carries, in code points, "…" included.
inline constexpr qsizetype kNoticeTextLimit = 200;

enum class NoticeTextForm {
    Plain,  // a summary, a tray message or tooltip, a body where the service reads no markup
    Markup, // a body where the service announces "body-markup"
};

// Drops U+0000 to U+001F except the line feed, U+007F to U+009F, the bidirectional
// embeddings and overrides (U+202A to U+202E) and isolates (U+2066 to U+2069); a text
// longer than kNoticeTextLimit code points keeps its first ones and ends in "…", never
// splitting a surrogate pair, and a lone surrogate becomes U+FFFD. In Markup form the result
// then has & < > " ' written as entities.
QString noticeText(QStringView text, NoticeTextForm form);

} // namespace orvika::app
