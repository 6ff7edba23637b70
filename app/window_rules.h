#pragma once

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>

#include <cstdint>
#include <span>

namespace orvika::app {

// The window as laid out at 96 dpi; Qt scales these logical pixels at other resolutions.
inline constexpr QPoint kLaidOutPosition{15, 47};
inline constexpr QSize kLaidOutOuterSize{1253, 874}; // frame and caption bar included
inline constexpr QPoint kPanePosition{0, 88};
inline constexpr QSize kPaneLaidOutSize{1233, 729};
inline constexpr int kHeaderHeight = 81;
// The header's free space right of the laid-out buttons: the notification button, then the
// status line over the pane's address, which take the rest of the header's width.
inline constexpr QRect kNoticesButtonGeometry{627, 32, 140, 25};
inline constexpr int kHeaderLinesLeft = 775;
inline constexpr int kHeaderLinesRightMargin = 8;
inline constexpr QRect kStatusLineGeometry{kHeaderLinesLeft, 12, 0, 18};
inline constexpr QRect kAddressLineGeometry{kHeaderLinesLeft, 38, 0, 22};

// The pane follows the window's outer size, keeping a 10 pixel margin; below the header
// it loses the header's height too. The numbers apply as computed, even when the pane then
// runs past the tab's edges.
constexpr QSize paneSizeFor(QSize outerSize, int headerHeight)
{
    return {outerSize.width() - 10, outerSize.height() - headerHeight - 10};
}

// Qt sends no event of its own when the window manager changes the frame (a maximized
// window may lose its borders only after its resize event), so the pane is sized again when
// the window next moves, shows or changes state with other margins than it was sized for.
constexpr bool mayFollowAFrameChange(QEvent::Type type)
{
    return type == QEvent::Move || type == QEvent::Show || type == QEvent::WindowStateChange;
}

inline constexpr int kTitleBarHeight = 30;

// Where the window stays once loading has placed it: where it is while its title bar (its top
// 30 pixels across its outer width) touches a screen's available area, so that it can still be
// grabbed; otherwise, as after a monitor that is gone, the laid-out position. A settings file
// can hold any 32-bit position, so the edges are added in 64 bits.
constexpr QPoint reachablePosition(QPoint position, int outerWidth, std::span<const QRect> availableAreas)
{
    const std::int64_t left = position.x();
    const std::int64_t top = position.y();
    for (const QRect& area : availableAreas) {
        const std::int64_t areaLeft = area.x();
        const std::int64_t areaTop = area.y();
        if (left < areaLeft + area.width() && areaLeft < left + outerWidth && top < areaTop + area.height()
            && areaTop < top + kTitleBarHeight)
            return position;
    }
    return kLaidOutPosition;
}

inline QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

} // namespace orvika::app
