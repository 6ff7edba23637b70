/*
 * Turns the signals of the sign-in chain and the pane's loads into a single status line. Handlers
 * and setters store what they learn in separate fields, such as the current step, the last
 * outcome, a notice or a load failure, and then call show(). That method picks one of them by
 * precedence and emits changed() only when the line differs from the last one. A message hidden by
 * a stronger one is kept and returns when the stronger one is cleared.
 */
#include "sign_in_status.h"

#include "credentials.h"
#include "document_wait.h"
#include "link_retargeting.h"
#include "sign_in_chain.h"
#include "sign_in_lock.h"
#include "sign_in_rejection.h"
#include "site.h"

#include <browser/browser_pane.h>
#include <browser/load_failure_reason.h>
#include <browser/web_address.h>

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <utility>

using namespace Qt::StringLiterals;

namespace orvika::signin {

QString SignInStatus::signedInText(const QString& login, QTime at)
{
    return u"Вход выполнен: %1, %2"_s.arg(login, at.toString(u"HH:mm"_s));
}

QString SignInStatus::loadingText(int percent)
{
    return u"Загрузка… %1 %"_s.arg(percent);
}

QString SignInStatus::pageNotLoadedText(std::chrono::milliseconds waited)
{
    // Rounded up, so 2500 ms reads as 3 seconds and a wait under one second never reads as 0.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(waited).count();
    return u"Вход прерван: страница сайта не загрузилась за %1 с"_s.arg(seconds);
}

SignInStatus::SignInStatus(const SignInChain* chain, std::shared_ptr<const Site> site, QObject* parent)
    : QObject(parent)
    , m_chain(chain)
    , m_site(std::move(site))
{
    const SignInSequence* signIn = chain->steps();
    connect(signIn, &SignInSequence::siteOpened, this, [this] { setStep(kOpeningSite); });
    connect(signIn, &SignInSequence::stepStarted, this, [this](SignInSequence::Step step) {
        // A tick disarms its timer right after starting the step, so the chain can look at rest
        // while the answer is still due. This flag covers that gap and keeps a finished load from
        // clearing the step's text.
        m_awaitingStep = true;
        switch (step) {
        case SignInSequence::Step::EntryLink:
            setStep(kClickingEntryLink);
            break;
        case SignInSequence::Step::Fill:
            setStep(kTypingCredentials);
            break;
        case SignInSequence::Step::Submit:
            setStep(kSubmitting);
            break;
        }
    });
    connect(signIn, &SignInSequence::stepFinished, this, &SignInStatus::onStepFinished);
    // The sequence sends stepFinished right after this signal and after submitHeld; that clears
    // only the step, so the outcome set here stays.
    connect(signIn, &SignInSequence::submitInterrupted, this, [this] { setOutcome(kInterrupted.toString(), true); });
    connect(signIn, &SignInSequence::submitHeld, this, [this](const QString& why) { setOutcome(why, true); });

    connect(chain->rejection(), &SignInRejection::signInAccepted, this,
            [this] { setOutcome(signedInText(m_login, QTime::currentTime()), false); });
    connect(chain->rejection(), &SignInRejection::signInRejected, this,
            [this] { setOutcome(SignInLock::kRejectedText.toString(), true); });

    connect(chain->documentWait(), &DocumentWait::pageNotLoaded, this,
            [this] { setOutcome(pageNotLoadedText(m_chain->documentWait()->longestWait()), true); });
    connect(chain->retargeting(), &LinkRetargeting::notificationPageOpened, this,
            [this] { setStep(kOpeningNotifications); });
    // If a timer is still armed, the step text belongs to a step still to come and is left alone.
    connect(chain->retargeting(), &LinkRetargeting::linksRetargeted, this, [this] {
        if (!m_chain->isRunning())
            endStep();
    });

    connect(chain->pane()->page(), &QWebEnginePage::loadingChanged, this, &SignInStatus::onLoadingChanged);
    connect(chain->pane(), &QWebEngineView::loadProgress, this, [this](int progress) {
        // Kept even when no web page is loading, but shown only then; the start of a web load sets
        // it back to 0.
        m_progress = progress;
        if (m_loading)
            show();
    });
}

void SignInStatus::setStep(QStringView text)
{
    m_step = text.toString();
    show();
}

void SignInStatus::endStep()
{
    m_step.clear();
    show();
}

void SignInStatus::setOutcome(const QString& text, bool failure)
{
    // How a sign-in ended is also the end of its chain's steps.
    m_step.clear();
    m_outcome = {text, failure};
    show();
}

void SignInStatus::onStepFinished(SignInSequence::Step step, bool found)
{
    m_awaitingStep = false;
    // Taken when the submit is answered, so the later success text names this login even if the
    // credentials change while the page loads.
    if (step == SignInSequence::Step::Submit && found)
        m_login = m_chain->credentials().cur_login;
    // A step that found nothing ends the chain; one pressed by hand arms no next step.
    if (!found || !m_chain->isRunning())
        endStep();
}

void SignInStatus::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // The program's own pages (data:) are no load of a page of anybody's.
    if (!browser::isWebAddress(info.url()))
        return;
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_loading = true;
        m_progress = 0;
        m_unreachable.clear();
        // A notice lasts until a load of some other address starts; a start reported for the
        // address given to setNotice() leaves it standing. If that address is empty, the next web
        // load clears the notice.
        if (info.url() != m_noticeNotLoadedHere)
            m_notice = {};
        show();
        return;
    }
    m_loading = false;
    const std::optional<QString> reason = browser::loadFailureReason(info);
    // Only a failed load of the site's own address is reported as unreachable. The text stays
    // until the next web load starts.
    if (reason && m_site->contains(info.url()))
        m_unreachable = browser::siteUnreachableText(*reason);
    // "Сайт" pressed without automatic sign-in has said its step once the site is there.
    if (!m_chain->isRunning() && !m_awaitingStep)
        m_step.clear();
    show();
}

