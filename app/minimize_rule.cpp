/*
 * Minimizes the program's top-level widgets, passing over hidden ones, because showMinimized()
 * would also make those visible.
 */
#include "minimize_rule.h"

#include <QApplication>
#include <QWidget>

namespace orvika::app::minimize_rule {

void minimizeApplication()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && !window->isMinimized())
            window->showMinimized();
    }
}

} // namespace orvika::app::minimize_rule
