#include "pane_page.h"

#include "web_address.h"

#include <QWebEngineNewWindowRequest>

namespace orvika::browser {

namespace {

QWebEnginePage::WebWindowType windowType(QWebEngineNewWindowRequest::DestinationType destination)
{
    switch (destination) {
    case QWebEngineNewWindowRequest::InNewTab:
        return QWebEnginePage::WebBrowserTab;
    case QWebEngineNewWindowRequest::InNewBackgroundTab:
        return QWebEnginePage::WebBrowserBackgroundTab;
    case QWebEngineNewWindowRequest::InNewDialog:
        return QWebEnginePage::WebDialog;
    case QWebEngineNewWindowRequest::InNewWindow:
        break;
    }
    return QWebEnginePage::WebBrowserWindow;
}

} // namespace

PanePage::PanePage(QWebEngineProfile* profile, WindowOpener openWindow, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_openWindow(std::move(openWindow))
    , m_resendGuard(new FormResendGuard(this))
{
    connect(this, &QWebEnginePage::newWindowRequested, this, &PanePage::onNewWindowRequested);
}

bool PanePage::keepsNewWindows() const
{
    return m_keepsNewWindows && m_keepsNewWindows(url());
}

QWebEnginePage* PanePage::createWindow(WebWindowType type)
{
    // The engine names the address only to newWindowRequested, which it raises when no
    // window comes from here.
    if (keepsNewWindows())
        return nullptr;
    return m_openWindow ? m_openWindow(type) : nullptr;
}

void PanePage::onNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    if (!keepsNewWindows())
        return;
    const QUrl address = request.requestedUrl();
    if (isWebAddress(address)) {
        // Not from inside the engine's own new-window call: the load starts from the event
        // loop, once the engine has dropped the window it had made ready.
        QMetaObject::invokeMethod(this, [this, address] { load(address); }, Qt::QueuedConnection);
        return;
    }
    // A window that has no web page of its own to load (a blank one that its opener writes
    // into) opens apart, as it always did.
    if (QWebEnginePage* window = m_openWindow ? m_openWindow(windowType(request.destination())) : nullptr)
        request.openIn(window);
}

bool PanePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return m_resendGuard->allowsNavigation(url, type, isMainFrame)
        && QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

} // namespace orvika::browser
