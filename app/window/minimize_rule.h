#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>

#include <cstdint>

class QWidget;

// Minimizing the main window takes every other window of the program down with it, and
// restoring it brings those back. On Windows the minimize is decided on the system command
// itself; elsewhere there is no such message, so the rule follows the main window's state.
namespace orvika::app::minimize_rule {

inline constexpr std::uintptr_t kMinimizeCommand = 0xF020;

// The whole command is compared, its four low bits included: a minimize command carrying
// any of them gets the default handling.
constexpr bool isMinimizeCommand(std::uintptr_t commandType)
{
    return commandType == kMinimizeCommand;
}

// The program's windows that a minimize of the whole program took down, so that restoring
// the main window restores them and not the ones the user had minimized on their own.
class WindowsTakenDown final
{
    Q_DISABLE_COPY_MOVE(WindowsTakenDown)

public:
    WindowsTakenDown() = default;

    // Minimizes every visible top-level window of the program, remembering the others than
    // the main window.
    void minimizeApplication(const QWidget& mainWindow);

    // Brings back, each in its state from before, the windows taken down that are still down.
    void restore();

private:
    QList<QPointer<QWidget>> m_windows;
};

// For the main window's nativeEvent(): true when the message was handled here.
bool handleNativeEvent(const QByteArray& eventType, void* message, const QWidget& mainWindow,
                       WindowsTakenDown& takenDown);

// For the main window's change event, after its window state changed from `oldState`.
void handleWindowStateChange(const QWidget& mainWindow, Qt::WindowStates oldState, WindowsTakenDown& takenDown);

} // namespace orvika::app::minimize_rule
