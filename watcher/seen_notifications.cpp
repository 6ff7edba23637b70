#include "seen_notifications.h"

#include "notification_links.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace orvika::watcher {

namespace {

const QString kSeenKey = u"seen"_s;

// What one address takes in the file: its JSON string on a line of its own, indented by
// eight spaces and followed by a comma. The object around the list takes a few bytes more,
// which the budget leaves room for.
qsizetype fileSize(const QString& key)
{
    constexpr qsizetype kLineAround = 8 + 2;
    // The array's brackets are not the address's.
    return QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).size() - 2 + kLineAround;
}

} // namespace

SeenNotifications::SeenNotifications(QString filePath, browser::ProfileFileNotes* notes)
    : m_file(std::move(filePath), notes)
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
    for (const QUrl& address : addresses)
        changed = remember(notificationKey(address)) || changed;
    dropTheOldestOverTheLimits();
    if (changed)
        save();
}

bool SeenNotifications::remember(const QString& key)
{
    if (key.isEmpty() || m_seen.contains(key))
        return false;
    m_seen.insert(key);
    m_order.append(key);
    m_fileSize += fileSize(key);
    return true;
}

void SeenNotifications::dropTheOldestOverTheLimits()
{
    while (m_order.size() > kCapacity || m_fileSize > kFileBudget) {
        const QString oldest = m_order.takeFirst();
        m_seen.remove(oldest);
        m_fileSize -= fileSize(oldest);
    }
}

void SeenNotifications::load()
{
    const QJsonArray seen = m_file.read().value(kSeenKey).toArray();
    for (const QJsonValue& value : seen)
        remember(value.toString());
    dropTheOldestOverTheLimits();
}

void SeenNotifications::save()
{
    m_file.write(QJsonObject{{kSeenKey, QJsonArray::fromStringList(m_order)}});
}

} // namespace orvika::watcher
