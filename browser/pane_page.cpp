#include "pane_page.h"

#include "web_address.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>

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
    // A PDF opens in the engine's own viewer, as in a browser, rather than as a download; the
    // viewer is a plugin of the engine's, and plugins are off unless asked for.
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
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
        QMetaObject::invokeMethod(
            this, [this, address] { load(address); }, Qt::QueuedConnection);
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
