#pragma once

#include <QPoint>
#include <QSize>

namespace orvika::app {

// The window as laid out at 96 dpi; Qt scales these logical pixels at other resolutions.
inline constexpr QPoint kLaidOutPosition{15, 47};
inline constexpr QSize kLaidOutOuterSize{1253, 874}; // frame and caption bar included
inline constexpr QPoint kPanePosition{0, 88};
inline constexpr QSize kPaneLaidOutSize{1233, 729};
inline constexpr int kHeaderHeight = 81;

// The pane follows the window's outer size, keeping a 10 pixel margin; below the header
// it loses the header's height too. The numbers apply as computed, even when the pane then
// runs past the tab's edges.
constexpr QSize paneSizeFor(QSize outerSize, int headerHeight)
{
    return {outerSize.width() - 10, outerSize.height() - headerHeight - 10};
}

} // namespace orvika::app
