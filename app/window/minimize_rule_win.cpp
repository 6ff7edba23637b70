#include "minimize_rule.h"

#include <QWidget>

#include <windows.h>

namespace orvika::app::minimize_rule {

bool handleNativeEvent(const QByteArray& eventType, void* message, const QWidget& mainWindow,
                       WindowsTakenDown& takenDown)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_SYSCOMMAND || !isMinimizeCommand(static_cast<std::uintptr_t>(msg->wParam)))
        return false;
    takenDown.minimizeApplication(mainWindow);
    return true;
}

void handleWindowStateChange(const QWidget& mainWindow, Qt::WindowStates oldState, WindowsTakenDown& takenDown)
{
    // The system command above took the windows down; restoring the main window from the
    // taskbar brings them back.
    if (!mainWindow.isMinimized() && (oldState & Qt::WindowMinimized))
        takenDown.restore();
}

} // namespace orvika::app::minimize_rule
