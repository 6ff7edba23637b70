#include "pane_page.h"

namespace orvika::browser {

PanePage::PanePage(QWebEngineProfile* profile, WindowOpener openWindow, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_openWindow(std::move(openWindow))
{
}

QWebEnginePage* PanePage::createWindow(WebWindowType type)
{
    return m_openWindow ? m_openWindow(type) : nullptr;
}

} // namespace orvika::browser
