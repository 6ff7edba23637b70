#pragma once

#include <app/desktop/autostart.h>
#include <app/window/options_form.h>

#include <browser/site_predicate.h>
#include <settings/core/keyring_unlock.h>
#include <settings/options.h>
#include <settings/options_file.h>
#include <settings/rejected_sign_in.h>
#include <signin/credentials.h>

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QMenu;
class QTimer;
class QWebEngineProfile;
class QWidget;

namespace orvika::browser {
class AddressField;
class BrowserPane;
class ProfileFileNotes;
class ZoomAndPermissionStore;
} // namespace orvika::browser

namespace orvika::signin {
class SignInChain;
class SignInLock;
class SignInStatus;
class Site;
} // namespace orvika::signin

namespace orvika::watcher {
class NotificationWatcher;
} // namespace orvika::watcher

namespace orvika::app {

class DesktopNotifications;
class LauncherCount;
class ListWatching;
class NewItemAlerts;
class NoticesMenu;
class TrayIcon;

// A second pair of eyes for every announcement the program puts on the desktop: the sample
// build prints them, so that a run without a display still tells what was announced, and
// tests click them.
using AnnouncementEcho =
    std::function<void(const QString& title, const QString& text, const std::function<void()>& onClick)>;
void setAnnouncementEcho(AnnouncementEcho echo);

// What the program's parts need from the main window: its pane, its option controls, and
// callbacks for what they ask of it. Nothing else of the window reaches them.
struct MainWindowHooks
{
    QWidget* window = nullptr; // over which questions are asked
    browser::BrowserPane* pane = nullptr;
    QWidget* paneArea = nullptr;                       // the pane's keys count wherever the focus is inside it
    browser::AddressField* paneAddress = nullptr;      // shows the pane's address; Ctrl+L goes there
    std::function<void(bool browserTab)> bringForward; // for the user's own clicks only
    std::function<void()> exitProgram;                 // the tray's "Выход": closes as the window does, then ends
    // The header's notification button: the menu it drops down, and its caption.
    std::function<void(QMenu*)> setNoticesMenu;
    std::function<void(const QString&)> setNoticesCaption;
    std::function<void(const QString& text, bool failure)> showStatus; // the sign-in state, in one line
    // How a download goes, for the window's status line; empty once it has ended.
    std::function<void(const QString& text)> showDownload;
    // The option controls, which the options form reads and fills, and what a load or save
    // asks of the window: "Сайт" pressed when automatic sign-in is loaded as on, and the
    // "Записано" box.
    OptionsFields options;
    std::function<void()> pressOpenSite;
    std::function<void()> confirmSaved;
};

// Owns and wires everything behind the main window: the site, the credentials, the sign-in
// chain, the sign-in lock and the status line's words for the sign-in, the notification
// watcher, what came in and its menus, the tray icon, the pane's store and browser habits, the
// site's and our own desktop notifications, and the options file. The site (its origins, its
// notification page, its markup) is built here, once, and handed down to every part that asks it.
class ProgramParts final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgramParts)

public:
    ProgramParts(MainWindowHooks hooks, const QUrl& homeUrl, QWebEngineProfile* profile,
                 settings::OptionsFile::FileLocator settingsFile, QObject* parent = nullptr);
    ~ProgramParts() override;

    // Loads the options into the window and lets them take effect: at start-up, once. The
    // first error in the file is thrown once what came before it has taken effect.
    void loadOptions();
    // The window is built and its first page, if the start opens one, is on its way. What
    // that page cannot show follows once it has loaded (or has taken kFirstPageWait), or at
    // once when the start opens no page: the spelling dictionaries and the tray icon with its
    // menu. The watcher makes its hidden page at its first check, which comes later still.
    void finishStartup();
    bool startupFinished() const { return m_startupFinished; }
    void saveOptions();
    // The options as the window shows them now take effect: at start-up once they are
    // loaded, then after every save.
    void applyWatchOptions();
    // Shows the window as the start asks: in the tray where there is one when the command line
    // or the options say to start minimized (the tray icon then stands at once), minimized
    // where there is none, else as it was laid out or saved.
    void showWindowAtStart(bool minimizedAsked);
    // Closing the window hides it in the tray instead, when the options say so and the
    // desktop has a tray; then the window is gone from sight, and true is answered.
    bool hideInTrayOnClose();
    // The window is about to close. With options changed since they were last loaded or
    // saved, the user says whether to save them first (without the "Записано" box) or to stay;
    // false keeps the window open, as does a save that fails (after its error box).
    bool mayClose();

    // The user entered the pane: the site's sign-in form is submitted, unless the site has
    // turned a sign-in down and the user has not asked for another since.
    void enterPane();
    // Shows, over the window, what the pane remembers of each site, to forget one by one.
    void showSitePermissions();
    // The user pressed one of the sign-in buttons: the sign-in lock gives way.
    void signInAskedByUser();
    bool holdsAutomaticSubmit() const;

    const browser::SitePredicate& isSitePage() const { return m_isSitePage; }
    signin::Credentials& credentials() { return m_credentials; }
    signin::Site& site() const { return *m_site; }
    signin::SignInChain* chain() const { return m_chain; }
    signin::SignInLock* lock() const { return m_lock; }
    signin::SignInStatus* status() const { return m_status; }
    watcher::NotificationWatcher* watcher() const { return m_watcher; }
    TrayIcon* tray() const { return m_tray; } // null until the start has finished or the window hides in it
    NoticesMenu* trayNotices() const { return m_trayNotices; }
    NoticesMenu* windowNotices() const { return m_windowNotices; }
    DesktopNotifications* notifications() const { return m_notifications; }
    NewItemAlerts* alerts() const { return m_alerts; }
    ListWatching* listWatching() const { return m_listWatching; }

