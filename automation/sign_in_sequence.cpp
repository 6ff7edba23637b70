#include "sign_in_sequence.h"

#include "browser_pane.h"
#include "credentials.h"
#include "step_timer.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace orvika::automation {

namespace {

const QString kEntryLinkMarker = u"Вход"_s;
const QString kSubmitMarker = u"name=\"submit\""_s;

} // namespace

SignInSequence::SignInSequence(const SignInControls& controls, const QUrl& homeUrl, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_homeHost(homeUrl.host().toLower())
{
    setSiteAddress(homeUrl.toString());
}

void SignInSequence::setSiteAddress(const QString& address)
{
    const QUrl site(address.trimmed());
    m_siteScheme = site.scheme().toLower() == u"http"_s ? u"http"_s : u"https"_s;
    m_siteHosts = QStringList{m_homeHost};
    const QString siteHost = site.host().toLower();
    if (!siteHost.isEmpty() && siteHost != m_homeHost)
        m_siteHosts << siteHost;
    m_siteHosts.removeAll(QString());
}

bool SignInSequence::isAutomatic() const
{
    return m_controls.automatic->isChecked();
}

void SignInSequence::openSite()
{
    m_controls.pane->navigate(m_controls.address->text());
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
    const QJsonObject args{
        {u"login"_s, cur_login},
        {u"password"_s, cur_passwd},
        {u"scheme"_s, m_siteScheme},
        {u"hosts"_s, QJsonArray::fromStringList(m_siteHosts)},
    };
    runPageStep(Step::Fill, u"fill_credentials"_s, args, &SignInSequence::afterFill);
}

void SignInSequence::submit()
{
    runPageStep(Step::Submit, u"click_first_marked"_s, {{u"tag"_s, u"input"_s}, {u"marker"_s, kSubmitMarker}},
                &SignInSequence::afterSubmit);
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

void SignInSequence::tick(StepTimer* timer, void (SignInSequence::*step)())
{
    if (!m_controls.pane->isDocumentComplete())
        return;
    // The step's answer comes later; the timer has made its one attempt either way.
    (this->*step)();
    timer->disarm();
}

void SignInSequence::runPageStep(Step step, const QString& scriptName, const QJsonObject& args,
                                 void (SignInSequence::*followUp)())
{
    m_controls.pane->runStep(stepBody(scriptName), args, this,
                             [this, step, followUp](const StepOutcome& outcome) {
                                 const bool found = outcome.ok && outcome.value.toBool();
                                 if (found)
                                     (this->*followUp)();
                                 emit stepFinished(step, found);
                             });
}

void SignInSequence::afterEntryLink()
{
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
    m_controls.notificationTimer->arm();
}

} // namespace orvika::automation
