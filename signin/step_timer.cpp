#include "step_timer.h"

namespace orvika::signin {

StepTimer::StepTimer(std::chrono::milliseconds interval, QObject* parent)
    : QTimer(parent)
{
    setInterval(interval);
    setTimerType(Qt::PreciseTimer);
}

void StepTimer::arm()
{
    if (isActive())
        return;
    start();
    emit armedChanged(true);
}

void StepTimer::disarm()
{
    if (!isActive())
        return;
    stop();
    emit armedChanged(false);
}

void StepTimer::setDelay(int milliseconds)
{
    if (milliseconds != interval())
        setInterval(milliseconds);
}

} // namespace orvika::signin
