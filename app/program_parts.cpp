#include "program_parts.h"

#include "list_watching.h"
#include "new_item_alerts.h"

#include <app/desktop/desktop_entry.h>
#include <app/desktop/desktop_notifications.h>
#include <app/desktop/launcher_count.h>
#include <app/desktop/new_item_sound.h>
#include <app/desktop/notice_text.h>
#include <app/desktop/notices_menu.h>
#include <app/desktop/quiet_hours.h>
#include <app/desktop/quiet_menu.h>
#include <app/desktop/tray_icon.h>
#include <app/window/close_question.h>
#include <app/window/error_box.h>
#include <app/window/form_resend_question.h>
#include <app/window/permission_question.h>
#include <app/window/site_permissions_dialog.h>
#include <app/window/sound_choice_field.h>

#include <browser/address_field.h>
#include <browser/browser_habits.h>
#include <browser/browser_pane.h>
#include <browser/profile_file_notes.h>
#include <browser/russian_language.h>
#include <browser/russian_plural.h>
#include <browser/spelling.h>
#include <browser/web_address.h>
#include <browser/web_notifications.h>
#include <browser/zoom_and_permission_store.h>
#include <secrets/secret_text.h>
#include <signin/sign_in_chain.h>
#include <signin/sign_in_lock.h>
#include <signin/sign_in_rejection.h>
#include <signin/sign_in_status.h>
#include <signin/site.h>
#include <watcher/notification_watcher.h>
#include <watcher/phone_push.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWebEngineProfile>

#include <array>
#include <chrono>
#include <stdexcept>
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
                           settings::OptionsFile::FileLocator settingsFile, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_form(m_hooks.options)
    , m_file(std::move(settingsFile))
    , m_rejectedSignIn([this] { return m_file.path().parent_path() / "orvika-rejected-sign-in"; })
    , m_profile(profile)
    , m_autostart(QCoreApplication::applicationFilePath(), desktopEntryId())
{
    // Whether the start sends the pane to a page, which the parts made after it wait for.
    connect(
        m_hooks.pane, &browser::BrowserPane::navigating, this, [this] { m_firstPageOpened = true; },
        Qt::SingleShotConnection);
    buildSignIn(homeUrl);
    buildBrowserHabits(profile);
    buildWatcher(profile);
    buildNotices();
    buildDownloads();
}

ProgramParts::~ProgramParts() = default;

void ProgramParts::buildSignIn(const QUrl& homeUrl)
{
    m_site = std::make_shared<signin::Site>(homeUrl);
    // The one site rule: the same origins that may receive the credentials decide who may
    // ask for permissions, show notifications, and be signed in to in the background.
    m_isSitePage = signin::Site::rule(m_site);

    signin::SignInSetup setup;
    setup.pane = m_hooks.pane;
    setup.site = m_site;
    setup.credentials = &m_credentials;
    setup.siteAddressText = [this] { return m_form.siteAddressText(); };
    setup.isAutomatic = [this] { return automaticSignIn(); };
    setup.submitHold = [this] { return m_lock ? m_lock->reason() : QString(); };
    setup.passwordUnread = [this] { return m_storedPasswordUnread; };
    m_chain = new signin::SignInChain(std::move(setup), this);
    m_status = new signin::SignInStatus(m_chain, m_site, this);
    if (m_hooks.showStatus)
        connect(m_status, &signin::SignInStatus::changed, this, m_hooks.showStatus);
    m_hooks.pane->setSiteRule(m_isSitePage);
    connect(m_hooks.pane, &browser::BrowserPane::credentialPostHeldBack, m_status,
            [this](const QUrl& to) { m_status->setNotice(signin::SignInStatus::postHeldBackText(to), true); });
    connect(m_hooks.pane, &browser::BrowserPane::openedInDesktopBrowser, m_status,
            [this](const QUrl& to) { m_status->setNotice(signin::SignInStatus::openedOutsideText(to), false, to); });
    // The site's notification page keeps its links in the pane however it was reached (the
    // chain, which also rewrites them, a link, Back or Forward, a reload, the URL field) and
    // whenever they were added; every other page opens separate windows as before.
    m_hooks.pane->setKeepsNewWindows(
        [site = m_site](const QUrl& shown) { return site->contains(shown) && site->isNotificationPage(shown); });
}

