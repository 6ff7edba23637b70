#include "pane_page.h"

#include "web_address.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>

#include <utility>

using namespace Qt::StringLiterals;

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

// file: addresses, and the filesystem: ones that wrap them.
bool isLocalAddress(const QUrl& url)
{
    return url.isLocalFile() || url.scheme().compare(u"filesystem"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

PanePage::PanePage(QWebEngineProfile* profile, WindowOpener openWindow, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_openWindow(std::move(openWindow))
    , m_resendGuard(new FormResendGuard(this))
    , m_credentialPostGuard(new CredentialPostGuard(this))
{
    // A PDF opens in the engine's own viewer, as in a browser, rather than as a download; the
    // viewer is a plugin of the engine's, and plugins are off unless asked for.
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    connect(this, &QWebEnginePage::newWindowRequested, this, &PanePage::onNewWindowRequested);
}

void PanePage::setSiteRule(SitePredicate isSitePage)
{
    m_isSitePage = isSitePage;
    m_credentialPostGuard->setSiteRule(std::move(isSitePage));
}

bool PanePage::keepsNewWindows() const
{
    return m_keepsNewWindows && m_keepsNewWindows(url());
}

QWebEnginePage* PanePage::createWindow(WebWindowType)
{
    // No window comes from here: the engine then names the address to newWindowRequested,
    // where the decision is taken knowing it.
    return nullptr;
}

bool PanePage::opensOutside(const QUrl& address) const
{
    if (!m_openForeignSite || !m_isSitePage || !isWebAddress(address) || m_isSitePage(address))
        return false;
    constexpr auto originOnly = QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo;
    return address.adjusted(originOnly) != url().adjusted(originOnly);
}

void PanePage::onNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    const QUrl address = request.requestedUrl();
    // A local file is no page of the web, however it is asked for (a link, a script, the
    // engine's own "open link in a new window"): its page could read the user's files.
    if (isLocalAddress(address))
        return;
    if (opensOutside(address)) {
        m_openForeignSite(address);
        return;
    }
    if (keepsNewWindows() && isWebAddress(address)) {
        // Not from inside the engine's own new-window call: the load starts from the event
        // loop, once the engine has dropped the window it had made ready.
        QMetaObject::invokeMethod(
            this, [this, address] { load(address); }, Qt::QueuedConnection);
        return;
    }
    QWebEnginePage* window = m_openWindow ? m_openWindow(windowType(request.destination())) : nullptr;
    if (!window)
        return;
    // The new window's first load comes to it as a link's, from a page it has not shown:
    // whether that address opens in the program was weighed here, against this page.
    if (auto* opened = qobject_cast<PanePage*>(window))
        opened->m_addressWeighed = address;
    request.openIn(window);
}

bool PanePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Whatever leads there (a link, a redirect, a script, a frame), no page opens a local file.
    if (isLocalAddress(url))
        return false;
    const bool weighed = isMainFrame && std::exchange(m_addressWeighed, QUrl()) == url;
    if (isMainFrame && type == NavigationTypeLinkClicked && !weighed && opensOutside(url)) {
        m_openForeignSite(url);
        return false;
    }
    return m_credentialPostGuard->allowsNavigation(url, type, isMainFrame)
        && m_resendGuard->allowsNavigation(url, type, isMainFrame)
        && QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

} // namespace orvika::browser
