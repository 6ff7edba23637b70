#pragma once

#include "notification_links.h"

#include <browser/profile_json_file.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace orvika::watcher {

// One notification the program has learnt of.
struct ReceivedNotification
{
    QString text;        // as the notification page showed it, cut to kTextLimit
    QUrl address;        // where it leads
    QDateTime firstSeen; // when the program first learnt of it
    bool read = false;   // opened from the program, or listed on the notification page in the pane

    friend bool operator==(const ReceivedNotification&, const ReceivedNotification&) = default;
};

// The newest notifications the program has learnt of, announced by the watcher or listed on
// the notification page the pane showed, and which of them the user has not opened yet. They
// are kept in a small JSON file among the browser's own data, beside the seen list, so that
// the tray and the window show the same list after a restart. Without a file (a profile that
// keeps nothing on disk) they live as long as the program.
class ReceivedNotifications final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceivedNotifications)

public:
    // Enough for a menu and a glance back; older ones drop out, read ones first.
    static constexpr qsizetype kCapacity = 50;
    // In code points, "…" included; a longer text keeps its beginning.
    static constexpr qsizetype kTextLimit = 200;
    // In characters of the encoded address. A longer address is not kept at all: cut short,
    // it would lead somewhere else.
    static constexpr qsizetype kAddressLimit = 2048;

    // Every entry, its text and address at their longest and every character escaped, fits
    // many times over in a file the next start reads: the list needs no limit of size.
    static_assert(kCapacity * (kTextLimit * 12 + kAddressLimit * 2 + 256) < browser::kProfileJsonFileLimit);

    // What goes wrong with the file is said to `notes`, when given.
    explicit ReceivedNotifications(QString filePath = {}, QObject* parent = nullptr,
                                   browser::ProfileFileNotes* notes = nullptr);

    // Newest first; among those learnt at once, in the page's order.
    const QList<ReceivedNotification>& all() const { return m_items; }
    int unreadCount() const;
    bool contains(const QUrl& address) const;

    enum class Reading {
        Unread,    // announced: the user has not seen them yet
        InFrontOf, // listed on the notification page the user has in front of them
    };

    // Puts the links not known yet in front and writes the file. Links already known keep
    // their place and their first sight; those the user has in front of them count as read.
    void learn(const QList<NotificationLink>& links, Reading reading = Reading::Unread,
               const QDateTime& when = QDateTime::currentDateTimeUtc());
    // The user has had these in front of them: from the program, or on the notification page.
    void markRead(const QList<QUrl>& addresses);

    const QString& filePath() const { return m_file.path(); }

signals:
    void changed();

private:
    qsizetype indexOf(const QUrl& address) const;
    void dropTheOldestOverCapacity();
    void load();
    void save();

    browser::ProfileJsonFile m_file;
    QList<ReceivedNotification> m_items;
};

} // namespace orvika::watcher
