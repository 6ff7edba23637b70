#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace orvika::signin {

// A periodic timer with the arming rules the step chain relies on. QTimer::start()
// restarts a running countdown and QTimer::setInterval() restarts it even for an unchanged
// value; here arming an armed timer and repeating its interval leave the countdown alone,
// so a step pressed twice, or a save that keeps a delay, never postpones a pending tick.
// The QTimer is held, not inherited, so that every stop goes through disarm() and is told
// to those who wait for the chain to rest.
class StepTimer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepTimer)

public:
    StepTimer(const QString& name, std::chrono::milliseconds interval, QObject* parent = nullptr);

    bool isArmed() const { return m_timer.isActive(); }
    void arm();
    void disarm();
    // A different delay restarts a running countdown; the same delay changes nothing.
    // Never starts or stops the timer.
    void setDelay(int milliseconds);
    int interval() const { return m_timer.interval(); }
    // What is left of a running countdown, in milliseconds; -1 while disarmed.
    int remainingTime() const { return m_timer.remainingTime(); }
    // How long the timer has been ticking since its first tick after it was armed: how long
    // its step has waited for the page. Zero before that tick.
    std::chrono::milliseconds tickingFor() const;

signals:
    // Armed or disarmed: lets others wait until a chain of step timers has come to rest.
    void armedChanged(bool armed);
    // One full interval has passed since arming or the last tick.
    void ticked();

private:
    QTimer m_timer;
    QElapsedTimer m_firstTick;
};

} // namespace orvika::signin
