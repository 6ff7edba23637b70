#include "link_retargeting.h"

#include "document_wait.h"
#include "sign_in_rejection.h"
#include "site.h"
#include "step_timer.h"
#include <browser/browser_pane.h>

using namespace Qt::StringLiterals;

namespace orvika::signin {

LinkRetargeting::LinkRetargeting(browser::BrowserPane* pane, std::shared_ptr<const Site> site,
                                 StepTimer* notificationTimer, StepTimer* retargetTimer, DocumentWait* documentWait,
                                 QObject* parent)
    : QObject(parent)
    , m_pane(pane)
    , m_site(std::move(site))
    , m_notificationTimer(notificationTimer)
    , m_retargetTimer(retargetTimer)
    , m_documentWait(documentWait)
{
}

void LinkRetargeting::followVerdictsOf(SignInRejection* check)
{
    m_check = check;
    connect(check, &SignInRejection::signInRejected, this, [this] {
        m_notificationTimer->disarm();
        m_retargetTimer->disarm();
    });
}

void LinkRetargeting::notificationTick()
{
    if (!m_documentWait->documentReady(*m_notificationTimer))
        return;
    // The page that the submit led to may be complete before the check has looked at it:
    // the notification page would then hide a sign-in form that the site showed again.
    if (m_check && m_check->isAwaitingVerdict())
        return;
    m_pane->navigate(m_site->notificationPage().toString());
    // The first page after a sign-in that the chain opens by a plain request: once it is
    // there, Back leads neither to the sign-in form nor to what its post produced, whose
    // reload would send the login and password again.
    m_pane->forgetHistoryOnceLoaded();
    m_notificationTimer->disarm();
    m_retargetTimer->arm();
    emit notificationPageOpened();
}

void LinkRetargeting::retargetLinks()
{
    if (!m_documentWait->documentReady(*m_retargetTimer))
        return;
    m_retargetTimer->disarm();
    const QJsonObject args{
        {u"search"_s, Site::kNewWindowMarker.toString()},
        {u"replacement"_s, kReplacementText.toString()},
    };
    m_pane->runStep(browser::stepBody(u"retarget_links"_s), args, this, [this](const browser::StepOutcome& outcome) {
        emit linksRetargeted(outcome.ok ? outcome.value.toInt() : -1);
    });
}

} // namespace orvika::signin
