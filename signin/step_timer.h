#pragma once

#include <QTimer>

namespace orvika::signin {

// A periodic timer with the arming rules the step chain relies on. QTimer::start()
// restarts a running countdown and QTimer::setInterval() restarts it even for an unchanged
// value; here arming an armed timer and repeating its interval leave the countdown alone,
// so a step pressed twice, or a save that keeps a delay, never postpones a pending tick.
class StepTimer final : public QTimer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepTimer)

public:
    explicit StepTimer(std::chrono::milliseconds interval, QObject* parent = nullptr);

    bool isArmed() const { return isActive(); }
    void arm();
    void disarm();
    // A different delay restarts a running countdown; the same delay changes nothing.
    // Never starts or stops the timer.
    void setDelay(int milliseconds);

signals:
    // Armed or disarmed: lets others wait until a chain of step timers has come to rest.
    void armedChanged(bool armed);
};

} // namespace orvika::signin
