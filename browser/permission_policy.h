#pragma once

#include "site_predicate.h"

#include <QObject>
#include <QSet>
#include <QWebEnginePage>

namespace orvika::browser {

class ZoomAndPermissionStore;

// The user's answer to a permission question. Only an allow or a refusal is remembered; "not
// now" (Esc, or the question closed) refuses this request alone, and the page may ask again.
enum class PermissionAnswer {
    Allow,
    Refuse,
    NotNow,
};

// Answers a page's permission requests (notifications, camera, microphone, location, mouse
// lock, screen capture). The site's pages are asked until the user allows or refuses: that
// answer is kept across restarts, until the user forgets it. Any other origin is refused
// without a question.
class PermissionPolicy final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PermissionPolicy)

public:
    // Asks the user whether `origin` may have `what`.
    using Question = std::function<PermissionAnswer(const QString& origin, const QString& what)>;

    PermissionPolicy(QWebEnginePage* page, SitePredicate isSitePage, ZoomAndPermissionStore* store, Question ask);

    // For a page that is never to be granted anything, and never to ask the user: every
    // request is refused at once, and the page's scripts find no notification API, since the
    // engine would otherwise let it use a permission granted to its origin in another page.
    static void refuseEverything(QWebEnginePage* page);

    // What the user is asked about, in the question's words; empty for what is never asked.
    static QString describe(QWebEnginePage::Feature feature);
    // The same words for a kind as the answers are kept ("notifications", "camera", ...);
    // the kept name itself for a kind this program does not know.
    static QString describeKind(const QString& kind);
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
