#include "program_parts.h"

#include "desktop_notifications.h"
#include "error_box.h"
#include "notice_text.h"
#include "permission_question.h"
#include "tray_icon.h"

#include <browser/browser_habits.h>
#include <browser/browser_pane.h>
#include <browser/russian_language.h>
#include <browser/spelling.h>
#include <browser/web_notifications.h>
#include <browser/zoom_and_permission_store.h>
#include <signin/link_retargeting.h>
#include <signin/sign_in_lock.h>
#include <signin/sign_in_rejection.h>
#include <signin/sign_in_sequence.h>
#include <signin/step_timer.h>
#include <watcher/notification_watcher.h>

#include <QDir>
#include <QPointer>
#include <QWebEngineProfile>

#include <array>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

AnnouncementEcho& announcementEcho()
{
    static AnnouncementEcho echo;
    return echo;
}

} // namespace

void setAnnouncementEcho(AnnouncementEcho echo)
{
    announcementEcho() = std::move(echo);
}

ProgramParts::ProgramParts(MainWindowHooks hooks, const QUrl& homeUrl, QWebEngineProfile* profile,
                           settings::SettingsLoader::FileLocator settingsFile, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
    buildSignIn(homeUrl);
    buildBrowserHabits(profile);
    buildWatcher(profile);
    buildOptions(std::move(settingsFile));
}

ProgramParts::~ProgramParts() = default;

void ProgramParts::buildSignIn(const QUrl& homeUrl)
{
    signin::SignInSetup setup;
    setup.pane = m_hooks.pane;
    setup.entryLinkTimer = m_hooks.entryLinkTimer;
    setup.fillTimer = m_hooks.fillTimer;
    setup.submitTimer = m_hooks.submitTimer;
    setup.notificationTimer = m_hooks.notificationTimer;
    setup.credentials = &m_credentials;
    setup.siteAddressText = m_hooks.siteAddressText;
    setup.isAutomatic = m_hooks.automaticSignIn;
    setup.enableStep = m_hooks.enableStep;
    m_signIn = new signin::SignInSequence(std::move(setup), homeUrl, this);
    m_retargeting = new signin::LinkRetargeting(m_hooks.pane, m_hooks.notificationTimer, m_hooks.retargetTimer,
                                                homeUrl, this);
    // The one site rule: the same origins that may receive the credentials decide who may
    // ask for permissions, show notifications, and be signed in to in the background.
    m_isSitePage = [signIn = QPointer(m_signIn)](const QUrl& url) {
        return signIn && signIn->siteOrigins().contains(url);
    };
}

void ProgramParts::buildBrowserHabits(QWebEngineProfile* profile)
{
    m_store = browser::ZoomAndPermissionStore::forProfile(*profile, this);
    m_notifications = new DesktopNotifications(this);
    browser::enableSpelling(profile);
    browser::askForRussianPages(profile);
    new browser::BrowserHabits(m_hooks.pane, {m_hooks.paneArea, m_hooks.paneAddress}, m_isSitePage, m_store,
                               &askPermission);
    new browser::WebNotifications(
        profile, m_isSitePage,
        [this](const QString& title, const QString& text, std::function<void()> onClick) {
            m_notifications->show(title, text, std::move(onClick));
        },
        [this] { m_hooks.bringForward(true); }, this);
}

void ProgramParts::announce(const QString& title, const QString& text, std::function<void()> onClick)
{
    // The echo prints what the desktop shows.
    if (announcementEcho())
        announcementEcho()(noticeText(title, NoticeTextForm::Plain), noticeText(text, NoticeTextForm::Plain), onClick);
    m_notifications->show(title, text, std::move(onClick));
}

void ProgramParts::buildWatcher(QWebEngineProfile* profile)
{
    const auto notify = [this](const QString& title, const QString& text, std::function<void()> onClick) {
        announce(title, text, std::move(onClick));
    };
    m_lock = new signin::SignInLock(notify, this);
    auto* rejection = new signin::SignInRejection(m_hooks.pane, m_signIn, m_isSitePage, this);
    connect(rejection, &signin::SignInRejection::signInRejected, m_lock,
            [this] { m_lock->reject(m_credentials.cur_login, m_credentials.cur_passwd); });

    watcher::WatcherSetup setup;
    setup.profile = profile;
    setup.pane = m_hooks.pane;
    setup.notificationPage = m_retargeting->notificationPage();
    setup.isSitePage = m_isSitePage;
    setup.notify = notify;
    setup.openInPane = [this](const QUrl& address) {
        m_hooks.bringForward(true);
        runReportingErrors(m_hooks.window, [this, address] { m_hooks.pane->navigate(address.toString()); });
    };
    setup.chain = {m_hooks.entryLinkTimer, m_hooks.fillTimer, m_hooks.submitTimer, m_hooks.notificationTimer,
                   m_hooks.retargetTimer};
    setup.automaticSignIn = m_hooks.automaticSignIn;
    setup.lock = m_lock;
    setup.credentials = &m_credentials;
    if (!profile->isOffTheRecord() && !profile->persistentStoragePath().isEmpty())
        setup.seenFile = QDir(profile->persistentStoragePath()).filePath(u"orvika-seen-notifications.json"_s);
    m_watcher = new watcher::NotificationWatcher(std::move(setup), this);

    m_tray = new TrayIcon(this);
    connect(m_watcher, &watcher::NotificationWatcher::unseenCountChanged, m_tray, &TrayIcon::setUnseen);
    connect(m_tray, &TrayIcon::clicked, this, [this] { m_hooks.bringForward(false); });
}

void ProgramParts::buildOptions(settings::SettingsLoader::FileLocator settingsFile)
{
    settings::OptionsControls options = m_hooks.options;
    options.currentLogin = &m_credentials.cur_login;
    options.currentPassword = &m_credentials.cur_passwd;
    options.setStepDelay = [this](int step, int delay) {
        const std::array timers{m_hooks.entryLinkTimer, m_hooks.fillTimer, m_hooks.submitTimer};
        timers.at(std::size_t(step))->setDelay(delay);
    };
    options.siteAddressChanged = [this](const QString& address) { m_signIn->setSiteAddress(address); };
    options.saved = [this] { applyWatchOptions(); };
    m_options = std::make_unique<settings::SettingsLoader>(std::move(options), std::move(settingsFile));
}

void ProgramParts::loadOptions()
{
    m_options->load();
}

void ProgramParts::saveOptions()
{
    m_options->save();
}

void ProgramParts::applyWatchOptions()
{
    const bool on = m_hooks.watchOn();
    m_watcher->configure(on, std::chrono::minutes(m_hooks.watchMinutes()));
    m_tray->setWanted(on);
    // The first time is the start-up's: nothing was saved then.
    if (m_optionsApplied)
        m_lock->credentialsSaved(m_credentials.cur_login, m_credentials.cur_passwd);
    m_optionsApplied = true;
}

void ProgramParts::enterPane()
{
    if (holdsAutomaticSubmit())
        return;
    m_signIn->submitOnEntering();
}

void ProgramParts::signInAskedByUser()
{
    m_lock->lift();
}

bool ProgramParts::holdsAutomaticSubmit() const
{
    return m_lock->isLocked();
}

} // namespace orvika::app
