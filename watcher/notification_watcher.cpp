/*
 * Runs rounds of background checks through the one m_check. A round begins in startCheck() with
 * the notification page; each result comes back to onCheckFinished(), which tells by
 * m_listUnderWay whose it is and goes on to the next watched list, until endRound() arms m_next
 * again. m_due marks a check that is wanted but not yet started: while the sign-in chain is busy,
 * m_settle and m_chainCap decide when it goes. New links are announced first and then recorded as
 * seen. The notification page loading in the pane feeds the same records without any notice.
 */
#include "notification_watcher.h"

#include <browser/browser_pane.h>
#include <browser/russian_plural.h>
#include <signin/credentials.h>
#include <signin/sign_in_chain.h>
#include <signin/sign_in_lock.h>
#include <signin/sign_in_rejection.h>
#include <signin/site.h>

#include <QNetworkInformation>
#include <QPointer>
#include <QTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvika::watcher {

// m_setup is declared before the members built from it, so they read the setup already moved in,
// not the emptied parameter.
NotificationWatcher::NotificationWatcher(WatcherSetup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_seen(m_setup.seenFile, m_setup.fileNotes)
    , m_signedIn(m_setup.signedInFile, m_setup.fileNotes)
    , m_received(new ReceivedNotifications(m_setup.receivedFile, this, m_setup.fileNotes))
    , m_lists(new WatchedLists(m_setup.watchedListsFile, m_setup.fileNotes, this))
{
    // A list the user stops watching takes its seen list with it.
    connect(m_lists, &WatchedLists::changed, this,
            [this] { std::erase_if(m_listSeen, [this](const auto& entry) { return !m_lists->find(entry.first); }); });
    signin::SignInLock* lock = m_setup.lock;
    const std::function<bool()> automatic = m_setup.automaticSignIn;
    // A round's later pages may come while the pane's chain signs in: two sign-ins at once
    // would spoil each other's session.
    const signin::SignInChain* chain = m_setup.chain;
    // The credentials are dereferenced here, so they must be set and outlive the check; the lock,
    // the chain and the pane may be null and are tested before use.
    m_check = new NotificationCheck(
        m_setup.profile, m_setup.site,
        [lock, automatic, chain] {
            // Asked at the moment a check wants to sign in, not once at construction. Without an
            // automatic callback the answer is no; a missing lock or chain is no obstacle.
            return automatic && automatic() && !(lock && lock->isLocked()) && !(chain && chain->isRunning());
        },
        *m_setup.credentials, this);
    m_check->setSignedInOrigins(&m_signedIn);
    connect(m_check, &NotificationCheck::finished, this, &NotificationWatcher::onCheckFinished);

    // The timers fire once and are armed by hand. In the ordinary course m_next is armed when a
    // round ends, so the wait does not include the time the round itself took.
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &NotificationWatcher::onDue);
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &NotificationWatcher::startWhenChainRests);
    m_chainCap.setSingleShot(true);
    // The way past a chain that is still running: chainRunning() is deliberately not asked. The
    // m_due test stops a late timeout from starting a check that has already gone or was
    // cancelled.
    connect(&m_chainCap, &QTimer::timeout, this, [this] {
        if (m_on && m_due && !m_check->isRunning())
            startCheck();
    });
    if (m_setup.chain) {
        connect(m_setup.chain, &signin::SignInChain::runningChanged, this, &NotificationWatcher::onChainChanged);
        const signin::SignInRejection* rejection = m_setup.chain->rejection();
        // The origin goes into the same m_signedIn that m_check was given. The captured pointer is
        // the signal's sender, so the connection ends with it and the pointer is not used
        // afterwards.
        connect(rejection, &signin::SignInRejection::signInAccepted, this,
                [this, rejection] { m_signedIn.remember(rejection->submittedFrom()); });
    }
    if (m_setup.pane)
        connect(m_setup.pane, &QWebEngineView::loadFinished, this, &NotificationWatcher::onPaneLoaded);
}

