/*
 * Runs the text through plainText once, so the cut, the comparison and the tooltip share one
 * string.
 */
#include "elided_text.h"

#include "plain_text.h"

#include <QFontMetrics>
#include <QWidget>

namespace orvika::browser {

QString elideWithToolTip(QWidget& widget, const QString& text, int room)
{
    const QString whole = plainText(text);
    QString shown = widget.fontMetrics().elidedText(whole, Qt::ElideRight, room);
    // Setting an empty string clears a tooltip left by an earlier call with less room.
    widget.setToolTip(shown == whole ? QString() : plainToolTip(whole));
    return shown;
}

} // namespace orvika::browser
