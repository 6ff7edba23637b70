#pragma once

#include <QString>
#include <QStringView>

namespace orvika::browser {

// Other people's text as the window shows it. A page's title and notifications, a download's
// name and an address come from whoever wrote them, so the window shows them as the letters
// they are: never as markup that Qt draws (a heading, an image loaded from a file of the
// system), and never with the characters that hide text or turn it around. Every place of
// the window that shows such a text (labels, the status line, tooltips, menus, boxes, window
// captions) shows it through these.

// Drops U+0000 to U+001F except the line feed, U+007F to U+009F, the bidirectional
// embeddings and overrides (U+202A to U+202E) and isolates (U+2066 to U+2069); half a
// surrogate pair on its own becomes U+FFFD.
QString plainText(QStringView text);

// The most a tooltip shows of a text, in code points, "…" included: a tooltip is laid out
// whole at every hover, so a text of megabytes would stop the window.
inline constexpr qsizetype kToolTipLimit = 2000;

// A tooltip that shows `text` as it reads (plainText, cut to kToolTipLimit). Qt guesses
// whether a tooltip is markup from its first line and offers no way to say it is not, so the
// text goes in as markup that says only this text: escaped, its line breaks kept. Empty for
// an empty text, which is no tooltip at all.
QString plainToolTip(QStringView text);

// A window's caption of `text`: plainText on one line, with "[*]" kept as it reads rather
// than taken for the place of Qt's modified mark.
QString plainCaption(QStringView text);

} // namespace orvika::browser
