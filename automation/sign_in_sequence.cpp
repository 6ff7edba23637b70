/*
 * Runs the sign-in as a chain: open the site, click the entry link, fill in the credentials,
 * submit. A page step starts by a direct call or by its timer's tick, and its answer comes later
 * through runPageStep. When the element was found, the follow-up prepares the next step: it
 * enables the next button and, in automatic mode, arms the next timer. m_origins decides which
 * pages may receive the credentials.
 */
#include "sign_in_sequence.h"

#include "browser_pane.h"
#include "credentials.h"
#include "step_timer.h"
#include "web_address.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orvika::automation {

namespace {

const QString kEntryLinkMarker = u"Вход"_s;
const QString kSubmitMarker = u"name=\"submit\""_s;

} // namespace

SignInSequence::SignInSequence(const SignInControls& controls, const QUrl& homeUrl, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_homeUrl(homeUrl)
    , m_origins(homeUrl)
{
}

void SignInSequence::setSiteAddress(const QString& address)
{
    m_origins.setSiteAddress(address);
}

bool SignInSequence::isAutomatic() const
{
    return m_controls.automatic->isChecked();
}

void SignInSequence::openSite()
{
    const QString text = m_controls.address->text();
    const std::optional<QUrl> url = webAddressFromText(text, m_homeUrl);
    // Thrown before anything has changed: the pane stays where it is, and no timer or button is
    // touched.
    if (!url)
        throw std::runtime_error(notAWebAddressMessage(text).toStdString());
    m_controls.pane->navigate(*url);
    if (isAutomatic())
        m_controls.entryLinkTimer->arm();
    m_controls.entryLinkButton->setEnabled(true);
}

void SignInSequence::clickEntryLink()
{
    runPageStep(Step::EntryLink, u"click_first_marked"_s, {{u"tag"_s, u"a"_s}, {u"marker"_s, kEntryLinkMarker}},
                &SignInSequence::afterEntryLink);
}

void SignInSequence::fillCredentials()
{
    if (!paneIsOnSite()) {
        // Emitted before this call returns, unlike an answer that comes from the page.
        emit stepFinished(Step::Fill, false);
        return;
    }
    // The pane's address may already name the next page while the document shown is still
    // the last one, so the document says where it is, in a script that carries nothing.
    m_controls.pane->runStep(stepBody(u"document_address"_s), {}, this, [this](const StepOutcome& where) {
        // The pane may have moved on while the script ran, so its address is checked a second time
        // along with the document's own.
        if (where.ok && m_origins.contains(QUrl(where.value.toString())) && paneIsOnSite())
            typeCredentials();
        else
            emit stepFinished(Step::Fill, false);
    });
}

void SignInSequence::typeCredentials()
{
    // The credentials go as pointers, apart from the JSON arguments, so no copy of them is made
    // here.
    runPageStep(Step::Fill, u"fill_credentials"_s, {{u"site"_s, m_origins.toJson()}}, &SignInSequence::afterFill,
                {{u"login"_s, &cur_login}, {u"password"_s, &cur_passwd}});
}

void SignInSequence::submit()
{
    runPageStep(Step::Submit, u"click_first_marked"_s, {{u"tag"_s, u"input"_s}, {u"marker"_s, kSubmitMarker}},
                &SignInSequence::afterSubmit);
}

void SignInSequence::submitOnEntering()
{
    if (!paneIsOnSite()) {
        emit stepFinished(Step::Submit, false);
        return;
    }
    runPageStep(Step::Submit, u"submit_sign_in_form"_s, {{u"site"_s, m_origins.toJson()}, {u"marker"_s, kSubmitMarker}},
                &SignInSequence::afterSubmit);
}

bool SignInSequence::paneIsOnSite() const
{
    return m_origins.contains(m_controls.pane->url());
}

void SignInSequence::entryLinkTick()
{
    tick(m_controls.entryLinkTimer, &SignInSequence::clickEntryLink);
}

void SignInSequence::fillTick()
{
    tick(m_controls.fillTimer, &SignInSequence::fillCredentials);
}

void SignInSequence::submitTick()
{
    tick(m_controls.submitTimer, &SignInSequence::submit);
}

// Shared by the three timers. While the document is still loading, the timer stays armed and a
// later tick tries again; once it is complete, the step runs a single time.
void SignInSequence::tick(StepTimer* timer, void (SignInSequence::*step)())
{
    if (!m_controls.pane->isDocumentComplete())
        return;
    // The step's answer comes later; the timer has made its one attempt either way.
    (this->*step)();
    timer->disarm();
}

void SignInSequence::runPageStep(Step step, const QString& scriptName, const QJsonObject& args,
                                 void (SignInSequence::*followUp)(), const SecretArguments& secrets)
{
    m_controls.pane->runStep(
        stepBody(scriptName), args, this,
        [this, step, followUp](const StepOutcome& outcome) {
            // A step counts as found only if its script ran without an error and returned a true
            // value; a body that returns nothing counts as not found.
            const bool found = outcome.ok && outcome.value.toBool();
            // The follow-up runs before the signal, so receivers meet timers and buttons already
            // in their new state.
            if (found)
                (this->*followUp)();
            emit stepFinished(step, found);
        },
        secrets);
}

void SignInSequence::afterEntryLink()
{
    // The step may have been started by hand while its timer was still armed; without this, the
    // next tick would click the link again.
    m_controls.entryLinkTimer->disarm();
    if (isAutomatic())
        m_controls.fillTimer->arm();
    m_controls.fillButton->setEnabled(true);
}

void SignInSequence::afterFill()
{
    if (isAutomatic())
        m_controls.submitTimer->arm();
    m_controls.submitButton->setEnabled(true);
}

void SignInSequence::afterSubmit()
{
    m_controls.submitTimer->disarm();
    // Armed in manual mode too, unlike the timers between the steps.
    m_controls.notificationTimer->arm();
}

} // namespace orvika::automation
