#pragma once

#include "notification_check.h"
#include "notification_links.h"
#include "received_notifications.h"
#include "seen_notifications.h"
#include "watched_lists.h"
#include "word_filter.h"
#include <signin/signed_in_origins.h>

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QWebEngineProfile;

namespace orvika::browser {
class BrowserPane;
class ProfileFileNotes;
} // namespace orvika::browser

namespace orvika::signin {
class Credentials;
class SignInChain;
class SignInLock;
class Site;
} // namespace orvika::signin

namespace orvika::watcher {

// One thing the watcher tells the user of: a new notification, a new link of a watched list,
// or several of either at once.
struct Announcement
{
    enum class Kind { Notification, ListItem };
    Kind kind = Kind::Notification;
    QString title;
    QString text;
    QUrl link;           // where it leads
    qsizetype count = 1; // how many new things it stands for
    std::function<void()> onClick{};
};

// What the watcher works with.
struct WatcherSetup
{
    using Announce = std::function<void(const Announcement&)>;

    QWebEngineProfile* profile = nullptr;     // the pane's: its cookies, its session
    browser::BrowserPane* pane = nullptr;     // what it shows of the notification page counts as seen
    std::shared_ptr<const signin::Site> site; // its notification page, and whose pages are its
    Announce announce;                        // one desktop notification
    // After each round of checks, how many announcements it made: the sound plays once a round.
    std::function<void(qsizetype announced)> roundAnnounced;
    std::function<void(const QUrl&)> openInPane; // a click on one: the window forward, the link in the pane
    const signin::SignInChain* chain = nullptr;  // no check while the sign-in chain runs
    std::function<bool()> automaticSignIn;       // whether a check may sign in again
    signin::SignInLock* lock = nullptr;
    const signin::Credentials* credentials = nullptr; // what a check signs in again with
    QString seenFile;                                 // empty: remembered for this run only
    QString receivedFile;                             // the same for what came in
    browser::ProfileFileNotes* fileNotes = nullptr;   // hears what goes wrong with the two files
    QString signedInFile;                             // the same for where sign-ins succeeded
    QString watchedListsFile;                         // the same for the watched lists
};

// Looks at the site's notification page in the background at an interval and tells the user
// of every notification they have not seen yet, once; then, one page after another, at each
// list of the site the user watches, and tells of its new links that pass the user's words. A check never overlaps
// another and waits while the sign-in chain runs (never longer than the chain can run); one that fails makes the next
// wait twice as long, unless the site is seen to be back: a page of the site that loads in the pane, or the network
// coming back, brings the next check forward.
class NotificationWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationWatcher)

public:
    static constexpr std::chrono::milliseconds kLongestWait = std::chrono::minutes(60);
    static constexpr int kSingleAnnouncements = 5;
    // How long the chain's timers must all stay disarmed before the chain counts as ended: a
    // step disarms its timer before its answer arms the next one.
    static constexpr std::chrono::milliseconds kChainSettle{1500};
    // How soon the next check comes once the site is back after failed checks.
    static constexpr std::chrono::milliseconds kComeBack{std::chrono::seconds(5)};

    NotificationWatcher(WatcherSetup setup, QObject* parent = nullptr);

    // Applies the options: at start-up once they are loaded, then after every save.
    void configure(bool on, std::chrono::milliseconds interval);

    bool isOn() const { return m_on; }
    // How long after the last check the next one comes (the interval, or longer after failures).
    std::chrono::milliseconds currentWait() const { return m_wait; }
    NotificationCheck* check() const { return m_check; }
    // What the window says of the checks, when there is something to say: that they fail,
    // why, and when the next comes; or the answer to a check the user asked for.
    const QString& note() const { return m_note; }
    bool noteTellsOfAFailure() const { return m_noteFailure; }
    // What came in: the notifications announced or shown in the pane, read or not.
    ReceivedNotifications* received() const { return m_received; }
    WatchedLists* lists() const { return m_lists; }

    // The links a watched list showed the user when they asked to watch it: not news.
    void takeFirstLook(const QString& listId, const QList<QUrl>& links, int matched);

    // The words for every watched list, besides each list's own: at start-up, after a save.
    void setWordsForEveryList(const WordFilter& words) { m_wordsForEveryList = words; }

    // The user asks for one notification: it counts as read and opens in the pane.
    void open(const QUrl& address);
    // The user asks for the notification page, which marks what it lists as read once shown.
    void openNotificationPage();
    // The user asks for a check now rather than at the interval; it still waits for the
    // sign-in chain. Nothing happens while the watcher is off or a check is under way.
    void checkNow();

signals:
    void switchedOn(bool on);
    void checkFinished(bool ok);
    void noteChanged(const QString& note, bool failure);

private:
    bool chainRunning() const;
    const QUrl& notificationPage() const;
    void onDue();
    void onChainChanged();
    void startWhenChainRests();
    void onCheckFinished(const NotificationCheck::Result& result);
    void onNotificationsListed(const NotificationCheck::Result& result);
    void onListLooked(const QString& id, const NotificationCheck::Result& result);
    void lookAtTheNextList();
    void endRound();
    SeenNotifications& seenOf(const QString& listId);
    std::function<void()> opening(const QUrl& address, bool markRead);
    // Tells of each new thing, kSingleAnnouncements at most, then of the rest in one notice.
    void tell(const QList<Announcement>& each, const std::function<Announcement(qsizetype rest)>& forTheRest);
    void announce(const QList<NotificationLink>& links);
    void announceListItems(const WatchedList& list, const QList<std::pair<NotificationLink, QString>>& items);
    static QString nameOf(const WatchedList& list); // for the user's eyes
    void onPaneLoaded(bool ok);
    void setOn(bool on);
    void waitForTheChain();
    void startCheck();
    void setNote(const QString& note, bool failure);
    void noteOutcome();
    void watchTheNetwork();
    void comeBackSoon();

    WatcherSetup m_setup;
    NotificationCheck* m_check;
    SeenNotifications m_seen;
    signin::SignedInOrigins m_signedIn;
    ReceivedNotifications* m_received;
    WatchedLists* m_lists;
    std::map<QString, std::unique_ptr<SeenNotifications>> m_listSeen; // by list id, made at its first look
    WordFilter m_wordsForEveryList;
    // The round under way: the notification page's result, then the watched lists still to
    // look at, the one under way (empty: the notification page), and what was said meanwhile.
    NotificationCheck::Result m_notificationResult;
    QStringList m_listsToLook;
    QString m_listUnderWay;
    qsizetype m_announcedInRound = 0;
    qsizetype m_freshInRound = 0;
    QString m_listNote;
    QTimer m_next;
    QTimer m_settle;
    QTimer m_chainCap; // the longest the chain can run: the check waits no longer
    QElapsedTimer m_lastChainChange;
    bool m_configured = false;
    bool m_on = false;
    bool m_due = false;
    bool m_failing = false;   // the last check failed
    bool m_userAsked = false; // the check under way is the user's "check now"
    bool m_watchingNetwork = false;
    QString m_note;
    bool m_noteFailure = false;
    std::chrono::milliseconds m_interval{0};
    std::chrono::milliseconds m_wait{0};
};

} // namespace orvika::watcher