void ProgramParts::buildBrowserHabits(QWebEngineProfile* profile)
{
    m_fileNotes = new browser::ProfileFileNotes(this);
    m_store = browser::ZoomAndPermissionStore::forProfile(*profile, this, m_fileNotes);
    m_notifications = new DesktopNotifications(this);
    m_hooks.pane->setResendQuestion(&askFormResend);
    browser::askForRussianPages(profile);
    new browser::BrowserHabits(m_hooks.pane, {m_hooks.paneArea, m_hooks.paneAddress}, m_isSitePage, m_store,
                               &askPermission);
    if (m_hooks.paneAddress) {
        // The header's line opens what is typed into it in the pane, as a browser's address bar
        // does; the URL field, which "Сайт" opens, keeps the site's address.
        m_hooks.paneAddress->setTypable(true);
        connect(m_hooks.paneAddress, &browser::AddressField::addressTyped, this, &ProgramParts::openTypedAddress);
    }
    new browser::WebNotifications(
        profile, m_isSitePage,
        [this](const QString& title, const QString& text, std::function<void()> onClick) {
            m_alerts->announceSiteNotice(title, text, std::move(onClick));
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
    // A sign-in the site turned down is kept across restarts, until the lock is lifted.
    connect(m_lock, &signin::SignInLock::rejected, this,
            [this] { m_rejectedSignIn.remember(m_credentials.cur_login, m_credentials.cur_passwd); });
    connect(m_lock, &signin::SignInLock::lockedChanged, this, [this](bool locked) {
        if (!locked)
            m_rejectedSignIn.forget();
    });
    connect(m_chain->rejection(), &signin::SignInRejection::signInRejected, m_lock,
            [this] { m_lock->reject(m_credentials.cur_login, m_credentials.cur_passwd); });

    const bool keepsFiles = !profile->isOffTheRecord() && !profile->persistentStoragePath().isEmpty();
    const QDir storage(profile->persistentStoragePath());
    m_alerts = new NewItemAlerts(notify, keepsFiles ? storage.filePath(QuietHours::kFileName.toString()) : QString(),
                                 m_fileNotes, this);
    if (m_hooks.options.sound)
        connect(m_hooks.options.sound, &SoundChoiceField::playRequested, m_alerts->sound(), &NewItemSound::playOnce);

    watcher::WatcherSetup setup;
    setup.profile = profile;
    setup.pane = m_hooks.pane;
    setup.site = m_site;
    setup.announce = [this](const watcher::Announcement& announcement) { m_alerts->announce(announcement); };
    setup.roundAnnounced = [this](qsizetype announced) { m_alerts->roundEnded(announced); };
    setup.openInPane = [this](const QUrl& address) {
        m_hooks.bringForward(true);
        runReportingErrors(m_hooks.window, [this, address] { m_hooks.pane->navigate(address.toString()); });
    };
    setup.chain = m_chain;
    setup.automaticSignIn = [this] { return automaticSignIn(); };
    setup.lock = m_lock;
    setup.credentials = &m_credentials;
    if (keepsFiles) {
        setup.seenFile = storage.filePath(u"orvika-seen-notifications.json"_s);
        setup.receivedFile = storage.filePath(u"orvika-received-notifications.json"_s);
        setup.signedInFile = storage.filePath(u"orvika-signed-in-origins.json"_s);
        setup.watchedListsFile = storage.filePath(u"orvika-watched-lists.json"_s);
    }
    setup.fileNotes = m_fileNotes;
    m_watcher = new watcher::NotificationWatcher(std::move(setup), this);
    // What the watcher says of its checks goes to the status line (when nothing more urgent is
    // there) and, once there is one, to the tray's tooltip.
    connect(m_watcher, &watcher::NotificationWatcher::noteChanged, this, [this](const QString& note) {
        showWatcherNote();
        if (m_tray)
            m_tray->setNote(note);
    });
    connect(m_fileNotes, &browser::ProfileFileNotes::changed, this, &ProgramParts::showWatcherNote);
    connect(m_alerts, &NewItemAlerts::noteChanged, this, &ProgramParts::showWatcherNote);
    showWatcherNote();
    m_listWatching = new ListWatching(
        m_hooks.pane, m_site, m_watcher, m_hooks.window,
        [this](const QString& text, bool failure) {
            if (m_hooks.showStatus)
                m_hooks.showStatus(text, failure);
        },
        this);
}

void ProgramParts::showWatcherNote()
{
    // A profile file that could not be read or written takes the place of the watcher's
    // notes, which are about the same lists, unless a check fails: that one is more urgent.
    const QString files = m_fileNotes->text();
    if (!files.isEmpty() && !m_watcher->noteTellsOfAFailure())
        m_status->setWatcherNote(files, true);
    else if (!m_alerts->note().isEmpty() && !m_watcher->noteTellsOfAFailure())
        m_status->setWatcherNote(m_alerts->note(), true); // the phone or the sound that fails
    else
        m_status->setWatcherNote(m_watcher->note(), m_watcher->noteTellsOfAFailure());
}

void ProgramParts::buildNotices()
{
    m_windowNotices = new NoticesMenu(m_watcher, NoticesMenu::Place::Window, {}, this);
    m_windowNotices->setSubmenu((new QuietMenu(m_alerts->quietHours(), this))->menu());
    if (m_hooks.setNoticesMenu)
        m_hooks.setNoticesMenu(m_windowNotices->menu());
    // Where the desktop has no tray, the launcher or dock shows the count.
    m_launcherCount = new LauncherCount(desktopEntryId(), this);
    const auto showUnread = [this] {
        const int unread = m_watcher->received()->unreadCount();
        if (m_tray)
            m_tray->setUnread(unread);
        m_launcherCount->setCount(unread);
        if (m_hooks.setNoticesCaption)
            m_hooks.setNoticesCaption(noticesButtonCaption(unread));
    };
    connect(m_watcher->received(), &watcher::ReceivedNotifications::changed, this, showUnread);
    showUnread();
}

void ProgramParts::buildTray()
{
    if (m_tray)
        return;
    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::clicked, this, [this] {
        m_hiddenInTray = false;
        standTrayIcon();
        m_hooks.bringForward(true);
    });
    m_trayNotices = new NoticesMenu(
        m_watcher, NoticesMenu::Place::Tray,
        [this] {
            if (m_hooks.exitProgram)
                m_hooks.exitProgram();
        },
        this);
    m_trayNotices->setSubmenu((new QuietMenu(m_alerts->quietHours(), this))->menu());
    m_tray->setMenu(m_trayNotices->menu());
    m_tray->setUnread(m_watcher->received()->unreadCount());
    // The icon and its tooltip show quiet hours while they hold.
    QuietHours* quiet = m_alerts->quietHours();
    const auto showQuiet = [this, quiet] { m_tray->setQuiet(quiet->stateText()); };
    connect(quiet, &QuietHours::quietChanged, m_tray, showQuiet);
    showQuiet();
    m_tray->setNote(m_watcher->note());
    // The icon stands in the tray while the watcher is on, while closing goes to the tray,
    // and while the window is hidden in it, which is the only way back to it then.
    connect(m_watcher, &watcher::NotificationWatcher::switchedOn, this, &ProgramParts::standTrayIcon);
    standTrayIcon();
}

void ProgramParts::standTrayIcon()
{
    if (m_tray)
        m_tray->setWanted(m_watcher->isOn() || m_session.closeToTray || m_hiddenInTray);
}

void ProgramParts::showWindowAtStart(bool minimizedAsked)
{
    if (!minimizedAsked && !m_session.startMinimized) {
        m_hooks.window->show();
        return;
    }
    if (!TrayIcon::desktopHasTray()) {
        m_hooks.window->showMinimized();
        return;
    }
    // No window shows, so nothing waits for the first page: the icon is the way to it.
    m_hiddenInTray = true;
    buildTray();
    standTrayIcon();
}

bool ProgramParts::hideInTrayOnClose()
{
    if (!m_session.closeToTray || !TrayIcon::desktopHasTray())
        return false;
    m_hiddenInTray = true;
    buildTray();
    standTrayIcon();
    m_hooks.window->hide();
    return true;
}

void ProgramParts::finishStartup()
{
    const auto later = [this] {
        if (std::exchange(m_startupFinished, true))
            return;
        browser::enableSpelling(m_profile);
        buildTray();
    };
    if (!m_firstPageOpened) {
        QTimer::singleShot(0, this, later);
        return;
    }
    connect(m_hooks.pane, &QWebEngineView::loadFinished, this, later, Qt::SingleShotConnection);
    QTimer::singleShot(kFirstPageWait, this, later);
}

void ProgramParts::buildDownloads()
{
    // The file's name comes from the site: it is cleaned as a notice's text is.
    connect(m_hooks.pane, &browser::BrowserPane::downloadProgress, this, [this](const QString& name, int percent) {
        const QString shown = noticeText(name, NoticeTextForm::Plain);
        if (m_hooks.showDownload)
            m_hooks.showDownload(percent < 0 ? u"Загрузка файла: %1"_s.arg(shown)
                                             : u"Загрузка файла: %1 %2 %"_s.arg(shown).arg(percent));
    });
    connect(m_hooks.pane, &browser::BrowserPane::downloadFinished, this, [this](const QString& path, bool saved) {
        if (m_hooks.showDownload)
            m_hooks.showDownload(QString());
        if (!saved)
            return;
        const QFileInfo file(path);
        const QUrl folder = QUrl::fromLocalFile(file.absolutePath());
        announce(u"Загружено: %1"_s.arg(file.fileName()), QDir::toNativeSeparators(file.absolutePath()),
                 [this, folder] {
                     if (!QDesktopServices::openUrl(folder))
                         showErrorBox(m_hooks.window,
                                      u"Не удалось открыть папку %1: рабочий стол не предложил для "
                                      "неё программу"_s.arg(QDir::toNativeSeparators(folder.toLocalFile())));
                 });
    });
    // A download that failed is said where its progress was, and on the desktop as one that
    // ended well would be: the user may have turned away from the window meanwhile.
    connect(m_hooks.pane, &browser::BrowserPane::downloadFailed, this,
            [this](const QString& name, const QString& reason) {
                const QString shown = noticeText(name, NoticeTextForm::Plain);
                if (m_hooks.showDownload)
                    m_hooks.showDownload(u"Файл не загружен: %1 (%2)"_s.arg(shown, reason));
                announce(u"Файл не загружен: %1"_s.arg(name), reason, {});
            });
    connect(m_hooks.pane, &browser::BrowserPane::downloadsRefused, this, [this](int count) {
        if (m_hooks.showDownload)
            m_hooks.showDownload(u"Отменены без вопроса: ещё %1 %2 страницы"_s.arg(count).arg(
                browser::russianPlural(count, u"загрузка", u"загрузки", u"загрузок")));
    });
}

void ProgramParts::loadOptions()
{
    // What the window shows stands for every value the file lacks or does not reach; its
    // place changes only where the file gives one.
    settings::Options defaults = m_form.read();
    defaults.window = {};
    const settings::OptionsFile::Loaded loaded = m_file.load(defaults);
    // What the fields show once loading ends, also when an error ended it early, is what
    // closing the window compares with.
    const auto remember = qScopeGuard([this] { m_loadedOrSaved = m_form.read(); });

    // The watcher's options have always come after the start of the sign-in: a start that
    // fails (an address that is no web page) leaves them as they were.
    settings::Options beforeWatcher = loaded.options;
    beforeWatcher.watch = defaults.watch;
    beforeWatcher.watchMinutes = defaults.watchMinutes;
    m_form.show(beforeWatcher);
    // What takes effect is what the fields show: they bring a delay to their range.
    const settings::Options shown = m_form.read();
    m_credentials.cur_login = shown.login;
    secrets::keepSecret(m_credentials.cur_passwd, shown.password);
    m_site->setSiteAddress(shown.url);
    m_hooks.pane->setForeignSitesInProgram(shown.foreignSitesInProgram);
    for (std::size_t step = 0; step < shown.delays.size(); ++step)
        applyStepDelay(int(step), shown.delays[step].milliseconds);
    setStoredPasswordUnread(loaded.options.storedPasswordUnread);
    setStoredPhoneUnread(loaded.options.alerts.storedPhoneUnread);
    if (!m_storedPasswordUnread && m_rejectedSignIn.matches(m_credentials.cur_login, m_credentials.cur_passwd))
        m_lock->holdFromLastRun(m_credentials.cur_login, m_credentials.cur_passwd);
    // Without its password the sign-in would send an empty one and be turned down; it starts
    // once the password can be read.
    if (shown.automatic && !m_storedPasswordUnread)
        m_hooks.pressOpenSite();
    m_form.showWatcher(loaded.options);

    if (!loaded.error.isEmpty())
        throw std::runtime_error(loaded.error.toStdString());
}

void ProgramParts::saveOptions()
{
    settings::Options shown = m_form.read();
    shown.storedPasswordUnread = m_storedPasswordUnread;
    shown.alerts.storedPhoneUnread = m_storedPhoneUnread;
    if (const QString problem = watcher::PhonePush::addressProblem(shown.alerts.phone); !problem.isEmpty())
        throw std::runtime_error(u"%1. Ничего не записано."_s.arg(problem).toStdString());
    // The file is replaced whole or not at all, so the program follows the saved values only
    // once they are all stored.
    const settings::Options stored = m_file.save(shown);
    m_credentials.cur_login = stored.login;
    secrets::keepSecret(m_credentials.cur_passwd, stored.password);
    for (std::size_t step = 0; step < shown.delays.size(); ++step)
        applyStepDelay(int(step), shown.delays[step].milliseconds);
    setStoredPasswordUnread(stored.storedPasswordUnread);
    setStoredPhoneUnread(stored.alerts.storedPhoneUnread);
    // The address as stored, as the next start reads it.
    m_site->setSiteAddress(stored.url);
    m_hooks.pane->setForeignSitesInProgram(shown.foreignSitesInProgram);
    m_loadedOrSaved = shown;
    applyWatchOptions();
    m_autostart.setOn(shown.session.autostart);
    // The save that closing the window asks for confirms nothing: the window goes.
    if (m_confirmSaves)
        m_hooks.confirmSaved();
}

bool ProgramParts::automaticSignIn() const
{
    return m_form.automaticSignIn() && !m_storedPasswordUnread;
}

void ProgramParts::setStoredPasswordUnread(bool unread)
{
    m_storedPasswordUnread = unread;
    m_form.showStoredPasswordUnread(unread);
    m_status->setHeldBack(unread ? settings::OptionsFile::kPasswordUnreadText.toString() : QString());
    keepRetryingStoredSecrets(unread);
}

void ProgramParts::setStoredPhoneUnread(bool unread)
{
    m_storedPhoneUnread = unread;
    m_form.showStoredPhoneUnread(unread);
    keepRetryingStoredSecrets(unread);
}

void ProgramParts::keepRetryingStoredSecrets(bool askToUnlock)
{
    if (!m_storedPasswordUnread && !m_storedPhoneUnread) {
        if (m_secretsRetry)
            m_secretsRetry->stop();
        m_keyringUnlock.withdraw();
        return;
    }
    // The keyring may be unlocked or started at any time, and no desktop tells every program
    // so: what did not open is tried again now and then until it opens.
    if (!m_secretsRetry) {
        m_secretsRetry = new QTimer(this);
        m_secretsRetry->setInterval(kSecretsRetryInterval);
        connect(m_secretsRetry, &QTimer::timeout, this, &ProgramParts::retryStoredSecrets);
    }
    m_secretsRetry->start();
    if (askToUnlock)
        askToUnlockKeyring();
}

void ProgramParts::askToUnlockKeyring()
{
    // The prompt is the keyring's own window and the program goes on meanwhile; once it
    // closes, the secrets are tried at once rather than at the next retry.
    m_keyringUnlock.ask(
        [this] { QMetaObject::invokeMethod(this, &ProgramParts::retryStoredSecrets, Qt::QueuedConnection); });
}

void ProgramParts::retryStoredSecrets()
{
    // The phone first: the sign-in that an opened password starts may bring news at once.
    if (m_storedPhoneUnread)
        retryStoredPhone();
    if (m_storedPasswordUnread)
        retryStoredPassword();
}

void ProgramParts::retryStoredPhone()
{
    const std::optional<QString> address = m_file.loadPhone();
    if (!address)
        return;
    setStoredPhoneUnread(false);
    // Unless the user has begun to type another address; what closing the window compares
    // with follows, so the read address is no change.
    if (m_form.alerts().phone.isEmpty())
        m_form.showPhone(*address);
    if (m_loadedOrSaved)
        m_loadedOrSaved->setPhone(*address);
    m_alerts->setPhoneAddress(*address);
}

void ProgramParts::retryStoredPassword()
{
    std::optional<QString> password = m_file.loadPassword();
    if (!password)
        return;
    setStoredPasswordUnread(false);
    secrets::keepSecret(m_credentials.cur_passwd, *password);
    // The field shows the password as loaded, unless the user has begun to type a new one;
    // what closing the window compares with follows, so the read password is no change.
    if (m_form.read().password.isEmpty())
        m_form.showPassword(*password);
    if (m_loadedOrSaved)
        m_loadedOrSaved->setPassword(*password);
    secrets::wipe(*password);
    if (m_form.automaticSignIn())
        m_hooks.pressOpenSite();
}

// The one place where the step timers take their delays, from a load or a save; the delay
// fields come in the steps' order.
void ProgramParts::applyStepDelay(int field, int milliseconds)
{
    using Step = signin::SignInChain::Step;
    static constexpr std::array steps{Step::EntryLink, Step::Fill, Step::Submit};
    m_chain->setStepDelay(steps.at(std::size_t(field)), milliseconds);
}

void ProgramParts::applyWatchOptions()
{
    const bool on = m_form.watchOn();
    const settings::AlertOptions alerts = m_form.alerts();
    m_alerts->apply(alerts);
    m_watcher->setWordsForEveryList(watcher::WordFilter(alerts.lookFor, alerts.skip));
    m_watcher->configure(on, std::chrono::minutes(m_form.watchMinutes()));
    // The first time is the start-up's: nothing was saved then.
    if (m_optionsApplied)
        m_lock->credentialsSaved(m_credentials.cur_login, m_credentials.cur_passwd);
    m_optionsApplied = true;
    applySessionOptions();
}

void ProgramParts::applySessionOptions()
{
    // As loaded or saved, like the watcher's: a box ticked and not saved changes nothing yet.
    m_session = m_form.read().session;
    standTrayIcon();
}

bool ProgramParts::mayClose()
{
    if (!settings::optionsChangedSince(m_loadedOrSaved, m_form.read()))
        return true;
    switch (askToSaveOptions(m_hooks.window)) {
    case CloseAnswer::Save:
        return saveBeforeClosing();
    case CloseAnswer::DontSave:
        return true;
    case CloseAnswer::Cancel:
        break;
    }
    return false;
}

bool ProgramParts::saveBeforeClosing()
{
    const QScopedValueRollback quietly(m_confirmSaves, false);
    bool saved = false;
    runReportingErrors(m_hooks.window, [this, &saved] {
        saveOptions();
        saved = true;
    });
    return saved;
}

void ProgramParts::enterPane()
{
    if (holdsAutomaticSubmit())
        return;
    m_chain->steps()->submitOnEntering();
}

void ProgramParts::openTypedAddress(const QString& text)
{
    runReportingErrors(m_hooks.window, [this, &text] {
        const std::optional<QUrl> url = browser::webAddressFromText(text, m_site->homeUrl());
        if (!url)
            throw std::runtime_error(browser::notAWebAddressMessage(text).toStdString());
        m_hooks.pane->navigate(*url);
        m_hooks.pane->setFocus(Qt::OtherFocusReason);
    });
}

void ProgramParts::showSitePermissions()
{
    SitePermissionsDialog dialog(m_store, m_hooks.window);
    dialog.exec();
}

void ProgramParts::signInAskedByUser()
{
    m_lock->lift();
    if (m_storedPasswordUnread)
        askToUnlockKeyring();
}

bool ProgramParts::holdsAutomaticSubmit() const
{
    return m_lock->isLocked();
}

} // namespace orvika::app
