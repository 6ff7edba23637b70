#pragma once

#include <QWebEnginePage>

#include <functional>

namespace orvika::automation {

// A page that keeps the page's own script errors and console messages to itself, and hands
// every request for a new window to whoever opens the program's separate browser windows.
class SilentPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SilentPage)

public:
    using WindowOpener = std::function<QWebEnginePage*(WebWindowType)>;

    SilentPage(QWebEngineProfile* profile, WindowOpener openWindow, QObject* parent = nullptr);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override
    {
    }
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    WindowOpener m_openWindow;
};

} // namespace orvika::automation
