#pragma once

#include <QFont>

namespace orvika::app {

// Tahoma at 11 pixels, the font the window is laid out for. Debian ships a metric-compatible
// Tahoma with Wine's fonts, outside fontconfig's search path, so it is loaded from there when
// the system has no Tahoma of its own; without either, a narrow sans-serif stands in.
QFont windowFont();

} // namespace orvika::app
