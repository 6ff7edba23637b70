/*
 * Builds the timers and the objects that act on their ticks, and wires them into one chain. The
 * sequence takes the ticks of the entry link, fill and submit timers; the link retargeting takes
 * those of the notification and retarget timers. Between them stands the rejection watcher, which
 * listens to the sequence's submit and whose verdicts the retargeting follows. Changes in the
 * timers' armed state all end in onTimerChanged(), which reduces them to one running flag and one
 * signal.
 */
#include "sign_in_chain.h"

#include "document_wait.h"
#include "link_retargeting.h"
#include "sign_in_rejection.h"
#include "site.h"

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvika::signin {

SignInChain::SignInChain(SignInSetup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_entryLinkTimer(u"Timer_vhod"_s, 300ms, this)
    , m_fillTimer(u"Timer_login"_s, 300ms, this)
    , m_submitTimer(u"Timer_login2"_s, 300ms, this)
    , m_notificationTimer(u"Timer_work1"_s, 800ms, this)
    , m_retargetTimer(u"Timer_patch"_s, 800ms, this)
{
    m_documentWait = new DocumentWait(m_setup.pane, this);
    // The notification timer is passed here too: a submit that clicked arms it, though its ticks
    // go to the retargeting.
    m_steps = new SignInSequence(m_setup, {&m_entryLinkTimer, &m_fillTimer, &m_submitTimer, &m_notificationTimer},
                                 m_documentWait, this);
    m_rejection = new SignInRejection(m_setup.pane, m_steps, m_setup.site, this);
    m_retargeting = new LinkRetargeting(m_setup.pane, m_setup.site, &m_notificationTimer, &m_retargetTimer,
                                        m_documentWait, this);
    m_retargeting->followVerdictsOf(m_rejection);
    connect(m_steps, &SignInSequence::stepEnabled, this, &SignInChain::stepEnabled);

    connect(&m_entryLinkTimer, &StepTimer::ticked, m_steps, &SignInSequence::entryLinkTick);
    connect(&m_fillTimer, &StepTimer::ticked, m_steps, &SignInSequence::fillTick);
    connect(&m_submitTimer, &StepTimer::ticked, m_steps, &SignInSequence::submitTick);
    connect(&m_notificationTimer, &StepTimer::ticked, m_retargeting, &LinkRetargeting::notificationTick);
    connect(&m_retargetTimer, &StepTimer::ticked, m_retargeting, &LinkRetargeting::retargetLinks);
    for (StepTimer* timer : {&m_entryLinkTimer, &m_fillTimer, &m_submitTimer, &m_notificationTimer, &m_retargetTimer})
        connect(timer, &StepTimer::armedChanged, this, &SignInChain::onTimerChanged);
}

// The parts go before the timers they point to.
SignInChain::~SignInChain()
{
    // QObject would delete these children only in its own destructor, after the timer members are
    // already gone.
    delete m_retargeting;
    delete m_rejection;
    delete m_steps;
    delete m_documentWait;
}

bool SignInChain::isRunning() const
{
    return m_entryLinkTimer.isArmed() || m_fillTimer.isArmed() || m_submitTimer.isArmed()
        || m_notificationTimer.isArmed() || m_retargetTimer.isArmed();
}

std::chrono::milliseconds SignInChain::longestRun() const
{
    // With intervals of 300, 300, 300, 800 and 800 ms this gives 60000 + 5000 ms plus five times
    // the longest page wait.
    std::chrono::milliseconds longest{SignInRejection::kWaitMs};
    for (const StepTimer* timer :
         {&m_entryLinkTimer, &m_fillTimer, &m_submitTimer, &m_notificationTimer, &m_retargetTimer})
        longest += 2 * std::chrono::milliseconds(timer->interval()) + m_documentWait->longestWait();
    return longest;
}

StepTimer& SignInChain::timerOf(Step step)
{
    switch (step) {
    case Step::EntryLink:
        return m_entryLinkTimer;
    case Step::Fill:
        return m_fillTimer;
    case Step::Submit:
        break;
    }
    return m_submitTimer;
}

void SignInChain::setStepDelay(Step step, int milliseconds)
{
    timerOf(step).setDelay(milliseconds);
}

void SignInChain::onTimerChanged()
{
    // Arming a second timer while one is armed changes nothing here. The flag is stored before the
    // signal, so a slot that arms a timer in turn is compared with the new state.
    const bool running = isRunning();
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged(running);
}

} // namespace orvika::signin
