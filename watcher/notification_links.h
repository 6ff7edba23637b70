#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <QJsonObject>

namespace orvika::signin {
class Site;
} // namespace orvika::signin

namespace orvika::watcher {

// One link of the notification page that asks for a new window: one notification.
struct NotificationLink
{
    QUrl address;
    QString text;
    // For a watched list's link, the text of the item around it (a project's title and
    // summary), which the user's words are looked for in.
    QString context{};

    friend bool operator==(const NotificationLink&, const NotificationLink&) = default;
};

// What the listing script found in a document.
struct NotificationListing
{
    QUrl page;                     // the document's address as the page saw it
    bool hasPasswordInput = false; // the sign-in form's password input
    QList<NotificationLink> links;
    int matched = -1; // for a watched list: the links its rule matched; -1: a rule that no longer parses
};

// The body of the page step that lists a document's notification links, and its arguments.
const QString& listNotificationLinksStep();
QJsonObject listNotificationLinksArguments(const signin::Site& site);

// Reads the listing step's answer; an answer of another shape lists nothing.
NotificationListing readNotificationListing(const QVariant& value);

// The one text that stands for a notification in the seen list and in what came in: the same
// notification whatever fragment its link carries.
QString notificationKey(const QUrl& address);

} // namespace orvika::watcher
