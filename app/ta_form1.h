#pragma once

#include <app/window/minimize_rule.h>

#include <QMargins>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWebEngineProfile;

namespace orvika::browser {
class AddressField;
class BrowserPane;
} // namespace orvika::browser

namespace orvika::signin {
class StepTimer;
} // namespace orvika::signin

namespace orvika::app {
class DownloadsButton;
class ElidedLabel;
class ProgramParts;
class QuietScheduleField;
class SoundChoiceField;
class WatchedListsTable;
class WindowPlacement;
} // namespace orvika::app

// The main window. It owns every control and timer for the life of the process and hands
// each event to the handler named after the control and the event, which forwards it to
// the program's parts (ProgramParts): the work behind the handlers needs no window.
class TaForm1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaForm1)

public:
    // Where the settings file is, asked afresh for every value; by default the file beside
    // the executable.
    using SettingsFileLocator = std::function<std::filesystem::path()>;

    TaForm1(const QUrl& homeUrl, QWebEngineProfile* profile, SettingsFileLocator settingsFile = {},
            QWidget* parent = nullptr);
    ~TaForm1() override;

    const QUrl& homeUrl() const { return m_homeUrl; }
    orvika::app::ProgramParts& parts() const { return *m_parts; }

    // Restores, raises and activates the window; with `browserTab`, puts the pane's tab in
    // front. Only for a user's own click (on a desktop notification, on the tray icon).
    void bringForward(bool browserTab);
    // What "Выход" in the tray menu runs: the window closes the way the user closes it,
    // question included, and then the program ends, also when the window was hidden to the
    // tray. False when the user kept the window.
    bool exitProgram();

    QTabWidget* PageControl1 = nullptr;

    // Browser tab.
    QWidget* TabSheet1 = nullptr;
    QGroupBox* grp1 = nullptr;
    QGroupBox* grp2 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* btn_patch = nullptr;
    orvika::browser::BrowserPane* wb = nullptr;
    // Beyond the laid-out controls, in the header's free space: what came in, the sign-in
    // state, and the pane's address.
    QPushButton* btn_notices = nullptr;
    orvika::app::DownloadsButton* btn_downloads = nullptr;
    orvika::app::ElidedLabel* lbl_status = nullptr;
    orvika::browser::AddressField* e_address = nullptr;

    // Options tab.
    QWidget* TabSheet2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* e_url = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* e_login = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* e_passwd = nullptr;
    QCheckBox* chbx_auto = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QGroupBox* grp8 = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* Spinedit1 = nullptr;
    QLabel* Label8 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QLabel* Label9 = nullptr;
    QSpinBox* SpinEdit3 = nullptr;
    QGroupBox* grp_watch = nullptr;
    QCheckBox* chbx_watch = nullptr;
    QLabel* Label_watch = nullptr;
    QSpinBox* SpinEdit_watch = nullptr;
    QPushButton* btn_site_permissions = nullptr;
    QGroupBox* grp_session = nullptr;
    QCheckBox* chbx_autostart = nullptr;
    QCheckBox* chbx_minimized = nullptr;
    QCheckBox* chbx_tray_close = nullptr;
    QGroupBox* grp_browser = nullptr;
    QCheckBox* chbx_foreign_sites = nullptr;
    // How the user is told of what came in: the words for every watched list, quiet hours,
    // the sound, the phone; and the watched lists themselves.
    QGroupBox* grp_words = nullptr;
    QLineEdit* e_look_for = nullptr;
    QLineEdit* e_skip = nullptr;
    QGroupBox* grp_quiet = nullptr;
    orvika::app::QuietScheduleField* fld_quiet = nullptr;
    QGroupBox* grp_sound = nullptr;
    orvika::app::SoundChoiceField* fld_sound = nullptr;
    QGroupBox* grp_phone = nullptr;
    QLineEdit* e_phone = nullptr;
    QGroupBox* grp_lists = nullptr;
    orvika::app::WatchedListsTable* tbl_lists = nullptr;

    // The sign-in chain's step timers, which the chain owns.
    orvika::signin::StepTimer* Timer_vhod = nullptr;
    orvika::signin::StepTimer* Timer_login = nullptr;
    orvika::signin::StepTimer* Timer_login2 = nullptr;
    orvika::signin::StepTimer* Timer_work1 = nullptr;
    orvika::signin::StepTimer* Timer_patch = nullptr;

    // Event handlers.
    void FormCreate();
    void FormResize();
    void FormCloseQuery(bool& CanClose);
    void my_initial();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void btn_patchClick();
    void e_urlReturnPressed();
    void btn_site_permissionsClick();
    void wbEnter();
    void Timer_vhodTimer();
    void Timer_loginTimer();
    void Timer_login2Timer();
    void Timer_work1Timer();
    void Timer_patchTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void buildBrowserTab(QWebEngineProfile* profile);
    void buildHeaderExtras();
    void placeHeaderLines();
    void showStatusLine(const QString& text, bool failure);
    void buildOptionsTab();
    void buildWatchOptions();
    void buildSitePermissionsButton();
    void buildSessionOptions();
    void buildAlertOptions();
    void buildParts(QWebEngineProfile* profile, SettingsFileLocator settingsFile);
    void setFocusOrder();
    void applyOuterSize();
    QMargins frameMargins() const;
    // Runs a handler the way an event does: an error that escapes it goes to the error box.
    void run(void (TaForm1::*handler)());

    QUrl m_homeUrl;
    orvika::app::ProgramParts* m_parts = nullptr;
    orvika::app::WindowPlacement* m_placement = nullptr;
    bool m_outerSizeSettled = false;
    bool m_closing = false;     // the close question is open
    bool m_exiting = false;     // "Выход": closing ends the program, whatever the options say
    QMargins m_resizedForFrame; // the frame the pane was last sized for
    orvika::app::minimize_rule::WindowsTakenDown m_takenDown;
};

// The one main window of the process, set before the window is built.
extern TaForm1* aForm1;
