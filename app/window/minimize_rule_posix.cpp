/*
 * Follows the main window's state alone: becoming minimized takes the other windows down, leaving
 * that state restores them, and native messages get their default handling.
 */
#include "minimize_rule.h"

#include <QWidget>

namespace orvika::app::minimize_rule {

bool handleNativeEvent(const QByteArray&, void*, const QWidget&, WindowsTakenDown&)
{
    return false;
}

void handleWindowStateChange(const QWidget& mainWindow, Qt::WindowStates oldState, WindowsTakenDown& takenDown)
{
    if (mainWindow.isMinimized())
        takenDown.minimizeApplication(mainWindow);
    else if (oldState & Qt::WindowMinimized)
        takenDown.restore();
}

} // namespace orvika::app::minimize_rule
