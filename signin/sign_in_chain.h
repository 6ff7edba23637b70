#pragma once

#include "sign_in_sequence.h"
#include "step_timer.h"

#include <QObject>

#include <chrono>

namespace orvika::signin {

class Credentials;
class DocumentWait;
class LinkRetargeting;
class SignInRejection;

// The sign-in chain, from "Сайт" to the rewritten notification page: its five step timers
// (Timer_vhod, Timer_login, Timer_login2, Timer_work1, Timer_patch), each tick wired to its
// step, the steps themselves, the look at the page the submit led to, and the link rewrite.
// It is the one place that says whether a sign-in runs: while one of its timers is armed.
class SignInChain final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignInChain)

public:
    using Step = SignInSequence::Step;

    explicit SignInChain(SignInSetup setup, QObject* parent = nullptr);
    ~SignInChain() override;

    SignInSequence* steps() const { return m_steps; }
    LinkRetargeting* retargeting() const { return m_retargeting; }
    SignInRejection* rejection() const { return m_rejection; }
    // How long a step waits for a page that does not finish loading.
    DocumentWait* documentWait() const { return m_documentWait; }
    browser::BrowserPane* pane() const { return m_setup.pane; }
    const Credentials& credentials() const { return *m_setup.credentials; }

    // The timers: the window holds them as Timer_vhod, Timer_login, Timer_login2, Timer_work1
    // and Timer_patch, which are also their object names.
    StepTimer* entryLinkTimer() { return &m_entryLinkTimer; }
    StepTimer* fillTimer() { return &m_fillTimer; }
    StepTimer* submitTimer() { return &m_submitTimer; }
    StepTimer* notificationTimer() { return &m_notificationTimer; }
    StepTimer* retargetTimer() { return &m_retargetTimer; }

    bool isRunning() const;
    // The longest the chain can run by itself once started: each step's ticks until its page
    // is complete or given up, and the wait for the page its submit led to. Those who wait
    // for the chain to rest never wait longer.
    std::chrono::milliseconds longestRun() const;
    // The delay of a step's timer, from the options' delay fields.
    void setStepDelay(Step step, int milliseconds);

signals:
    // The chain started (a timer was armed while none was) or came to rest (the last armed
    // timer was disarmed). A step disarms its timer before its answer arms the next one, so
    // a rest may be short.
    void runningChanged(bool running);
    // The step's own button may be pressed now.
    void stepEnabled(orvika::signin::SignInChain::Step step);

private:
    StepTimer& timerOf(Step step);
    void onTimerChanged();

    SignInSetup m_setup;
    StepTimer m_entryLinkTimer;
    StepTimer m_fillTimer;
    StepTimer m_submitTimer;
    StepTimer m_notificationTimer;
    StepTimer m_retargetTimer;
    DocumentWait* m_documentWait;
    SignInSequence* m_steps;
    SignInRejection* m_rejection;
    LinkRetargeting* m_retargeting;
    bool m_running = false;
};

} // namespace orvika::signin
