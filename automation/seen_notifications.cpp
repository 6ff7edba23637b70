#include "seen_notifications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace orvika::automation {

SeenNotifications::SeenNotifications(QString filePath)
    : m_filePath(std::move(filePath))
{
    load();
}

QString SeenNotifications::key(const QUrl& address)
{
    return address.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

bool SeenNotifications::contains(const QUrl& address) const
{
    return m_seen.contains(key(address));
}

void SeenNotifications::markSeen(const QList<QUrl>& addresses)
{
    bool changed = false;
    for (const QUrl& address : addresses) {
        const QString k = key(address);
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
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A file that is not ours, or torn by hand, starts the list afresh; the next write
    // replaces it.
    const QJsonArray seen = QJsonDocument::fromJson(file.readAll()).object().value(u"seen"_s).toArray();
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
    if (m_filePath.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // Written beside the old file and renamed over it, so a crash never leaves half a list.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QJsonObject root{{u"seen"_s, QJsonArray::fromStringList(m_order)}};
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    file.commit();
}

} // namespace orvika::automation
