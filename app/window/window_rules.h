#pragma once

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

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
// Above the notifications button, shown once there is a download.
inline constexpr QRect kDownloadsButtonGeometry{627, 4, 140, 25};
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

// A screen as the fit below sees it: all of it, and the part that windows may take (without
// the panels along its edges).
struct ScreenAreas
{
    QRect geometry;
    QRect available;
};

// Where the window goes, once the position rule has placed it: into the available area of the
// screen that holds its centre (of the screen nearest to the centre when none holds it), moved no
// further than it must, and made smaller only on a side that still does not fit, never below its
// minimum. Position and sizes are the outer ones, frame and caption bar included. A settings file
// can give any 32-bit position and size, so the edges are worked out in 64 bits. Nothing when
// there is no screen at all.
constexpr std::optional<QRect> fitIntoScreen(QPoint position, QSize size, QSize minimum,
                                             std::span<const ScreenAreas> screens)
{
    if (screens.empty())
        return std::nullopt;
    const std::int64_t centreX = std::int64_t(position.x()) + size.width() / 2;
    const std::int64_t centreY = std::int64_t(position.y()) + size.height() / 2;
    // How far the centre is from a screen, squared: 0 on it. In floating point, as the square
    // of a distance across the whole 32-bit plane does not fit 64 bits.
    const auto distance = [&](const QRect& screen) {
        const std::int64_t left = screen.x();
        const std::int64_t top = screen.y();
        const auto dx = double(std::max({left - centreX, centreX - (left + screen.width() - 1), std::int64_t(0)}));
        const auto dy = double(std::max({top - centreY, centreY - (top + screen.height() - 1), std::int64_t(0)}));
        return dx * dx + dy * dy;
    };
    const ScreenAreas* nearest = &screens.front();
    for (const ScreenAreas& screen : screens) {
        if (distance(screen.geometry) < distance(nearest->geometry))
            nearest = &screen;
    }
    const QRect area = nearest->available;
    // One side: its length within the area's (or the minimum, if that is longer), and its start
    // moved just far enough that the side ends inside the area; one that cannot starts with it.
    const auto fit = [](std::int64_t start, std::int64_t length, int minimum, int areaStart, int areaLength) {
        length = std::max<std::int64_t>(std::min<std::int64_t>(length, areaLength), std::max(minimum, 1));
        const std::int64_t lastStart = std::int64_t(areaStart) + areaLength - length;
        start = std::max<std::int64_t>(areaStart, std::min(start, lastStart));
        return std::pair{int(start), int(length)};
    };
    const auto [left, width] = fit(position.x(), size.width(), minimum.width(), area.x(), area.width());
    const auto [top, height] = fit(position.y(), size.height(), minimum.height(), area.y(), area.height());
    return QRect(left, top, width, height);
}

inline QList<ScreenAreas> screenAreas()
{
    QList<ScreenAreas> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << ScreenAreas{screen->geometry(), screen->availableGeometry()};
    return areas;
}

inline QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

} // namespace orvika::app
