/*
 * Runs the sign-in's steps as scripts in the pane and leads from each one to the next through
 * timers. In automatic mode, opening the site arms the entry link timer, and a successful answer
 * arms the fill timer and then the submit timer; otherwise only the buttons are enabled. A tick
 * starts its step once the document is ready and disarms its timer, while the follow-up waits for
 * the script's answer. The timer's submit is stricter than the button's: it can be held back, and
 * it ends the sign-in if the page has moved on.
 */
#include "sign_in_sequence.h"

#include "credentials.h"
#include "document_wait.h"
#include "site.h"
#include "step_timer.h"
#include <browser/browser_pane.h>
#include <browser/web_address.h>

#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvika::signin {

SignInSequence::SignInSequence(SignInSetup setup, StepTimers timers, DocumentWait* documentWait, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_timers(timers)
    , m_documentWait(documentWait)
{
}

bool SignInSequence::isAutomatic() const
{
    return m_setup.isAutomatic();
}

void SignInSequence::openSite()
{
    // A bad address throws out of this call, so neither the timer is armed nor the button enabled.
    openSiteAddress();
    if (isAutomatic())
        m_timers.entryLink->arm();
    emit stepEnabled(Step::EntryLink);
}

void SignInSequence::openSiteAddress()
{
    const QString text = m_setup.siteAddressText();
    const std::optional<QUrl> url = browser::webAddressFromText(text, m_setup.site->homeUrl());
    if (!url)
        throw std::runtime_error(browser::notAWebAddressMessage(text).toStdString());
    // Said before the load can start: the engine may report its start from inside navigate().
    emit siteOpened();
    m_setup.pane->navigate(*url);
}

void SignInSequence::clickEntryLink()
{
    emit stepStarted(Step::EntryLink);
    runPageStep(Step::EntryLink, u"click_first_marked"_s,
                {{u"tag"_s, u"a"_s}, {u"marker"_s, Site::kEntryLinkWord.toString()}}, &SignInSequence::afterEntryLink);
}

void SignInSequence::fillCredentials()
{
    emit stepStarted(Step::Fill);
    if (!paneIsOnSite()) {
        emit stepFinished(Step::Fill, false);
        return;
    }
    // The pane's address may already name the next page while the document shown is still
    // the last one, so the document says where it is, in a script that carries nothing.
    m_setup.pane->runStep(browser::stepBody(u"document_address"_s), {}, this,
                          [this](const browser::StepOutcome& where) {
                              // The pane's address is checked a second time because it may have
                              // changed while the script was on its way. A failed script counts as
                              // being off the site.
                              if (where.ok && m_setup.site->contains(QUrl(where.value.toString())) && paneIsOnSite())
                                  typeCredentials();
                              else
                                  emit stepFinished(Step::Fill, false);
                          });
}

void SignInSequence::typeCredentials()
{
    // Without a passwordUnread function the password counts as read and is typed. Login and
    // password go in the separate secrets argument, not among the plain ones.
    const bool typePassword = !(m_setup.passwordUnread && m_setup.passwordUnread());
    runPageStep(Step::Fill, u"fill_credentials"_s,
                {{u"site"_s, m_setup.site->toJson()}, {u"typePassword"_s, typePassword}}, &SignInSequence::afterFill,
                {{u"login"_s, &m_setup.credentials->cur_login}, {u"password"_s, &m_setup.credentials->cur_passwd}});
}

void SignInSequence::submit()
{
    emit stepStarted(Step::Submit);
    runPageStep(Step::Submit, u"click_first_marked"_s,
                {{u"tag"_s, u"input"_s}, {u"marker"_s, Site::kSubmitMarker.toString()}}, &SignInSequence::afterSubmit);
}

void SignInSequence::submitOnEntering()
{
    // No stepStarted is sent on this path, so a listener can get stepFinished for a submit it
    // never saw start. The submitHold reason is not asked for here either; it binds only the
    // timer's submit.
    if (!paneIsOnSite()) {
        emit stepFinished(Step::Submit, false);
        return;
    }
    runPageStep(Step::Submit, u"submit_sign_in_form"_s, {{u"site"_s, m_setup.site->toJson()}},
                &SignInSequence::afterSubmit);
}

bool SignInSequence::paneIsOnSite() const
{
    return m_setup.site->contains(m_setup.pane->url());
}

void SignInSequence::entryLinkTick()
{
    tick(m_timers.entryLink, &SignInSequence::clickEntryLink);
}

void SignInSequence::fillTick()
{
    tick(m_timers.fill, &SignInSequence::fillCredentials);
}

void SignInSequence::submitTick()
{
    tick(m_timers.submit, &SignInSequence::submitSignInForm);
}

void SignInSequence::submitSignInForm()
{
    emit stepStarted(Step::Submit);
    // An unset submitHold gives an empty reason and lets the submit go on. The reason is sent
    // before stepFinished, so listeners know why the step failed when it ends.
    if (const QString why = m_setup.submitHold ? m_setup.submitHold() : QString(); !why.isEmpty()) {
        emit submitHeld(why);
        emit stepFinished(Step::Submit, false);
        return;
    }
    // The page may have gone elsewhere since the fill, by the site's doing or the user's: then
    // the form in front is not the one the credentials went into, and nothing is clicked.
    if (!paneIsOnSite()) {
        interruptSubmit();
        return;
    }
    const QJsonObject args{{u"site"_s, m_setup.site->toJson()}};
    const auto answered = [this](const browser::StepOutcome& outcome) {
        // Only "clicked" leads on to the notification timer. "moved" ends the sign-in as
        // interrupted; any other answer, or a failed script, is a plain step that found nothing.
        const QString answer = outcome.ok ? outcome.value.toString() : QString();
        if (answer == u"moved"_s) {
            interruptSubmit();
            return;
        }
        const bool clicked = answer == u"clicked"_s;
        if (clicked)
            afterSubmit();
        emit stepFinished(Step::Submit, clicked);
    };
    m_setup.pane->runStep(browser::stepBody(u"submit_filled_form"_s), args, this, answered);
}

void SignInSequence::interruptSubmit()
{
    emit submitInterrupted();
    emit stepFinished(Step::Submit, false);
}

void SignInSequence::tick(StepTimer* timer, void (SignInSequence::*step)())
{
    // While the document is not ready the step is not started and the timer is left as it is, so a
    // later tick can ask again.
    if (!m_documentWait->documentReady(*timer))
        return;
    // The step's answer comes later; the timer has made its one attempt either way.
    (this->*step)();
    // A step that refuses at once, such as a fill off the site, sends stepFinished before this
    // line, while its timer is still armed. Listeners must therefore go by `found` as well as by
    // whether the chain runs.
    timer->disarm();
}

void SignInSequence::runPageStep(Step step, const QString& scriptName, const QJsonObject& args,
                                 void (SignInSequence::*followUp)(), const browser::SecretArguments& secrets)
{
    m_setup.pane->runStep(
        browser::stepBody(scriptName), args, this,
        [this, step, followUp](const browser::StepOutcome& outcome) {
            const bool found = outcome.ok && outcome.value.toBool();
            if (found)
                (this->*followUp)();
            // Sent after the follow-up, so that a listener asking whether the chain runs already
            // sees the next timer armed.
            emit stepFinished(step, found);
        },
        secrets);
}

void SignInSequence::afterEntryLink()
{
    // After a tick the timer is already disarmed; after a click on the button it may not be, and
    // would press the link a second time.
    m_timers.entryLink->disarm();
    if (isAutomatic())
        m_timers.fill->arm();
    emit stepEnabled(Step::Fill);
}

void SignInSequence::afterFill()
{
    if (isAutomatic())
        m_timers.submit->arm();
    emit stepEnabled(Step::Submit);
}

void SignInSequence::afterSubmit()
{
    // A submit by hand also cancels a pending timed one. The notification timer is armed without
    // asking isAutomatic(), so the chain goes on after a manual submit too.
    m_timers.submit->disarm();
    m_timers.notification->arm();
}

} // namespace orvika::signin
