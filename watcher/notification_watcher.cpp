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

NotificationWatcher::NotificationWatcher(WatcherSetup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_seen(m_setup.seenFile, m_setup.fileNotes)
    , m_signedIn(m_setup.signedInFile, m_setup.fileNotes)
    , m_received(new ReceivedNotifications(m_setup.receivedFile, this, m_setup.fileNotes))
{
    signin::SignInLock* lock = m_setup.lock;
    const std::function<bool()> automatic = m_setup.automaticSignIn;
    m_check = new NotificationCheck(
        m_setup.profile, m_setup.site,
        [lock, automatic] { return automatic && automatic() && !(lock && lock->isLocked()); }, *m_setup.credentials,
        this);
    m_check->setSignedInOrigins(&m_signedIn);
    connect(m_check, &NotificationCheck::finished, this, &NotificationWatcher::onCheckFinished);

    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &NotificationWatcher::onDue);
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &NotificationWatcher::startWhenChainRests);
    m_chainCap.setSingleShot(true);
    connect(&m_chainCap, &QTimer::timeout, this, [this] {
        if (m_on && m_due && !m_check->isRunning())
            startCheck();
    });
    if (m_setup.chain) {
        connect(m_setup.chain, &signin::SignInChain::runningChanged, this, &NotificationWatcher::onChainChanged);
        const signin::SignInRejection* rejection = m_setup.chain->rejection();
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
    const bool turnedOn = !m_on;
    const bool changed = interval != m_interval;
    setOn(true);
    m_interval = interval;
    if (turnedOn || changed)
        m_wait = interval;
    if (first && chainRunning()) {
        // The start-up sign-in comes first; the first check follows as soon as it has ended.
        m_due = true;
        waitForTheChain();
        return;
    }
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
    m_userAsked = true;
    onDue();
}

void NotificationWatcher::open(const QUrl& address)
{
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
    startWhenChainRests();
}

void NotificationWatcher::waitForTheChain()
{
    if (!m_chainCap.isActive() && m_setup.chain)
        m_chainCap.start(m_setup.chain->longestRun());
}

void NotificationWatcher::onChainChanged()
{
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
        m_settle.start(kChainSettle - std::chrono::milliseconds(m_lastChainChange.elapsed()));
        return;
    }
    startCheck();
}

void NotificationWatcher::startCheck()
{
    m_due = false;
    m_settle.stop();
    m_chainCap.stop();
    m_check->start();
}

void NotificationWatcher::onCheckFinished(const NotificationCheck::Result& result)
{
    if (!m_on)
        return;
    if (result.signInRejected && m_setup.lock)
        m_setup.lock->reject(m_setup.credentials->cur_login, m_setup.credentials->cur_passwd);
    if (result.ok) {
        m_wait = m_interval;
    } else {
        m_wait = std::min(m_wait * 2, std::max(kLongestWait, m_interval));
        watchTheNetwork();
    }
    m_failing = !result.ok;
    qsizetype newCount = 0;
    if (result.listed) {
        QList<NotificationLink> fresh;
        for (const NotificationLink& link : result.links) {
            const bool repeated = std::any_of(fresh.cbegin(), fresh.cend(),
                                              [&link](const NotificationLink& f) { return f.address == link.address; });
            if (!repeated && !m_seen.contains(link.address))
                fresh.append(link);
        }
        QList<QUrl> freshAddresses;
        for (const NotificationLink& link : std::as_const(fresh))
            freshAddresses.append(link.address);
        newCount = fresh.size();
        announce(fresh);
        m_seen.markSeen(freshAddresses);
        m_received->learn(fresh);
    }
    m_next.start(m_wait);
    noteOutcome(result, newCount);
    emit checkFinished(result.ok);
}

void NotificationWatcher::announce(const QList<NotificationLink>& links)
{
    if (!m_setup.notify)
        return;
    QPointer<NotificationWatcher> self(this);
    const auto open = [self](const QUrl& address, bool all) {
        return [self, address, all] {
            if (!self)
                return;
            if (all)
                self->openNotificationPage();
            else
                self->open(address);
        };
    };
    const qsizetype single = std::min<qsizetype>(links.size(), kSingleAnnouncements);
    for (qsizetype i = 0; i < single; ++i) {
        const NotificationLink& link = links.at(i);
        const QString text = link.text.isEmpty() ? link.address.toDisplayString() : link.text;
        m_setup.notify(u"Новое уведомление"_s, text, open(link.address, false));
    }
    if (links.size() > single) {
        const qsizetype rest = links.size() - single;
        m_setup.notify(u"Новые уведомления: %1"_s.arg(links.size()),
                       u"И ещё %1 %2"_s.arg(rest).arg(browser::russianPlural(
                           rest, u"новое уведомление", u"новых уведомления", u"новых уведомлений")),
                       open(notificationPage(), true));
    }
}

void NotificationWatcher::noteOutcome(const NotificationCheck::Result& result, qsizetype fresh)
{
    const bool asked = std::exchange(m_userAsked, false);
    const QString now = QTime::currentTime().toString(u"HH:mm"_s);
    if (!result.listed) {
        const QString next = QTime::currentTime().addMSecs(qint64(m_wait.count())).toString(u"HH:mm"_s);
        setNote(u"Уведомления не проверены: %1; следующая проверка в %2"_s.arg(result.failure, next), true);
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
    if (!m_on || !m_failing || !m_next.isActive() || m_next.remainingTime() <= kComeBack.count())
        return;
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
                              if (!m_setup.site->isNotificationPage(listing.page))
                                  return;
                              QList<QUrl> addresses;
                              for (const NotificationLink& link : listing.links)
                                  addresses.append(link.address);
                              m_seen.markSeen(addresses);
                              // The user has the notification page in front of them: what it lists came in, and
                              // has been read.
                              m_received->learn(listing.links, ReceivedNotifications::Reading::InFrontOf);
                          });
}

} // namespace orvika::watcher
