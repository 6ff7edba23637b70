/*
 * Passes each new-window request to the opener given at construction; without an opener, the
 * request gets no window.
 */
#include "silent_page.h"

namespace orvika::automation {

SilentPage::SilentPage(QWebEngineProfile* profile, WindowOpener openWindow, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_openWindow(std::move(openWindow))
{
}

QWebEnginePage* SilentPage::createWindow(WebWindowType type)
{
    return m_openWindow ? m_openWindow(type) : nullptr;
}

} // namespace orvika::automation
