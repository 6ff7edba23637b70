#include "document_wait.h"

#include "step_timer.h"
#include <browser/browser_pane.h>
#include <browser/document_arrival.h>

#include <QPointer>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace orvika::signin {

DocumentWait::DocumentWait(browser::BrowserPane* pane, QObject* parent)
    : QObject(parent)
    , m_pane(pane)
{
}

bool DocumentWait::documentReady(StepTimer& timer)
{
    if (m_pane->isDocumentComplete())
        return true;
    if (timer.tickingFor() >= m_longestWait && !m_looking)
        lookAtTheDocument(timer);
    return false;
}

void DocumentWait::lookAtTheDocument(StepTimer& timer)
{
    m_looking = true;
    m_pane->runStep(browser::documentArrivalStep(), {}, this,
                    [this, asked = m_pane->url(), timer = QPointer(&timer)](const browser::StepOutcome& looked) {
                        m_looking = false;
                        if (timer && timer->isArmed() && !m_pane->isDocumentComplete())
                            decide(*timer, browser::documentHasArrived(looked, asked));
                    });
}

void DocumentWait::decide(StepTimer& timer, bool arrived)
{
    m_pane->triggerPageAction(QWebEnginePage::Stop);
    if (arrived)
        return; // the next tick finds the document complete and acts on it
    // The chain ends here, and the load it started with it (stopped above), so that the pane
    // shows the page it had rather than waiting on.
    timer.disarm();
    emit pageNotLoaded();
}

} // namespace orvika::signin
