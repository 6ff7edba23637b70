/*
 * Leaves native events to Qt and minimizes the other windows once the main one is minimized.
 */
#include "minimize_rule.h"

#include <QWidget>

namespace orvika::app::minimize_rule {

bool handleNativeEvent(const QByteArray&, void*)
{
    return false;
}

void handleWindowStateChange(const QWidget& mainWindow)
{
    if (mainWindow.isMinimized())
        minimizeApplication();
}

} // namespace orvika::app::minimize_rule
