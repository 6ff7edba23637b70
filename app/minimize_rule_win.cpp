/*
 * Acts on the minimize system command itself, so the state-change hook has nothing left to do.
 */
#include "minimize_rule.h"

#include <QWidget>

#include <windows.h>

namespace orvika::app::minimize_rule {

bool handleNativeEvent(const QByteArray& eventType, void* message)
{
    // The cast below relies on this event type, for which Qt passes a MSG pointer.
    if (eventType != "windows_generic_MSG")
        return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_SYSCOMMAND || !isMinimizeCommand(static_cast<std::uintptr_t>(msg->wParam)))
        return false;
    minimizeApplication();
    return true;
}

void handleWindowStateChange(const QWidget&)
{
    // The system command above already took every window down.
}

} // namespace orvika::app::minimize_rule
