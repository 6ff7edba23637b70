#include "sign_in_rejection.h"

#include "site.h"

#include <browser/browser_pane.h>

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace orvika::signin {

SignInRejection::SignInRejection(browser::BrowserPane* pane, SignInSequence* signIn, std::shared_ptr<const Site> site,
                                 QObject* parent)
    : QObject(parent)
    , m_pane(pane)
    , m_site(std::move(site))
{
    connect(signIn, &SignInSequence::stepFinished, this, [this](SignInSequence::Step step, bool found) {
        if (step != SignInSequence::Step::Submit || !found)
            return;
        m_submitted.start();
        m_submittedFrom = m_pane->url();
        // The click's answer and the start of the load it caused may arrive in either order.
        m_loadStarted = !m_pane->isDocumentComplete();
    });
    connect(pane->page(), &QWebEnginePage::loadingChanged, this, &SignInRejection::onLoadingChanged);
}

bool SignInRejection::isAwaitingVerdict() const
{
    if (m_looking)
        return true;
    return m_submitted.isValid() && !m_submitted.hasExpired(m_loadStarted ? kWaitMs : kNavigationWaitMs);
}

void SignInRejection::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    if (!m_submitted.isValid())
        return;
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_loadStarted = true;
        return;
    }
    const bool fresh = !m_submitted.hasExpired(kWaitMs);
    m_submitted.invalidate();
    // A failing status with the server's own page in front (a 401 with the form again) is
    // the site's answer all the same; an error page of the engine's is nobody's answer.
    const bool answered = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus
        || (info.status() == QWebEngineLoadingInfo::LoadFailedStatus
            && info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && !info.isErrorPage());
    if (answered && fresh)
        lookAtThePage();
}

void SignInRejection::lookAtThePage()
{
    m_looking = true;
    const QJsonObject args{{u"site"_s, m_site->toJson()}};
    m_pane->runStep(
        browser::stepBody(u"sign_in_form_shown"_s), args, this, [this](const browser::StepOutcome& outcome) {
            m_looking = false;
            if (!outcome.ok)
                return;
            const QVariantMap shown = outcome.value.toMap();
            if (m_site->showsSignInForm(QUrl(shown.value(u"href"_s).toString()), shown.value(u"passwd"_s).toBool()))
                emit signInRejected();
            else
                emit signInAccepted();
        });
}

} // namespace orvika::signin
