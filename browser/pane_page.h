#pragma once

#include "form_resend_guard.h"

#include <QWebEnginePage>

#include <functional>

namespace orvika::browser {

// A page that keeps the page's own script errors and console messages to itself, hands
// every request for a new window to whoever opens the program's separate browser windows,
// asks before a reload sends a form's data again, and shows PDF documents in the engine's
// viewer.
class PanePage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanePage)

public:
    using WindowOpener = std::function<QWebEnginePage*(WebWindowType)>;
    // Whether the page, while it shows this address, loads what it asks new windows for in
    // itself instead.
    using KeepsNewWindows = std::function<bool(const QUrl& shown)>;

    PanePage(QWebEngineProfile* profile, WindowOpener openWindow, QObject* parent = nullptr);

    void setResendQuestion(FormResendGuard::Question ask) { m_resendGuard->setQuestion(std::move(ask)); }
    void setKeepsNewWindows(KeepsNewWindows rule) { m_keepsNewWindows = std::move(rule); }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    bool keepsNewWindows() const;
    void onNewWindowRequested(QWebEngineNewWindowRequest& request);

    WindowOpener m_openWindow;
    KeepsNewWindows m_keepsNewWindows;
    FormResendGuard* m_resendGuard;
};

} // namespace orvika::browser