void NotificationWatcher::configure(bool on, std::chrono::milliseconds interval)
{
    const bool first = !m_configured;
    m_configured = true;
    // m_on goes false before the abort, so a finished signal that the abort may bring is dropped
    // by onCheckFinished() and cannot arm m_next again.
    if (!on) {
        setOn(false);
        m_due = false;
        m_next.stop();
        m_settle.stop();
        m_chainCap.stop();
        m_check->abort();
        m_userAsked = false;
        setNote({}, false);
        return;
    }
    // Both comparisons must come before setOn() and the assignment below overwrite the old values.
    const bool turnedOn = !m_on;
    const bool changed = interval != m_interval;
    setOn(true);
    m_interval = interval;
    // A save that leaves the interval as it was does not touch m_wait, so a wait lengthened by
    // failures survives it.
    if (turnedOn || changed)
        m_wait = interval;
    if (first && chainRunning()) {
        // The start-up sign-in comes first; the first check follows as soon as it has ended.
        m_due = true;
        // With m_due set, onChainChanged() arms m_settle when the chain stops; the cap covers a
        // chain that does not stop in time.
        waitForTheChain();
        return;
    }
    // Switching on waits a full interval: with 10 minutes the first check comes 10 minutes later.
    // A new interval restarts only a countdown that is going on; during a round m_next is idle,
    // and endRound() arms it.
    if (turnedOn || (changed && m_next.isActive()))
        m_next.start(m_wait);
}

void NotificationWatcher::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    emit switchedOn(on);
}

void NotificationWatcher::checkNow()
{
    if (!m_on || m_check->isRunning())
        return;
    // The check replaces the one that was due; the next follows at the wait after it.
    m_next.stop();
    // Stays set through any wait for the chain until noteOutcome() consumes it; it is what makes
    // "nothing new" worth saying.
    m_userAsked = true;
    onDue();
}

void NotificationWatcher::open(const QUrl& address)
{
    // Marked read even when there is no callback to open it with.
    m_received->markRead({address});
    if (m_setup.openInPane)
        m_setup.openInPane(address);
}

void NotificationWatcher::openNotificationPage()
{
    if (m_setup.openInPane)
        m_setup.openInPane(notificationPage());
}

const QUrl& NotificationWatcher::notificationPage() const
{
    return m_setup.site->notificationPage();
}

bool NotificationWatcher::chainRunning() const
{
    return m_setup.chain && m_setup.chain->isRunning();
}

void NotificationWatcher::onDue()
{
    if (!m_on || m_check->isRunning())
        return;
    m_due = true;
    if (chainRunning())
        waitForTheChain();
    // While the chain runs this returns at once and leaves m_due set, for onChainChanged() or the
    // cap to pick up.
    startWhenChainRests();
}

void NotificationWatcher::waitForTheChain()
{
    // A cap already counting is not restarted, so repeated calls cannot push the limit further
    // away.
    if (!m_chainCap.isActive() && m_setup.chain)
        m_chainCap.start(m_setup.chain->longestRun());
}

void NotificationWatcher::onChainChanged()
{
    // Stamped on a start as well as on a stop, so startWhenChainRests() can measure how long the
    // present state has held. A chain that starts again cancels the pending m_settle, while m_due
    // keeps the check wanted.
    m_lastChainChange.start();
    if (chainRunning())
        m_settle.stop();
    else if (m_due)
        m_settle.start(kChainSettle);
}

void NotificationWatcher::startWhenChainRests()
{
    if (!m_on || !m_due || m_check->isRunning() || chainRunning())
        return;
    // Between a step's own disarming and its answer arming the next timer, no timer is armed
    // and yet the chain goes on.
    if (m_lastChainChange.isValid() && !m_lastChainChange.hasExpired(kChainSettle.count())) {
        // Waits only for what is left of the settling time: 400 ms after the last change, 1100 of
        // the 1500 ms remain. If the chain has not changed since construction, the clock is
        // invalid and the check starts at once.
        m_settle.start(kChainSettle - std::chrono::milliseconds(m_lastChainChange.elapsed()));
        return;
    }
    startCheck();
}

