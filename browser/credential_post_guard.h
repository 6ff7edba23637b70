#pragma once

#include "site_predicate.h"

#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

namespace orvika::browser {

// Keeps the login and password on the site when the site's answer to the sign-in post is a
// redirect. A 307 or 308 sends the post again, body and all, to wherever it points, and the
// engine follows it without asking; so once the program has written credentials into a
// document, the form post that leaves that document may be redirected only within the site.
// A redirect elsewhere is cancelled, whatever its status (the engine does not tell whether it
// keeps the body), and said.
class CredentialPostGuard final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CredentialPostGuard)

public:
    // Follows the page's loads; the page owns the guard.
    explicit CredentialPostGuard(QWebEnginePage* page);

    // Without a rule no redirect of a credentials post goes anywhere but its own origin.
    void setSiteRule(SitePredicate isSitePage) { m_isSitePage = std::move(isSitePage); }

    // The document now shown holds credentials that the program wrote into it.
    void credentialsWritten() { m_credentialsInDocument = true; }

    // Whether a navigation that the page is about to start may go.
    bool allowsNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);

signals:
    // A redirect of a credentials post to `url`, outside the site, was cancelled.
    void postHeldBack(const QUrl& url);

private:
    bool isSitePage(const QUrl& url) const;

    SitePredicate m_isSitePage;
    QUrl m_postedTo;
    bool m_credentialsInDocument = false;
    bool m_postUnderWay = false;
};

} // namespace orvika::browser
