/*
 * Installs a presenter on the profile that filters notifications by origin, passes the accepted
 * ones to a desktop callback, and reports their display and clicks back to the page.
 */
#include "web_notifications.h"

#include <QWebEngineNotification>
#include <QWebEngineProfile>

#include <memory>

namespace orvika::browser {

WebNotifications::WebNotifications(QWebEngineProfile* profile, SitePredicate isSitePage, Show show,
                                   std::function<void()> bringPaneForward, QObject* parent)
    : QObject(parent)
    , m_profile(profile)
{
    // The profile, and a desktop notification's click handler, may outlive this object; both
    // lambdas check this pointer first.
    QPointer<WebNotifications> self(this);
    profile->setNotificationPresenter(
        [self, isSitePage = std::move(isSitePage), show = std::move(show),
         bring = std::move(bringPaneForward)](std::unique_ptr<QWebEngineNotification> incoming) {
            if (!self || !incoming || !isSitePage(incoming->origin()))
                return;
            // The desktop notification's click handler keeps the page's notification alive,
            // so that the click can still reach the page.
            const std::shared_ptr<QWebEngineNotification> notification(std::move(incoming));
            show(notification->title(), notification->message(), [self, bring, notification] {
                if (!self)
                    return;
                // Bringing the pane forward is optional, but isSitePage and show are called
                // unchecked and must not be empty.
                if (bring)
                    bring();
                notification->click();
            });
            notification->show();
        });
}

WebNotifications::~WebNotifications()
{
    // The profile may have been destroyed first, which leaves the pointer null.
    if (m_profile)
        m_profile->setNotificationPresenter({});
}

} // namespace orvika::browser
