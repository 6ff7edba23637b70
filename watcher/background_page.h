#pragma once

#include <browser/credential_post_guard.h>

#include <QWebEnginePage>

namespace orvika::watcher {

// A page that nobody sees, on the pane's profile (its cookies, its session), for work done
// in the background. Nobody is there to answer it, so it answers everything itself: every
// permission it asks for is refused, no window opens, no dialog shows, no sound plays, and
// its scripts' messages stay inside.
class BackgroundPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackgroundPage)

public:
    explicit BackgroundPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    browser::CredentialPostGuard* credentialPostGuard() const { return m_credentialPostGuard; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return m_credentialPostGuard->allowsNavigation(url, type, isMainFrame);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    browser::CredentialPostGuard* m_credentialPostGuard;
};

} // namespace orvika::watcher
