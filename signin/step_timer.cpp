/*
 * Wraps a QTimer so that arming and disarming act, and signal, only on a real change of state, and
 * measures the time since the first tick.
 */
#include "step_timer.h"

namespace orvika::signin {

StepTimer::StepTimer(const QString& name, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
{
    setObjectName(name);
    m_timer.setInterval(interval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The clock starts before ticked() goes out: with a 500 ms interval, tickingFor() gives
        // about 0 at the first tick and about 1000 at the third.
        if (!m_firstTick.isValid())
            m_firstTick.start();
        emit ticked();
    });
}

std::chrono::milliseconds StepTimer::tickingFor() const
{
    return std::chrono::milliseconds(m_firstTick.isValid() ? m_firstTick.elapsed() : 0);
}

void StepTimer::arm()
{
    if (m_timer.isActive())
        return;
    m_firstTick.invalidate();
    m_timer.start();
    emit armedChanged(true);
}

void StepTimer::disarm()
{
    if (!m_timer.isActive())
        return;
    // The timer is stopped before the signal, so a slot that asks isArmed() already gets false.
    m_timer.stop();
    m_firstTick.invalidate();
    emit armedChanged(false);
}

void StepTimer::setDelay(int milliseconds)
{
    if (milliseconds != m_timer.interval())
        m_timer.setInterval(milliseconds);
}

} // namespace orvika::signin
