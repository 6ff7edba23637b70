/*
 * Minimizes the program's windows together and keeps guarded pointers to those it took down, so
 * that a window deleted meanwhile is skipped on restore.
 */
#include "minimize_rule.h"

#include <QApplication>
#include <QWidget>

#include <utility>

namespace orvika::app::minimize_rule {

void WindowsTakenDown::minimizeApplication(const QWidget& mainWindow)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // Leaves out windows already minimized, so restore() will not bring those back.
        if (!window->isVisible() || window->isMinimized())
            continue;
        if (window != &mainWindow)
            m_windows.append(window);
        window->showMinimized();
    }
}

void WindowsTakenDown::restore()
{
    // The list is emptied before any window changes state.
    const QList<QPointer<QWidget>> windows = std::exchange(m_windows, {});
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->isVisible() && window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
}

} // namespace orvika::app::minimize_rule
