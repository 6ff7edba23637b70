/*
 * Turns Enter on a push button into a click through one event filter shared by the window's
 * buttons. installOn() finds the buttons that exist when it is called, so it has to run after they
 * are made.
 */
#include "enter_presses_button.h"

#include <QKeyEvent>
#include <QPushButton>

namespace orvika::app {

EnterPressesButton::EnterPressesButton(QObject* parent)
    : QObject(parent)
{
}

void EnterPressesButton::installOn(QWidget* window)
{
    // The window owns the filter, which lives as long as it does.
    auto* filter = new EnterPressesButton(window);
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        button->installEventFilter(filter);
}

bool EnterPressesButton::pressesButton(const QKeyEvent& event)
{
    // The keypad's Enter carries KeypadModifier, which is masked out before the check for other
    // modifiers.
    return event.type() == QEvent::KeyPress && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event.isAutoRepeat();
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && button->isEnabled() && pressesButton(*static_cast<QKeyEvent*>(event))) {
            button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvika::app
