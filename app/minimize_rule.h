#pragma once

#include <QByteArray>

#include <cstdint>

class QWidget;

// Minimizing the main window takes every other window of the program down with it. On
// Windows that is decided on the system command itself; elsewhere there is no such message,
// so the rule follows the main window's state instead.
namespace orvika::app::minimize_rule {

inline constexpr std::uintptr_t kMinimizeCommand = 0xF020;

// The whole command is compared, its four low bits included: a minimize command carrying
// any of them gets the default handling.
constexpr bool isMinimizeCommand(std::uintptr_t commandType)
{
    return commandType == kMinimizeCommand;
}

// Minimizes every visible top-level window of the program.
void minimizeApplication();

// For the main window's nativeEvent(): true when the message was handled here.
bool handleNativeEvent(const QByteArray& eventType, void* message);

// For the main window's change event, after its window state changed.
void handleWindowStateChange(const QWidget& mainWindow);

} // namespace orvika::app::minimize_rule
