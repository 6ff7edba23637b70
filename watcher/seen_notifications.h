#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace orvika::watcher {

// The addresses of the notifications the user has had in front of them or has been told
// of, kept in a small JSON file among the browser's own data so that nothing is announced
// twice, across restarts too. Without a file (a profile that keeps nothing on disk) they
// live as long as the program.
class SeenNotifications final
{
    Q_DISABLE_COPY_MOVE(SeenNotifications)

public:
    // The newest addresses kept; older ones drop out, so the file cannot grow for ever.
    static constexpr qsizetype kCapacity = 2000;

    explicit SeenNotifications(QString filePath = {});

    bool contains(const QUrl& address) const;
    // Marks the addresses seen and writes the file at once, replacing it whole.
    void markSeen(const QList<QUrl>& addresses);

    const QString& filePath() const { return m_filePath; }

private:
    void load();
    void save() const;

    QString m_filePath;
    QStringList m_order; // oldest first
    QSet<QString> m_seen;
};

} // namespace orvika::watcher
