#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace orvika::app {

// The program's icon with the unread count in a red disc, drawn afresh at whatever size and
// scale the tray asks for: a badge drawn once and scaled, or cut from an icon smaller than its
// canvas, is unreadable at 16 px and lost in a corner at 64. With no count it is the icon as
// it is. While it is quiet ("Не беспокоить") a crescent on a dark disc stands in the opposite
// corner, drawn at every size the same way.
QIcon countIcon(const QIcon& base, int count, bool quiet = false);

// The icon's pixels at `size` logical pixels and `scale` device pixels to each.
QPixmap countIconPixmap(const QIcon& base, int count, QSize size, qreal scale = 1.0, bool quiet = false);

} // namespace orvika::app
