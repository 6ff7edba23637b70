#include "sign_in_rejection.h"

#include <browser/browser_pane.h>

using namespace Qt::StringLiterals;

namespace orvika::signin {

SignInRejection::SignInRejection(browser::BrowserPane* pane, SignInSequence* signIn, browser::SitePredicate isSitePage, QObject* parent)
    : QObject(parent)
    , m_pane(pane)
    , m_isSitePage(std::move(isSitePage))
{
    connect(signIn, &SignInSequence::stepFinished, this, [this](SignInSequence::Step step, bool found) {
        if (step == SignInSequence::Step::Submit && found)
            m_submitted.start();
    });
    connect(pane, &QWebEngineView::loadFinished, this, &SignInRejection::onLoadFinished);
}

void SignInRejection::onLoadFinished(bool ok)
{
    if (!m_submitted.isValid())
        return;
    const bool fresh = !m_submitted.hasExpired(kWaitMs);
    m_submitted.invalidate();
    if (!ok || !fresh)
        return;
    m_pane->runStep(browser::stepBody(u"sign_in_form_shown"_s), {}, this, [this](const browser::StepOutcome& outcome) {
        if (!outcome.ok)
            return;
        const QVariantMap shown = outcome.value.toMap();
        if (shown.value(u"passwd"_s).toBool() && m_isSitePage(QUrl(shown.value(u"href"_s).toString())))
            emit signInRejected();
    });
}

} // namespace orvika::signin
