/*
 * Installs a presenter on the profile that hands the site's notifications to `show` and drops
 * those of other origins. A click on a shown one brings the pane forward first and then goes to
 * the page.
 */
#include "site_notifications.h"

#include <QWebEngineNotification>
#include <QWebEngineProfile>

#include <memory>

namespace orvika::automation {

SiteNotifications::SiteNotifications(QWebEngineProfile* profile, SitePredicate isSite, Show show,
                                     std::function<void()> bringPaneForward, QObject* parent)
    : QObject(parent)
    , m_profile(profile)
{
    // The presenter and the click handlers can be called after this object is gone, so they hold a
    // guarded pointer and do nothing once it is null.
    QPointer<SiteNotifications> self(this);
    profile->setNotificationPresenter(
        [self, isSite = std::move(isSite), show = std::move(show), bring = std::move(bringPaneForward)](
            std::unique_ptr<QWebEngineNotification> incoming) {
            if (!self || !incoming || !isSite(incoming->origin()))
                return;
            // The desktop notification's click handler keeps the page's notification alive,
            // so that the click can still reach the page.
            const std::shared_ptr<QWebEngineNotification> notification(std::move(incoming));
            show(notification->title(), notification->message(), [self, bring, notification] {
                if (!self)
                    return;
                if (bring)
                    bring();
                notification->click();
            });
            // Tells the page that its notification is now displayed.
            notification->show();
        });
}

SiteNotifications::~SiteNotifications()
{
    // An empty presenter releases the old one with the functions it captured.
    if (m_profile)
        m_profile->setNotificationPresenter({});
}

} // namespace orvika::automation