void SignInStatus::setWatcherNote(const QString& text, bool failure)
{
    m_watcherNote = {text, failure};
    show();
}

QString SignInStatus::postHeldBackText(const QUrl& redirectedTo)
{
    // Names the host alone, without the path and query of the address.
    return u"Вход отменён: сайт перенаправил логин и пароль на %1"_s.arg(redirectedTo.host());
}

QString SignInStatus::openedOutsideText(const QUrl& address)
{
    return u"Открыто в браузере: %1"_s.arg(address.host());
}

void SignInStatus::setNotice(const QString& text, bool failure, const QUrl& notLoadedHere)
{
    m_notice = {text, failure};
    m_noticeNotLoadedHere = notLoadedHere;
    show();
}

void SignInStatus::setHeldBack(const QString& why)
{
    // An empty reason takes the held-back line away again.
    m_heldBack = why;
    show();
}

void SignInStatus::show()
{
    Said now = m_outcome;
    // Each later assignment overrides the ones before it. A watcher's note replaces a successful
    // outcome but not a failed one, while a held-back reason and then a notice replace either.
    if (!m_watcherNote.text.isEmpty() && !m_outcome.failure)
        now = m_watcherNote;
    if (!m_heldBack.isEmpty())
        now = {m_heldBack, true};
    if (!m_notice.text.isEmpty())
        now = m_notice;
    // These three come before everything above, in this order. With a step set and a load at 40
    // percent the step is shown; once the step is cleared, the line turns to the 40 percent.
    if (!m_unreachable.isEmpty())
        now = {m_unreachable, true};
    else if (!m_step.isEmpty())
        now = {m_step, false};
    else if (m_loading)
        now = {loadingText(m_progress), false};
    if (now == m_shown)
        return;
    // Stored before the signal, so a slot that leads back into show() is compared with the new
    // line.
    m_shown = now;
    emit changed(m_shown.text, m_shown.failure);
}

} // namespace orvika::signin
