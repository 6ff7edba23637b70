#include "pane_page.h"

#include <QWebEngineSettings>

namespace orvika::browser {

PanePage::PanePage(QWebEngineProfile* profile, WindowOpener openWindow, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_openWindow(std::move(openWindow))
{
    // A PDF opens in the engine's own viewer, as in a browser, rather than as a download; the
    // viewer is a plugin of the engine's, and plugins are off unless asked for.
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
}

QWebEnginePage* PanePage::createWindow(WebWindowType type)
{
    return m_openWindow ? m_openWindow(type) : nullptr;
}

} // namespace orvika::browser
