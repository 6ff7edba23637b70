#include "credential_post_guard.h"

#include <QWebEngineLoadingInfo>

namespace orvika::browser {

CredentialPostGuard::CredentialPostGuard(QWebEnginePage* page)
    : QObject(page)
{
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& loading) {
        // A stopped load may be the one the post replaced; only the post's own end counts.
        if (loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus
            || loading.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            m_postUnderWay = false;
    });
}

bool CredentialPostGuard::isSitePage(const QUrl& url) const
{
    if (m_isSitePage)
        return m_isSitePage(url);
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        == m_postedTo.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

bool CredentialPostGuard::allowsNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    if (!isMainFrame)
        return true;
    // The engine marks a server's redirect as such, but a redirected form post may also come
    // back as a form submission while the first one is still under way.
    const bool redirect = type == QWebEnginePage::NavigationTypeRedirect
        || (m_postUnderWay && type == QWebEnginePage::NavigationTypeFormSubmitted);
    if (redirect) {
        if (!m_postUnderWay || isSitePage(url))
            return true;
        m_postUnderWay = false;
        emit postHeldBack(url);
        return false;
    }
    // Any other navigation leaves the document: what was written into it goes with it, in the
    // post when it is the form's.
    m_postUnderWay = m_credentialsInDocument && type == QWebEnginePage::NavigationTypeFormSubmitted;
    m_postedTo = url;
    m_credentialsInDocument = false;
    return true;
}

} // namespace orvika::browser
