#include "elided_text.h"

#include <QFontMetrics>
#include <QWidget>

namespace orvika::browser {

QString elideWithToolTip(QWidget& widget, const QString& text, int room)
{
    QString shown = widget.fontMetrics().elidedText(text, Qt::ElideRight, room);
    widget.setToolTip(shown == text ? QString() : text);
    return shown;
}

} // namespace orvika::browser
