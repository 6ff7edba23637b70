/*
 * Hands the link-listing script and its arguments to whoever runs a page step, and turns the
 * script's loosely typed answer into a NotificationListing.
 */
#include "notification_links.h"

#include <browser/page_script.h>
#include <signin/site.h>

using namespace Qt::StringLiterals;

namespace orvika::watcher {

const QString& listNotificationLinksStep()
{
    return browser::stepBody(u"list_notification_links"_s);
}

QJsonObject listNotificationLinksArguments(const signin::Site& site)
{
    return {{u"site"_s, site.toJson()}};
}

NotificationListing readNotificationListing(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    NotificationListing listing;
    listing.page = QUrl(map.value(u"href"_s).toString());
    listing.hasPasswordInput = map.value(u"passwd"_s).toBool();
    for (const QVariant& entry : map.value(u"links"_s).toList()) {
        const QVariantMap link = entry.toMap();
        const QUrl address(link.value(u"href"_s).toString());
        // A missing href gives an empty address, which is dropped here together with one that does
        // not parse; a link without text is kept.
        if (address.isValid() && !address.isEmpty())
            listing.links.append({address, link.value(u"text"_s).toString()});
    }
    return listing;
}

QString notificationKey(const QUrl& address)
{
    // Fully encoded, so the key does not depend on how an address would be prettified for display.
    return address.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

} // namespace orvika::watcher
