#include "notification_check.h"

#include "background_page.h"
#include <browser/document_arrival.h>
#include <browser/load_failure_reason.h>
#include <browser/page_script.h>
#include <signin/credentials.h>
#include <signin/signed_in_origins.h>
#include <signin/site.h>

#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>

#include <utility>

using namespace Qt::StringLiterals;

namespace orvika::watcher {

namespace {

NotificationListing readWatchedListingAsLinks(const QVariant& value)
{
    const WatchedListing watched = readWatchedListing(value);
    NotificationListing listing{watched.page, watched.hasPasswordInput, {}, watched.matched};
    for (const WatchedItem& item : watched.items)
        listing.links.append({item.address, item.text, item.context});
    return listing;
}

} // namespace

NotificationCheck::NotificationCheck(QWebEngineProfile* profile, std::shared_ptr<const signin::Site> site,
                                     std::function<bool()> maySignIn, const signin::Credentials& credentials,
                                     QObject* parent)
    : QObject(parent)
    , m_profile(profile)
    , m_site(std::move(site))
    , m_maySignIn(std::move(maySignIn))
    , m_credentials(credentials)
{
    m_documentTimeout.setSingleShot(true);
    m_documentTimeout.setInterval(kDocumentTimeout);
    connect(&m_documentTimeout, &QTimer::timeout, this, &NotificationCheck::onDocumentTimeout);
}

void NotificationCheck::onDocumentTimeout()
{
    // A document whose loading hangs on one resource (an image of another server) is read as
    // it is; one that never came fails the check.
    const quint64 generation = m_generation;
    QPointer<NotificationCheck> self(this);
    browser::runPageStep(*m_page, browser::documentArrivalStep(), {},
                         [self, generation, asked = m_page->url()](const browser::StepOutcome& looked) {
                             if (!self || self->m_generation != generation || !self->isRunning())
                                 return;
                             self->m_page->triggerAction(QWebEnginePage::Stop);
                             if (browser::documentHasArrived(looked, asked))
                                 self->list();
                             else
                                 self->fail(u"время ожидания истекло"_s);
                         });
}

NotificationCheck::~NotificationCheck()
{
    m_phase = Phase::Idle;
    delete m_page.data();
}

void NotificationCheck::start()
{
    begin(m_site->notificationPage(), std::nullopt);
}

void NotificationCheck::start(const QUrl& page, const ListRule& rule)
{
    begin(page, rule);
}

void NotificationCheck::begin(const QUrl& page, std::optional<ListRule> rule)
{
    if (isRunning())
        return;
    m_target = page;
    m_rule = std::move(rule);
    m_phase = Phase::Notification;
    ++m_generation;
    m_discardWhenBlank = false;
    load(m_target);
}

bool NotificationCheck::isTheAskedPage(const QUrl& page) const
{
    if (!m_rule)
        return m_site->isNotificationPage(page);
    return m_site->contains(page) && isTheListPage(page, m_target);
}

void NotificationCheck::abort()
{
    if (!isRunning())
        return;
    m_documentTimeout.stop();
    m_phase = Phase::Idle;
    ++m_generation;
    m_wokenUpFor.clear();
    m_page->triggerAction(QWebEnginePage::Stop);
    discardPage();
}

void NotificationCheck::load(const QUrl& address)
{
    m_documentTimeout.start();
    // Made at the first check: a start with the watcher on has the first page to load before.
    if (!m_page) {
        m_page = new BackgroundPage(m_profile, this);
        m_page->credentialPostGuard()->setSiteRule(signin::Site::rule(m_site));
        connect(m_page->credentialPostGuard(), &browser::CredentialPostGuard::postHeldBack, this, [this] {
            if (isRunning())
                fail(u"вход отменён: сайт перенаправил его на другой адрес"_s);
        });
        connect(m_page, &QWebEnginePage::loadingChanged, this, &NotificationCheck::onLoadingChanged);
    }
    if (m_page->lifecycleState() == QWebEnginePage::LifecycleState::Active) {
        m_page->load(address);
        return;
    }
    // Woken up, the page first loads the blank page again; a load asked for meanwhile
    // would be lost, so it waits for that.
    m_wokenUpFor = address;
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

void NotificationCheck::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // The blank page stands between checks; it never is a check's document.
    if (info.url().scheme() == u"about"_s) {
        if (isRunning() && !m_wokenUpFor.isEmpty() && info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            const QUrl address = std::exchange(m_wokenUpFor, QUrl());
            const quint64 generation = m_generation;
            QMetaObject::invokeMethod(
                this,
                [this, address, generation] {
                    if (isRunning() && m_generation == generation)
                        m_page->load(address);
                },
                Qt::QueuedConnection);
        }
        if (!isRunning() && m_discardWhenBlank && info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            m_discardWhenBlank = false;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_page && !isRunning())
                        m_page->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (!isRunning())
        return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus: // another load took its place
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        fail(browser::loadFailureReason(info.errorDomain(), info.errorCode()).value_or(u"загрузка прервана"_s));
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        break;
    }
    m_documentTimeout.stop();
    // An error status counts as a failed check even when the server sends a page with it.
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() >= 400) {
        fail(u"ошибка %1"_s.arg(info.errorCode()));
        return;
    }
    list();
}

