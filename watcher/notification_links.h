#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <browser/site_predicate.h>

namespace orvika::watcher {

// One link of the notification page that asks for a new window: one notification.
struct NotificationLink
{
    QUrl address;
    QString text;

    friend bool operator==(const NotificationLink&, const NotificationLink&) = default;
};

// What the listing script found in a document.
struct NotificationListing
{
    QUrl page;                     // the document's address as the page saw it
    bool hasPasswordInput = false; // an input with the id "passwd": the sign-in form
    QList<NotificationLink> links;
};

// The body of the page step that lists a document's notification links.
const QString& listNotificationLinksStep();

// Reads the listing step's answer; an answer of another shape lists nothing.
NotificationListing readNotificationListing(const QVariant& value);

// The one text that stands for a notification in the seen list and in what came in: the same
// notification whatever fragment its link carries.
QString notificationKey(const QUrl& address);

// Whether the address shows the notification page, whatever query or fragment it carries.
bool isNotificationPage(const QUrl& address, const QUrl& notificationPage);

} // namespace orvika::watcher
