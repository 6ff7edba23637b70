#include "received_notifications.h"

#include <browser/text_cut.h>

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvika::watcher {

ReceivedNotifications::ReceivedNotifications(QString filePath, QObject* parent, browser::ProfileFileNotes* notes)
    : QObject(parent)
    , m_file(std::move(filePath), notes)
{
    load();
}

int ReceivedNotifications::unreadCount() const
{
    return int(
        std::count_if(m_items.cbegin(), m_items.cend(), [](const ReceivedNotification& item) { return !item.read; }));
}

qsizetype ReceivedNotifications::indexOf(const QUrl& address) const
{
    const QString k = notificationKey(address);
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&k](const ReceivedNotification& item) {
        return notificationKey(item.address) == k;
    });
    return found == m_items.cend() ? -1 : found - m_items.cbegin();
}

void ReceivedNotifications::learn(const QList<NotificationLink>& links, Reading reading, const QDateTime& when)
{
    const bool read = reading == Reading::InFrontOf;
    bool changedAny = false;
    QList<ReceivedNotification> fresh;
    for (const NotificationLink& link : links) {
        if (!link.address.isValid() || link.address.toString(QUrl::FullyEncoded).size() > kAddressLimit)
            continue;
        const qsizetype known = indexOf(link.address);
        if (known >= 0) {
            if (read && !m_items.at(known).read) {
                m_items[known].read = true;
                changedAny = true;
            }
            continue;
        }
        const QString k = notificationKey(link.address);
        const bool repeated = std::any_of(fresh.cbegin(), fresh.cend(), [&k](const ReceivedNotification& item) {
            return notificationKey(item.address) == k;
        });
        if (!repeated)
            fresh.append({browser::cutText(link.text, kTextLimit), link.address, when, read});
    }
    if (!fresh.isEmpty()) {
        m_items = fresh + m_items;
        dropTheOldestOverCapacity();
        changedAny = true;
    }
    if (!changedAny)
        return;
    save();
    emit changed();
}

void ReceivedNotifications::dropTheOldestOverCapacity()
{
    // Read ones give way first: a busy list's skipped items must not push out what still
    // waits for the user.
    while (m_items.size() > kCapacity) {
        const auto oldestRead = std::find_if(m_items.crbegin(), m_items.crend(),
                                             [](const ReceivedNotification& item) { return item.read; });
        if (oldestRead == m_items.crend())
            m_items.removeLast();
        else
            m_items.erase(std::next(oldestRead).base());
    }
}

bool ReceivedNotifications::contains(const QUrl& address) const
{
    return indexOf(address) >= 0;
}

void ReceivedNotifications::markRead(const QList<QUrl>& addresses)
{
    bool marked = false;
    for (const QUrl& address : addresses) {
        const qsizetype index = indexOf(address);
        if (index >= 0 && !m_items.at(index).read) {
            m_items[index].read = true;
            marked = true;
        }
    }
    if (!marked)
        return;
    save();
    emit changed();
}

void ReceivedNotifications::load()
{
    // Whatever does not read as one of ours is left out.
    const QJsonArray received = m_file.read().value(u"received"_s).toArray();
    for (const QJsonValue& value : received) {
        const QJsonObject entry = value.toObject();
        const QUrl address(entry.value(u"address"_s).toString(), QUrl::StrictMode);
        if (address.isEmpty() || !address.isValid() || address.toString(QUrl::FullyEncoded).size() > kAddressLimit
            || indexOf(address) >= 0)
            continue;
        m_items.append({browser::cutText(entry.value(u"text"_s).toString(), kTextLimit), address,
                        QDateTime::fromString(entry.value(u"firstSeen"_s).toString(), Qt::ISODateWithMs),
                        entry.value(u"read"_s).toBool()});
        if (m_items.size() == kCapacity)
            break;
    }
}

void ReceivedNotifications::save()
{
    QJsonArray received;
    for (const ReceivedNotification& item : m_items) {
        received.append(QJsonObject{
            {u"text"_s, item.text},
            {u"address"_s, item.address.toString(QUrl::FullyEncoded)},
            {u"firstSeen"_s, item.firstSeen.toUTC().toString(Qt::ISODateWithMs)},
            {u"read"_s, item.read},
        });
    }
    m_file.write(QJsonObject{{u"received"_s, received}});
}

} // namespace orvika::watcher
