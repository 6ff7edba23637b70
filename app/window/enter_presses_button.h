#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace orvika::app {

// Enter on a focused push button presses it, as Space does: the window's buttons stand for
// Windows push buttons, where Enter presses the focused one. Qt's own way, auto-default
// buttons, changes how some styles draw and size them, and the buttons keep laid-out sizes.
class EnterPressesButton final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EnterPressesButton)

public:
    // Watches every push button inside the window.
    static void installOn(QWidget* window);

    // Enter or Return, from the keypad or not, without other modifiers and not repeated by a
    // held key, so that one press gives one click.
    static bool pressesButton(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterPressesButton(QObject* parent);
};

} // namespace orvika::app
