/*
 * Allows one open question about downloads at a time and one per burst of a page: asking opens it,
 * answered closes it and starts the quiet time.
 */
#include "download_burst.h"

namespace orvika::browser {

bool DownloadBurst::mayAsk(const QWebEnginePage* page) const
{
    if (m_open)
        return false;
    return page != m_page || std::chrono::steady_clock::now() - m_lastOfBurst > kQuiet;
}

void DownloadBurst::asking(const QWebEnginePage* page)
{
    m_open = true;
    m_page = page;
    m_refused = 0;
}

void DownloadBurst::answered()
{
    m_open = false;
    m_lastOfBurst = std::chrono::steady_clock::now();
}

int DownloadBurst::refuse()
{
    // A page that keeps starting downloads keeps its burst going.
    if (!m_open)
        m_lastOfBurst = std::chrono::steady_clock::now();
    return ++m_refused;
}

void DownloadBurst::userActed()
{
    // The null page matches no real one, so mayAsk agrees at once.
    if (!m_open)
        m_page = nullptr;
}

} // namespace orvika::browser