void NotificationCheck::list()
{
    const quint64 generation = m_generation;
    QPointer<NotificationCheck> self(this);
    const bool watchedList = m_rule.has_value();
    const QString& step = watchedList ? listWatchedLinksStep() : listNotificationLinksStep();
    const QJsonObject arguments = watchedList ? listWatchedLinksArguments(*m_site, *m_rule)
                                              : listNotificationLinksArguments(*m_site);
    browser::runPageStep(*m_page, step, arguments,
                         [self, generation, watchedList](const browser::StepOutcome& outcome) {
                             if (!self || self->m_generation != generation || !self->isRunning())
                                 return;
                             if (!outcome.ok) {
                                 self->fail(u"страница не прочитана"_s);
                                 return;
                             }
                             self->onListed(watchedList ? readWatchedListingAsLinks(outcome.value)
                                                        : readNotificationListing(outcome.value));
                         });
}

void NotificationCheck::onListed(const NotificationListing& listing)
{
    const bool signInForm = m_site->showsSignInForm(listing.page, listing.hasPasswordInput);
    switch (m_phase) {
    case Phase::AfterSubmit:
        if (signInForm) {
            finish({.ok = true, .signInRejected = true, .failure = u"сайт не принял вход"_s});
            return;
        }
        m_phase = Phase::AfterSignIn;
        ++m_generation;
        load(m_target);
        return;
    case Phase::Notification:
        // A form on a subdomain no sign-in has reached before (a page of the site led there) is
        // left to the sign-in the user sees.
        if (signInForm && m_maySignIn() && m_site->takesBackgroundSignIn(listing.page, signedIn())) {
            signIn();
            return;
        }
        break;
    case Phase::AfterSignIn:
    case Phase::Idle:
        break;
    }
    if (!signInForm && isTheAskedPage(listing.page))
        finish({.ok = true, .listed = true, .links = listing.links, .matched = listing.matched});
    else
        finish({.ok = true, .failure = signInForm ? u"сайт просит войти"_s : u"сайт показал другую страницу"_s});
}

void NotificationCheck::signIn()
{
    m_phase = Phase::AfterSubmit;
    const quint64 generation = ++m_generation;
    m_documentTimeout.start();
    QPointer<NotificationCheck> self(this);
    // The pane's own fill and submit scripts, which check the document's origin by the site's
    // rule right before they write or click. The credentials go into the page in a script of
    // the program's own, wiped once the engine has taken it.
    m_page->credentialPostGuard()->credentialsWritten();
    browser::runPageStep(
        *m_page, browser::stepBody(u"fill_credentials"_s), {{u"site"_s, m_site->toJsonForBackgroundSignIn(signedIn())}},
        [self, generation](const browser::StepOutcome& outcome) {
            if (!self || self->m_generation != generation || !self->isRunning())
                return;
            if (outcome.ok && outcome.value.toBool())
                self->submitSignInForm();
            else
                self->finish({.ok = true, .failure = u"сайт просит войти"_s}); // nothing was typed: the check ends here
        },
        {{u"login"_s, &m_credentials.cur_login}, {u"password"_s, &m_credentials.cur_passwd}});
}

void NotificationCheck::submitSignInForm()
{
    const quint64 generation = m_generation;
    QPointer<NotificationCheck> self(this);
    browser::runPageStep(*m_page, browser::stepBody(u"submit_sign_in_form"_s),
                         {{u"site"_s, m_site->toJsonForBackgroundSignIn(signedIn())}},
                         [self, generation](const browser::StepOutcome& outcome) {
                             if (!self || self->m_generation != generation || !self->isRunning())
                                 return;
                             // Nothing was submitted: the check ends where it stands.
                             if (!outcome.ok || !outcome.value.toBool())
                                 self->finish({.ok = true, .failure = u"сайт просит войти"_s});
                         });
}

const signin::SignedInOrigins& NotificationCheck::signedIn() const
{
    static const signin::SignedInOrigins none;
    return m_signedIn ? *m_signedIn : none;
}

void NotificationCheck::fail(const QString& why)
{
    finish({.failure = why});
}

void NotificationCheck::finish(const Result& result)
{
    m_documentTimeout.stop();
    m_wokenUpFor.clear();
    m_phase = Phase::Idle;
    ++m_generation;
    discardPage();
    emit finished(result);
}

void NotificationCheck::discardPage()
{
    // The page is emptied first: a discarded page loads its last address again when it
    // wakes up, and that must not be a request to the site. Not from inside the engine's
    // own callback, though: the page changes course once that has returned.
    m_discardWhenBlank = true;
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (m_page && !isRunning() && m_generation == generation)
                m_page->load(QUrl(u"about:blank"_s));
        },
        Qt::QueuedConnection);
}

} // namespace orvika::watcher
