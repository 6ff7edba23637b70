#include "step_timer.h"

namespace orvika::signin {

StepTimer::StepTimer(const QString& name, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
{
    setObjectName(name);
    m_timer.setInterval(interval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &StepTimer::ticked);
}

void StepTimer::arm()
{
    if (m_timer.isActive())
        return;
    m_timer.start();
    emit armedChanged(true);
}

void StepTimer::disarm()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit armedChanged(false);
}

void StepTimer::setDelay(int milliseconds)
{
    if (milliseconds != m_timer.interval())
        m_timer.setInterval(milliseconds);
}

} // namespace orvika::signin