void NotificationWatcher::startCheck()
{
    // Clearing m_due and stopping both timers closes the other ways into this method, so one
    // wanted check starts one round.
    m_due = false;
    m_settle.stop();
    m_chainCap.stop();
    // A round cut off by switching the watcher off can leave its list id behind. Without this
    // reset the notification page's result would be taken for that list's.
    m_listsToLook.clear();
    m_listUnderWay.clear();
    m_announcedInRound = 0;
    m_freshInRound = 0;
    m_listNote.clear();
    m_check->start();
}

void NotificationWatcher::onCheckFinished(const NotificationCheck::Result& result)
{
    // A result that arrives after switching off is dropped whole: nothing is announced and no next
    // round is armed.
    if (!m_on)
        return;
    // Reported before the round goes on, so the list checks that follow ask a lock that already
    // knows of the rejection.
    if (result.signInRejected && m_setup.lock)
        m_setup.lock->reject(m_setup.credentials->cur_login, m_setup.credentials->cur_passwd);
    if (!m_listUnderWay.isEmpty()) {
        // The id is taken out first, leaving the field empty until lookAtTheNextList() names
        // another list.
        onListLooked(std::exchange(m_listUnderWay, QString()), result);
        lookAtTheNextList();
        return;
    }
    onNotificationsListed(result);
    // A site that does not show its notification page (it is away, or asks to sign in) will
    // not show its lists either.
    if (!result.listed) {
        endRound();
        return;
    }
    // Ids are queued rather than pointers, because a list may be removed or switched off before
    // its turn comes.
    for (const WatchedList& list : m_lists->all()) {
        if (list.on)
            m_listsToLook.append(list.id);
    }
    lookAtTheNextList();
}

void NotificationWatcher::onNotificationsListed(const NotificationCheck::Result& result)
{
    // Kept because the list checks bring results of their own, while the round's note and
    // checkFinished() speak of this one.
    m_notificationResult = result;
    if (result.ok) {
        m_wait = m_interval;
    } else {
        // With a 10-minute interval, failures in a row give waits of 20, 40, 60 and again 60
        // minutes. An interval longer than the cap, say 90 minutes, stays at 90 and is not
        // shortened by a failure.
        m_wait = std::min(m_wait * 2, std::max(kLongestWait, m_interval));
        watchTheNetwork();
    }
    // ok steers the wait and comeBackSoon(); whether the links are used depends on listed alone.
    m_failing = !result.ok;
    if (!result.listed)
        return;
    QList<NotificationLink> fresh;
    for (const NotificationLink& link : result.links) {
        // An address linked twice on the page is told of once, with the text of its first link.
        const bool repeated = std::any_of(fresh.cbegin(), fresh.cend(),
                                          [&link](const NotificationLink& f) { return f.address == link.address; });
        if (!repeated && !m_seen.contains(link.address))
            fresh.append(link);
    }
    QList<QUrl> freshAddresses;
    for (const NotificationLink& link : std::as_const(fresh))
        freshAddresses.append(link.address);
    m_freshInRound += fresh.size();
    // Announcing comes before recording, so a run that ends between the two has told of these
    // links without having marked them seen.
    announce(fresh);
    m_seen.markSeen(freshAddresses);
    m_received->learn(fresh);
}

void NotificationWatcher::lookAtTheNextList()
{
    while (!m_listsToLook.isEmpty()) {
        const QString id = m_listsToLook.takeFirst();
        const WatchedList* list = m_lists->find(id);
        // A list of another site (the site's address has changed since) is never loaded.
        if (!list || !list->on || !m_setup.site->contains(list->page))
            continue;
        // Set before start(), since onCheckFinished() has nothing else to tell this result from
        // the notification page's.
        m_listUnderWay = id;
        m_check->start(list->page, list->rule);
        return;
    }
    endRound();
}

