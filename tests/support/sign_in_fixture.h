#pragma once

#include "local_test_site.h"
#include "pane_waits.h"

#include <browser/browser_pane.h>
#include <signin/credentials.h>
#include <signin/link_retargeting.h>
#include <signin/sign_in_chain.h>
#include <signin/sign_in_rejection.h>
#include <signin/sign_in_sequence.h>
#include <signin/sign_in_status.h>
#include <signin/site.h>

#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QWidget>

#include <algorithm>
#include <array>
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

// The sign-in chain as the program builds it, without the window: a pane in a plain widget,
// the chain with its five step timers at their laid-out intervals, flags where the window has
// the step buttons, and the status line's words. The home address is the local test site's;
// the profile keeps nothing on disk.
class SignInFixture
{
public:
    explicit SignInFixture(LocalTestSite& site, const QString& homePath = QStringLiteral("/"))
        : profile(std::make_unique<QWebEngineProfile>())
        , host(std::make_unique<QWidget>())
        , siteRule(std::make_shared<signin::Site>(site.url(homePath)))
    {
        host->resize(800, 600);
        wb = new browser::BrowserPane(profile.get(), host.get());
        wb->resize(host->size());

        signin::SignInSetup setup;
        setup.pane = wb;
        setup.site = siteRule;
        setup.credentials = &credentials;
        setup.siteAddressText = [this] { return siteAddress; };
        setup.isAutomatic = [this] { return automatic; };
        setup.passwordUnread = [this] { return passwordUnread; };
        siteAddress = site.url(homePath).toString();
        chain = new signin::SignInChain(std::move(setup), host.get());
        signIn = chain->steps();
        retargeting = chain->retargeting();
        rejection = chain->rejection();
        Timer_vhod = chain->entryLinkTimer();
        Timer_login = chain->fillTimer();
        Timer_login2 = chain->submitTimer();
        Timer_work1 = chain->notificationTimer();
        Timer_patch = chain->retargetTimer();
        QObject::connect(chain, &signin::SignInChain::stepEnabled, host.get(),
                         [this](signin::SignInChain::Step step) { stepEnabled.at(std::size_t(step)) = true; });
        status = new signin::SignInStatus(chain, siteRule, host.get());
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
    std::shared_ptr<signin::Site> siteRule;
    browser::BrowserPane* wb = nullptr;
    signin::Credentials credentials;
    bool passwordUnread = false; // the stored password could not be read
    signin::SignInChain* chain = nullptr;
    signin::SignInSequence* signIn = nullptr;
    signin::LinkRetargeting* retargeting = nullptr;
    signin::SignInRejection* rejection = nullptr;
    signin::SignInStatus* status = nullptr;
    signin::StepTimer* Timer_vhod = nullptr;
    signin::StepTimer* Timer_login = nullptr;
    signin::StepTimer* Timer_login2 = nullptr;
    signin::StepTimer* Timer_work1 = nullptr;
    signin::StepTimer* Timer_patch = nullptr;
    QString siteAddress;
    bool automatic = false;
    std::array<bool, 3> stepEnabled{}; // the entry-link, fill and submit buttons
};

} // namespace orvika::testing
