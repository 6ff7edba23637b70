#pragma once

#include <QString>

class QWidget;

namespace orvika::browser {

// The one rule of the one-line widgets that show a text which may be longer than their room
// (the pane's address line, the window's status line): the part of `text` that fits in `room`
// pixels of the widget's font, ending in "…" where it had to be cut. The widget's tooltip
// then holds the whole text, and is empty while the whole text shows, so that nothing is
// lost to a narrow window and nothing is said twice in a wide one. Both show the text as
// plain text (plain_text.h): the widget itself is to draw it as plain text too.
QString elideWithToolTip(QWidget& widget, const QString& text, int room);

} // namespace orvika::browser
