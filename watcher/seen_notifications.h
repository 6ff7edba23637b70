#pragma once

#include <browser/profile_json_file.h>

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
    // What they may take in the file, so that the next start reads it whole: the oldest drop
    // out before the list outgrows what the program reads.
    static constexpr qsizetype kFileBudget = browser::kProfileJsonFileLimit - 1024;

    explicit SeenNotifications(QString filePath = {}, browser::ProfileFileNotes* notes = nullptr);

    bool contains(const QUrl& address) const;
    // Marks the addresses seen and writes the file at once, replacing it whole.
    void markSeen(const QList<QUrl>& addresses);

    const QString& filePath() const { return m_file.path(); }

private:
    void load();
    void save();
    bool remember(const QString& key);
    void dropTheOldestOverTheLimits();

    browser::ProfileJsonFile m_file;
    QStringList m_order; // oldest first
    QSet<QString> m_seen;
    qsizetype m_fileSize = 0; // what m_order takes in the file
};

} // namespace orvika::watcher
