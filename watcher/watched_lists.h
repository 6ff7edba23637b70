#pragma once

#include "list_rule.h"

#include <browser/profile_json_file.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace orvika::watcher {

// One page of the site whose list the user watches for new links.
struct WatchedList
{
    QString id; // stands for the list in its seen file's name; never reused
    QUrl page;
    QString title; // the page's title when it was added, for the user's eyes
    ListRule rule;
    bool on = true;
    QString lookFor; // this list's own words, as typed, besides those for every list
    QString skip;
    // How many links the rule matched at the last look; -1 before the first. Zero after more
    // tells that the site has changed its markup.
    int matched = -1;
    // The links the page held at the first look are in the list's seen list: they were there
    // before the user asked, and are not news.
    bool firstLookDone = false;

    friend bool operator==(const WatchedList&, const WatchedList&) = default;
};

// The lists the user watches, kept in a small JSON file among the browser's own data; without
// a file (a profile that keeps nothing on disk) for this run only. Each list's seen links are
// kept in a file of its own beside it, which goes with the list.
class WatchedLists final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchedLists)

public:
    // Enough for every saved search a person keeps an eye on; each costs a page load a check.
    static constexpr qsizetype kCapacity = 20;

    explicit WatchedLists(QString filePath = {}, browser::ProfileFileNotes* notes = nullptr, QObject* parent = nullptr);

    const QList<WatchedList>& all() const { return m_lists; }
    const WatchedList* find(const QString& id) const;

    // Watches the list of `page` that `rule` finds; the same page and rule already watched is
    // switched on again instead. Answers the list's id, or empty when kCapacity lists are
    // watched already.
    QString add(const QUrl& page, const QString& title, const ListRule& rule, int matched);
    void remove(const QString& id);
    void setOn(const QString& id, bool on);
    void setWords(const QString& id, const QString& lookFor, const QString& skip);
    // What a look at the page found; written only when it differs from what is kept.
    void setLooked(const QString& id, int matched);

    // Where a list's seen links are kept; empty without a file.
    QString seenFileOf(const QString& id) const;

signals:
    void changed();

private:
    WatchedList* findEditable(const QString& id);
    void load();
    void save();

    browser::ProfileJsonFile m_file;
    QList<WatchedList> m_lists;
    int m_lastId = 0;
};

} // namespace orvika::watcher