SeenNotifications& NotificationWatcher::seenOf(const QString& listId)
{
    // Looking up an absent id creates an entry, so callers first make sure the list exists. The
    // reference returned holds until the list is removed, when the handler in the constructor
    // erases the entry.
    std::unique_ptr<SeenNotifications>& seen = m_listSeen[listId];
    if (!seen)
        seen = std::make_unique<SeenNotifications>(m_lists->seenFileOf(listId), m_setup.fileNotes);
    return *seen;
}

void NotificationWatcher::takeFirstLook(const QString& listId, const QList<QUrl>& links, int matched)
{
    if (!m_lists->find(listId))
        return;
    // Recorded without being counted or announced, so later checks tell only of links added since.
    seenOf(listId).markSeen(links);
    m_lists->setLooked(listId, matched);
}

void NotificationWatcher::onListLooked(const QString& id, const NotificationCheck::Result& result)
{
    const WatchedList* list = m_lists->find(id);
    if (!list)
        return; // removed while it was looked at
    const QString name = nameOf(*list);
    if (!result.listed) {
        // There is room for one text: when several lists have trouble in a round, the last one's
        // is shown. A list's failure does not lengthen m_wait; only the notification page's result
        // does that.
        m_listNote = u"Список «%1» не проверен: %2"_s.arg(name, result.failure);
        return;
    }
    if (result.matched <= 0) {
        // Not "nothing new": the rule no longer finds the list. Said once, when it stops.
        if (list->matched != 0)
            m_listNote = u"Список «%1» больше не находит ссылок: сайт изменил разметку страницы"_s.arg(name);
        // Comes after the comparison above, which needs the count from the previous look. A
        // negative count is passed on as 0 too.
        m_lists->setLooked(id, 0);
        return;
    }
    SeenNotifications& seen = seenOf(id);
    QList<NotificationLink> fresh;
    QList<QUrl> cameInElsewhere;
    for (const NotificationLink& link : result.links) {
        if (seen.contains(link.address))
            continue;
        // Already come in, through another list or the notification page: seen here too,
        // never told twice.
        if (m_received->contains(link.address))
            cameInElsewhere.append(link.address);
        else
            fresh.append(link);
    }
    seen.markSeen(cameInElsewhere);
    QList<QUrl> freshAddresses;
    for (const NotificationLink& link : std::as_const(fresh))
        freshAddresses.append(link.address);
    // What the page held at the first look was there before the user asked: no news.
    if (list->firstLookDone) {
        const WordFilter words = m_wordsForEveryList + WordFilter(list->lookFor, list->skip);
        QList<std::pair<NotificationLink, QString>> passed;
        QList<NotificationLink> kept;
        for (const NotificationLink& link : std::as_const(fresh)) {
            // The line break keeps the end of the link's text and the start of its context from
            // running together into a word that neither contains.
            const WordFilter::Verdict verdict = words.judge(link.text + u'\n' + link.context);
            if (verdict.passes)
                passed.append({link, verdict.word});
            else
                kept.append(link);
        }
        QList<NotificationLink> passedLinks;
        for (const auto& [link, word] : std::as_const(passed))
            passedLinks.append(link);
        // Only links that passed the words count, so the answer to "check now" agrees with the
        // notices shown.
        m_freshInRound += passed.size();
        announceListItems(*list, passed);
        // What did not pass is listed among what came in, as read, and never announced; below
        // what did, which waits for the user.
        m_received->learn(kept, ReceivedNotifications::Reading::InFrontOf);
        m_received->learn(passedLinks);
    }
    // Marked whether or not they passed, and at the first look too: changing the words later does
    // not bring old links back as news.
    seen.markSeen(freshAddresses);
    m_lists->setLooked(id, result.matched);
}

void NotificationWatcher::endRound()
{
    m_listsToLook.clear();
    m_listUnderWay.clear();
    // Uses the m_wait that this round's notification page has just set; noteOutcome() names the
    // time of the next check from the same value.
    m_next.start(m_wait);
    noteOutcome();
    // Called with 0 as well, when the round had nothing to announce.
    if (m_setup.roundAnnounced)
        m_setup.roundAnnounced(m_announcedInRound);
    // Reports the notification page only; a watched list that failed shows in the note instead.
    emit checkFinished(m_notificationResult.ok);
}