private:
    void buildSignIn(const QUrl& homeUrl);
    void buildBrowserHabits(QWebEngineProfile* profile);
    void buildWatcher(QWebEngineProfile* profile);
    void buildNotices();
    void buildTray();
    void applySessionOptions();
    void standTrayIcon();
    void buildDownloads();
    void showWatcherNote();
    void applyStepDelay(int field, int milliseconds);
    // Whether the sign-in goes on by itself: ticked, and with a password that could be read.
    bool automaticSignIn() const;
    void setStoredPasswordUnread(bool unread);
    void setStoredPhoneUnread(bool unread);
    // Tries the stored secrets that did not open now and then, and asks the keyring to unlock,
    // while any of them is unread.
    void keepRetryingStoredSecrets(bool askToUnlock);
    void retryStoredSecrets();
    void retryStoredPassword();
    void retryStoredPhone();
    void askToUnlockKeyring();
    // Text typed into the header's address line, opened in the pane.
    void openTypedAddress(const QString& text);
    void announce(const QString& title, const QString& text, std::function<void()> onClick);
    bool saveBeforeClosing();

    static constexpr std::chrono::seconds kFirstPageWait{10};
    static constexpr std::chrono::seconds kSecretsRetryInterval{3};

    MainWindowHooks m_hooks;
    OptionsForm m_form;
    settings::OptionsFile m_file;
    // Beside the settings file: the credentials the site last turned down.
    settings::RejectedSignIn m_rejectedSignIn;
    QWebEngineProfile* m_profile;
    signin::Credentials m_credentials;
    std::shared_ptr<signin::Site> m_site;
    browser::SitePredicate m_isSitePage;
    signin::SignInChain* m_chain = nullptr;
    signin::SignInLock* m_lock = nullptr;
    signin::SignInStatus* m_status = nullptr;
    browser::ProfileFileNotes* m_fileNotes = nullptr;
    browser::ZoomAndPermissionStore* m_store = nullptr;
    DesktopNotifications* m_notifications = nullptr;
    watcher::NotificationWatcher* m_watcher = nullptr;
    NewItemAlerts* m_alerts = nullptr;
    ListWatching* m_listWatching = nullptr;
    TrayIcon* m_tray = nullptr;
    NoticesMenu* m_trayNotices = nullptr;
    NoticesMenu* m_windowNotices = nullptr;
    LauncherCount* m_launcherCount = nullptr;
    Autostart m_autostart;
    settings::SessionOptions m_session; // as last loaded or saved
    bool m_hiddenInTray = false;
    bool m_optionsApplied = false;
    // The file's password is in the protected form but did not open; it is tried again by
    // m_secretsRetry until it does, and a save without a new password keeps it.
    bool m_storedPasswordUnread = false;
    bool m_storedPhoneUnread = false; // the same for the phone's address
    QTimer* m_secretsRetry = nullptr;
    // The keyring's own unlock prompt, put up when the password or the phone's address does not
    // open at a load or a save, and again when the user asks for a sign-in.
    settings::KeyringUnlock m_keyringUnlock;
    std::optional<settings::OptionsSnapshot> m_loadedOrSaved; // as the fields showed it then
    bool m_confirmSaves = true;
    bool m_firstPageOpened = false;
    bool m_startupFinished = false;
};

} // namespace orvika::app
