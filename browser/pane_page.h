#pragma once

#include "credential_post_guard.h"
#include "form_resend_guard.h"
#include "site_predicate.h"

#include <QWebEnginePage>

#include <functional>

namespace orvika::browser {

// A page that keeps the page's own script errors and console messages to itself, hands
// every request for a new window to whoever opens the program's separate browser windows,
// asks before a reload sends a form's data again, shows PDF documents in the engine's
// viewer, and never opens a local file, in itself or in a new window.
class PanePage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanePage)

public:
    using WindowOpener = std::function<QWebEnginePage*(WebWindowType)>;
    // Whether the page, while it shows this address, loads what it asks new windows for in
    // itself instead.
    using KeepsNewWindows = std::function<bool(const QUrl& shown)>;
    // Opens an address outside the program, in the desktop's browser.
    using ForeignSiteOpener = std::function<void(const QUrl& address)>;

    PanePage(QWebEngineProfile* profile, WindowOpener openWindow, QObject* parent = nullptr);

    void setResendQuestion(FormResendGuard::Question ask) { m_resendGuard->setQuestion(std::move(ask)); }
    void setKeepsNewWindows(KeepsNewWindows rule) { m_keepsNewWindows = std::move(rule); }
    // Which pages are the site's: a credentials post is redirected only among them.
    void setSiteRule(SitePredicate isSitePage);
    CredentialPostGuard* credentialPostGuard() const { return m_credentialPostGuard; }
    // A click on a link, or a new window, that leads from the page to another site (neither
    // the site's nor the shown page's own origin) goes there instead; a redirect, a form and a
    // script's own navigation stay in the page, as a payment step or a sign-in service needs.
    // Without one, or without a site rule, every page opens in the program.
    void setForeignSiteOpener(ForeignSiteOpener open) { m_openForeignSite = std::move(open); }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
    QWebEnginePage* createWindow(WebWindowType) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    bool keepsNewWindows() const;
    bool opensOutside(const QUrl& address) const;
    void onNewWindowRequested(QWebEngineNewWindowRequest& request);

    WindowOpener m_openWindow;
    KeepsNewWindows m_keepsNewWindows;
    FormResendGuard* m_resendGuard;
    CredentialPostGuard* m_credentialPostGuard;
    SitePredicate m_isSitePage;
    ForeignSiteOpener m_openForeignSite;
    QUrl m_addressWeighed;
};

} // namespace orvika::browser