// A click on a notice: the user reads what it tells of, in the pane.
std::function<void()> NotificationWatcher::opening(const QUrl& address, bool markRead)
{
    // A notice may be clicked after the watcher is gone: the QPointer is null by then and the
    // click does nothing. The address is copied into the callback for the same reason.
    return [self = QPointer<NotificationWatcher>(this), address, markRead] {
        if (!self)
            return;
        if (markRead)
            self->open(address);
        else if (self->m_setup.openInPane)
            self->m_setup.openInPane(address);
    };
}

void NotificationWatcher::tell(const QList<Announcement>& each,
                               const std::function<Announcement(qsizetype rest)>& forTheRest)
{
    // With no announcer nothing is counted either, so roundAnnounced hears 0.
    if (!m_setup.announce)
        return;
    // Of 8 new things, five get a notice each and a sixth notice stands for the other 3; exactly 5
    // need no summary.
    const qsizetype single = std::min<qsizetype>(each.size(), kSingleAnnouncements);
    for (qsizetype i = 0; i < single; ++i)
        m_setup.announce(each.at(i));
    // Counts notices, not links: those 8 add 6 here but 8 to m_freshInRound.
    m_announcedInRound += single;
    if (each.size() > single) {
        Announcement rest = forTheRest(each.size() - single);
        rest.count = each.size() - single;
        m_setup.announce(rest);
        ++m_announcedInRound;
    }
}

void NotificationWatcher::announce(const QList<NotificationLink>& links)
{
    QList<Announcement> each;
    for (const NotificationLink& link : links) {
        each.append({.title = u"Новое уведомление"_s,
                     .text = link.text.isEmpty() ? link.address.toDisplayString() : link.text,
                     .link = link.address,
                     .onClick = opening(link.address, true)});
    }
    // The rest are on the notification page.
    tell(each, [this, all = links.size()](qsizetype rest) {
        // The title gives the full number and the text only what the single notices left out: 8
        // and 3 for eight links.
        return Announcement{.title = u"Новые уведомления: %1"_s.arg(all),
                            .text = u"И ещё %1 %2"_s.arg(rest).arg(browser::russianPlural(
                                rest, u"новое уведомление", u"новых уведомления", u"новых уведомлений")),
                            .link = notificationPage(),
                            .onClick = [self = QPointer<NotificationWatcher>(this)] {
                                if (self)
                                    self->openNotificationPage();
                            }};
    });
}

void NotificationWatcher::announceListItems(const WatchedList& list,
                                            const QList<std::pair<NotificationLink, QString>>& items)
{
    const QString name = nameOf(list);
    QList<Announcement> each;
    for (const auto& [link, word] : items) {
        QString text = link.text.isEmpty() ? link.address.toDisplayString() : link.text;
        if (!word.isEmpty())
            text += u"\nНайдено: «%1»"_s.arg(word);
        each.append({.kind = Announcement::Kind::ListItem,
                     .title = u"Новое в списке «%1»"_s.arg(name),
                     .text = text,
                     .link = link.address,
                     .onClick = opening(link.address, true)});
    }
    // The rest are on the list's page.
    tell(each, [this, &list, &name, all = items.size()](qsizetype rest) {
        // list and name are captured by reference, which holds because tell() calls this before it
        // returns. The click outlives that, so opening() gets the page's address to copy. The page
        // itself is no notification, hence no marking as read.
        return Announcement{.kind = Announcement::Kind::ListItem,
                            .title = u"Новое в списке «%1»: %2"_s.arg(name).arg(all),
                            .text = u"И ещё %1 %2"_s.arg(rest).arg(
                                browser::russianPlural(rest, u"новая ссылка", u"новые ссылки", u"новых ссылок")),
                            .link = list.page,
                            .onClick = opening(list.page, false)};
    });
}

