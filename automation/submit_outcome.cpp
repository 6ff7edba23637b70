/*
 * Judges a sign-in by the first load that finishes after a submit step found its element. If that
 * load succeeded in time, a script step reads the document, and a password input on a page of the
 * site raises signInRejected.
 */
#include "submit_outcome.h"

#include "browser_pane.h"

namespace orvika::automation {

SubmitOutcome::SubmitOutcome(BrowserPane* pane, SignInSequence* signIn, SitePredicate isSitePage, QObject* parent)
    : QObject(parent)
    , m_pane(pane)
    , m_isSitePage(std::move(isSitePage))
{
    connect(signIn, &SignInSequence::stepFinished, this, [this](SignInSequence::Step step, bool found) {
        if (step == SignInSequence::Step::Submit && found)
            m_submitted.start();
    });
    connect(pane, &QWebEngineView::loadFinished, this, &SubmitOutcome::onLoadFinished);
}

void SubmitOutcome::onLoadFinished(bool ok)
{
    if (!m_submitted.isValid())
        return;
    // Read before invalidate() clears the start time. A load that ends 61000 ms after the submit
    // is too late for the 60000 allowed.
    const bool fresh = !m_submitted.hasExpired(kWaitMs);
    m_submitted.invalidate();
    if (!ok || !fresh)
        return;
    m_pane->runStep(listNotificationLinksStep(), {}, this, [this](const StepOutcome& outcome) {
        if (!outcome.ok)
            return;
        const NotificationListing listing = readNotificationListing(outcome.value);
        if (listing.hasPasswordInput && m_isSitePage(listing.page))
            emit signInRejected();
    });
}

} // namespace orvika::automation
