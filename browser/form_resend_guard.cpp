#include "form_resend_guard.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

#include <utility>

namespace orvika::browser {

namespace {

// A fragment never reaches the server: the page at an address is the same with any.
QUrl requested(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

} // namespace

FormResendGuard::FormResendGuard(QWebEnginePage* page)
    : QWebEngineUrlRequestInterceptor(page)
    , m_page(page)
{
    page->setUrlRequestInterceptor(this);
}

void FormResendGuard::setQuestion(Question ask)
{
    m_ask = std::move(ask);
}

bool FormResendGuard::allowsNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    // A separate window's page takes over the contents that the engine made for it, and with
    // Qt 6.4 the interceptor stays behind with the contents it replaced: it goes along anew
    // before every navigation's requests start.
    m_page->setUrlRequestInterceptor(this);
    return type != QWebEnginePage::NavigationTypeReload || !isMainFrame || allowsReload(url);
}

bool FormResendGuard::allowsReload(const QUrl& url)
{
    const QUrl address = requested(url);
    if (!m_posted.contains(address))
        return true;
    if (!m_resendGranted.isEmpty() && std::exchange(m_resendGranted, QUrl()) == address)
        return true;
    // The engine is in the middle of starting the navigation here: the box, with its own
    // event loop, opens once it has let go. Reloads asked for while it is open are dropped.
    if (!m_asking) {
        m_asking = true;
        QTimer::singleShot(0, this, [this, address] { ask(address); });
    }
    return false;
}

void FormResendGuard::ask(const QUrl& address)
{
    const QPointer<FormResendGuard> self(this);
    QWidget* view = QWebEngineView::forPage(m_page);
    const bool send = m_ask && m_ask(view ? view->window() : nullptr);
    if (!self)
        return;
    m_asking = false;
    // The page may have moved on while the box was open: only the page asked about reloads.
    if (!send || requested(m_page->url()) != address)
        return;
    m_resendGranted = address;
    m_page->triggerAction(QWebEnginePage::Reload);
}

void FormResendGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame && info.requestMethod() == "POST")
        m_posted.insert(requested(info.requestUrl()));
}

} // namespace orvika::browser
