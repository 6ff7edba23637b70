#include "seen_notifications.h"

#include "notification_links.h"

#include <browser/profile_json_file.h>

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace orvika::watcher {

SeenNotifications::SeenNotifications(QString filePath)
    : m_filePath(std::move(filePath))
{
    load();
}

bool SeenNotifications::contains(const QUrl& address) const
{
    return m_seen.contains(notificationKey(address));
}

void SeenNotifications::markSeen(const QList<QUrl>& addresses)
{
    bool changed = false;
    for (const QUrl& address : addresses) {
        const QString k = notificationKey(address);
        if (m_seen.contains(k))
            continue;
        m_seen.insert(k);
        m_order.append(k);
        changed = true;
    }
    while (m_order.size() > kCapacity)
        m_seen.remove(m_order.takeFirst());
    if (changed)
        save();
}

void SeenNotifications::load()
{
    const QJsonArray seen = browser::readProfileJsonFile(m_filePath).value(u"seen"_s).toArray();
    for (const QJsonValue& value : seen) {
        const QString k = value.toString();
        if (!k.isEmpty() && !m_seen.contains(k)) {
            m_seen.insert(k);
            m_order.append(k);
        }
    }
}

void SeenNotifications::save() const
{
    browser::writeProfileJsonFile(m_filePath, QJsonObject{{u"seen"_s, QJsonArray::fromStringList(m_order)}});
}

} // namespace orvika::watcher
