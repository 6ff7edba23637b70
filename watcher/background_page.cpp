#include "background_page.h"

#include <browser/permission_policy.h>

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>

namespace orvika::watcher {

BackgroundPage::BackgroundPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_credentialPostGuard(new browser::CredentialPostGuard(this))
{
    setAudioMuted(true);
    // Nobody looks at it: what it shows need not be fetched.
    settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    // The profile remembers what the user granted the site's pages in the pane; this page
    // must never use it, so it is refused everything and has no notification API at all.
    orvika::browser::PermissionPolicy::refuseEverything(this);
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    // Asked for a password of the server or a proxy, it answers nothing, which cancels the
    // request: no user is there to type one.
}

} // namespace orvika::watcher
