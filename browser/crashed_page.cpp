#include "crashed_page.h"

#include "load_error_page.h"

#include <QTimer>

namespace orvika::browser {

CrashedPage::CrashedPage(QWebEnginePage* page)
    : QObject(page)
    , m_page(page)
{
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { onTerminated(status); });
}

void CrashedPage::onTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    const auto now = std::chrono::steady_clock::now();
    while (!m_reloads.isEmpty() && now - m_reloads.constFirst() > kWhile)
        m_reloads.removeFirst();
    const bool again = m_reloads.size() < kReloads;
    if (again)
        m_reloads.append(now);
    // Where the user was going, which the page of ours offers to load again.
    const QUrl address = m_page->requestedUrl().isEmpty() ? m_page->url() : m_page->requestedUrl();
    // From the event loop: the engine is still tearing the old renderer down here.
    QTimer::singleShot(0, this, [this, again, address] {
        if (again) {
            m_page->triggerAction(QWebEnginePage::Reload);
            return;
        }
        m_page->setHtml(LoadErrorPage::htmlWithHeading(kHeading.toString(), address));
        emit shown(address);
    });
}

} // namespace orvika::browser
