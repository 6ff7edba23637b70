#pragma once

#include <QWebEnginePage>

#include <functional>

namespace orvika::browser {

// A page that keeps the page's own script errors and console messages to itself, hands
// every request for a new window to whoever opens the program's separate browser windows,
// and shows PDF documents in the engine's viewer.
class PanePage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanePage)

public:
    using WindowOpener = std::function<QWebEnginePage*(WebWindowType)>;

    PanePage(QWebEngineProfile* profile, WindowOpener openWindow, QObject* parent = nullptr);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override
    {
    }
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    WindowOpener m_openWindow;
};

} // namespace orvika::browser
