#pragma once

#include "site_predicate.h"

#include <QObject>
#include <QSet>
#include <QWebEnginePage>

namespace orvika::browser {

class ZoomAndPermissionStore;

// Answers a page's permission requests (notifications, camera, microphone, location, mouse
// lock, screen capture). The site's pages are asked about once: the user's answer is kept
// across restarts. Any other origin is refused without a question.
class PermissionPolicy final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PermissionPolicy)

public:
    // Asks the user whether `origin` may have `what`; true grants it.
    using Question = std::function<bool(const QString& origin, const QString& what)>;

    PermissionPolicy(QWebEnginePage* page, SitePredicate isSitePage, ZoomAndPermissionStore* store, Question ask);

    // For a page that is never to be granted anything, and never to ask the user: every
    // request is refused at once, and the page's scripts find no notification API, since the
    // engine would otherwise let it use a permission granted to its origin in another page.
    static void refuseEverything(QWebEnginePage* page);

    // What the user is asked about, in the question's words; empty for what is never asked.
    static QString describe(QWebEnginePage::Feature feature);
    // The origin as the question names it and the answers are kept: scheme://host[:port].
    static QString originText(const QUrl& securityOrigin);

private:
    void onRequest(const QUrl& securityOrigin, QWebEnginePage::Feature feature);

    QWebEnginePage* m_page;
    SitePredicate m_isSitePage;
    ZoomAndPermissionStore* m_store;
    Question m_ask;
    // Questions on screen, so that a repeated request waits for the first answer.
    QSet<QString> m_asking;
};

} // namespace orvika::browser