QString NotificationWatcher::nameOf(const WatchedList& list)
{
    return list.title.isEmpty() ? list.page.toDisplayString() : list.title;
}

void NotificationWatcher::noteOutcome()
{
    const NotificationCheck::Result& result = m_notificationResult;
    const qsizetype fresh = m_freshInRound;
    // Consumed in each round, even when a failure takes the place of the answer, so it cannot leak
    // into a later round.
    const bool asked = std::exchange(m_userAsked, false);
    const QString now = QTime::currentTime().toString(u"HH:mm"_s);
    // One note is shown, by rank: the notification page's failure, then a list's trouble, then the
    // answer to the user. A round with none of these clears the old note.
    if (!result.listed) {
        const QString next = QTime::currentTime().addMSecs(qint64(m_wait.count())).toString(u"HH:mm"_s);
        setNote(u"Уведомления не проверены: %1; следующая проверка в %2"_s.arg(result.failure, next), true);
    } else if (!m_listNote.isEmpty()) {
        setNote(m_listNote, true);
    } else if (asked) {
        setNote(fresh == 0 ? u"Новых уведомлений нет (%1)"_s.arg(now)
                           : u"Новые уведомления: %1 (%2)"_s.arg(fresh).arg(now),
                false);
    } else {
        setNote({}, false);
    }
}

void NotificationWatcher::setNote(const QString& note, bool failure)
{
    // Listeners hear only real changes; the same failure with a new time for the next check is a
    // different text and does go out.
    if (note == m_note && failure == m_noteFailure)
        return;
    m_note = note;
    m_noteFailure = failure;
    emit noteChanged(m_note, m_noteFailure);
}

// After a failed check, the network coming back brings the next one forward. The backend is
// loaded only then: a start whose checks go well never pays for it.
void NotificationWatcher::watchTheNetwork()
{
    // The flag is set before the backend is tried, so a failed load is not repeated and later
    // failures do not connect a second time.
    if (std::exchange(m_watchingNetwork, true) || !QNetworkInformation::loadDefaultBackend())
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (reachability == QNetworkInformation::Reachability::Online)
                    comeBackSoon();
            });
}

void NotificationWatcher::comeBackSoon()
{
    // An idle m_next means a round is under way or waiting for the chain, and there is nothing to
    // bring forward. A countdown with 3 seconds left is kept, since restarting it would delay the
    // check.
    if (!m_on || !m_failing || !m_next.isActive() || m_next.remainingTime() <= kComeBack.count())
        return;
    // m_wait is left as it is: if this early check fails too, the doubling goes on from there.
    m_next.start(kComeBack);
}

void NotificationWatcher::onPaneLoaded(bool ok)
{
    // A page of the site that loads in the pane: the site is back.
    if (ok && m_setup.site->contains(m_setup.pane->url()))
        comeBackSoon();
    if (!ok || !m_setup.site->isNotificationPage(m_setup.pane->url()))
        return;
    // Listed before any rewrite: the pane runs its steps in the order they were asked for.
    m_setup.pane->runStep(listNotificationLinksStep(), listNotificationLinksArguments(*m_setup.site), this,
                          [this](const browser::StepOutcome& outcome) {
                              if (!outcome.ok)
                                  return;
                              const NotificationListing listing = readNotificationListing(outcome.value);
                              // The pane may have moved on between the load and the step's run, so
                              // the address that the page itself reported decides.
                              if (!m_setup.site->isNotificationPage(listing.page))
                                  return;
                              QList<QUrl> addresses;
                              for (const NotificationLink& link : listing.links)
                                  addresses.append(link.address);
                              // Marked seen without a notice, so the next background check does
                              // not announce what the pane has just shown.
                              m_seen.markSeen(addresses);
                              // The user has the notification page in front of them: what it lists came in, and
                              // has been read.
                              m_received->learn(listing.links, ReceivedNotifications::Reading::InFrontOf);
                          });
}

} // namespace orvika::watcher
