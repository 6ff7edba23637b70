#pragma once

#include "local_test_site.h"
#include "pane_waits.h"

#include <browser/browser_pane.h>
#include <signin/credentials.h>
#include <signin/link_retargeting.h>
#include <signin/sign_in_rejection.h>
#include <signin/sign_in_sequence.h>
#include <signin/sign_in_status.h>
#include <signin/step_timer.h>

#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>

namespace orvika::testing {

// Waits until `steps`, a spy on stepFinished made before the step began, holds an answer of
// that step, and tells whether the step found its element (nothing: no answer came).
inline std::optional<bool> waitForStep(const QSignalSpy& steps, signin::SignInSequence::Step step)
{
    const auto answer = [&steps, step]() -> std::optional<bool> {
        for (const QList<QVariant>& arguments : steps) {
            if (arguments.at(0).value<signin::SignInSequence::Step>() == step)
                return arguments.at(1).toBool();
        }
        return std::nullopt;
    };
    if (!QTest::qWaitFor([&answer] { return answer().has_value(); }, kPageTimeoutMs))
        return std::nullopt;
    return answer();
}

// Whether the timer was armed at some point while `arming`, a spy on its armedChanged, was
// watching: the step timers tick on their own, so a timer armed by a step may have ticked and
// disarmed itself again before a test looks.
inline bool wasArmed(const QSignalSpy& arming)
{
    return std::any_of(arming.begin(), arming.end(),
                       [](const QList<QVariant>& change) { return change.at(0).toBool(); });
}

// The sign-in steps and the link rewrite as the window wires them, without the window: a pane
// in a plain widget, the five step timers at their laid-out intervals, flags where the window
// has the step buttons, the check for a rejected sign-in and the status line's words. The home
// address is the local test site's; the profile keeps nothing on disk.
class SignInFixture
{
public:
    explicit SignInFixture(LocalTestSite& site, const QString& homePath = QStringLiteral("/"))
        : profile(std::make_unique<QWebEngineProfile>())
        , host(std::make_unique<QWidget>())
    {
        using namespace std::chrono_literals;
        host->resize(800, 600);
        wb = new browser::BrowserPane(profile.get(), host.get());
        wb->resize(host->size());
        Timer_vhod = new signin::StepTimer(300ms, host.get());
        Timer_login = new signin::StepTimer(300ms, host.get());
        Timer_login2 = new signin::StepTimer(300ms, host.get());
        Timer_work1 = new signin::StepTimer(800ms, host.get());
        Timer_patch = new signin::StepTimer(800ms, host.get());

        signin::SignInSetup setup;
        setup.pane = wb;
        setup.entryLinkTimer = Timer_vhod;
        setup.fillTimer = Timer_login;
        setup.submitTimer = Timer_login2;
        setup.notificationTimer = Timer_work1;
        setup.credentials = &credentials;
        setup.siteAddressText = [this] { return siteAddress; };
        setup.isAutomatic = [this] { return automatic; };
        setup.enableStep = [this](int step) { stepEnabled.at(std::size_t(step)) = true; };
        siteAddress = site.url(homePath).toString();
        signIn = new signin::SignInSequence(std::move(setup), site.url(homePath), host.get());
        retargeting = new signin::LinkRetargeting(wb, Timer_work1, Timer_patch, site.url(homePath), host.get());
        const auto isSitePage = [this](const QUrl& url) { return signIn->siteOrigins().contains(url); };
        rejection = new signin::SignInRejection(wb, signIn, isSitePage, host.get());
        retargeting->followVerdictsOf(rejection);
        status = new signin::SignInStatus({wb,
                                           signIn,
                                           rejection,
                                           retargeting,
                                           {Timer_vhod, Timer_login, Timer_login2, Timer_work1, Timer_patch},
                                           &credentials,
                                           isSitePage},
                                          host.get());
        // As the window's timers do: each tick runs its step.
        QObject::connect(Timer_vhod, &QTimer::timeout, signIn, &signin::SignInSequence::entryLinkTick);
        QObject::connect(Timer_login, &QTimer::timeout, signIn, &signin::SignInSequence::fillTick);
        QObject::connect(Timer_login2, &QTimer::timeout, signIn, &signin::SignInSequence::submitTick);
        QObject::connect(Timer_work1, &QTimer::timeout, retargeting, &signin::LinkRetargeting::notificationTick);
        QObject::connect(Timer_patch, &QTimer::timeout, retargeting, &signin::LinkRetargeting::retargetLinks);
        host->show();
    }

    ~SignInFixture()
    {
        host.reset();
        profile.reset();
    }

    // Reads something off the page in the pane.
    QVariant read(const QString& body) const { return readPage(*wb, body); }

    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<QWidget> host;
    browser::BrowserPane* wb = nullptr;
    signin::StepTimer* Timer_vhod = nullptr;
    signin::StepTimer* Timer_login = nullptr;
    signin::StepTimer* Timer_login2 = nullptr;
    signin::StepTimer* Timer_work1 = nullptr;
    signin::StepTimer* Timer_patch = nullptr;
    signin::Credentials credentials;
    signin::SignInSequence* signIn = nullptr;
    signin::LinkRetargeting* retargeting = nullptr;
    signin::SignInRejection* rejection = nullptr;
    signin::SignInStatus* status = nullptr;
    QString siteAddress;
    bool automatic = false;
    std::array<bool, 3> stepEnabled{}; // the entry-link, fill and submit buttons
};

} // namespace orvika::testing
