/*
 * Builds the main window, with a browser tab and an options tab, and passes its events on to
 * ProgramParts, which does the work behind them. The constructor makes the widgets first, because
 * buildParts hands pointers to them over in MainWindowHooks; the options are loaded, the window is
 * fitted to the screen and the start is finished after that. Button handlers go through run, which
 * reports their errors, and end in the sign-in chain or in ProgramParts. closeEvent decides
 * between hiding in the tray, staying open and closing, with m_exiting and m_closing as its state.
 */
#include "ta_form1.h"

#include "program_parts.h"
#include "watched_lists_table.h"
#include <app/window/delay_field.h>
#include <app/window/downloads_button.h>
#include <app/window/elided_label.h>
#include <app/window/enter_presses_button.h>
#include <app/window/error_box.h>
#include <app/window/minimize_rule.h>
#include <app/window/quiet_schedule_field.h>
#include <app/window/sound_choice_field.h>
#include <app/window/window_font.h>
#include <app/window/window_placement.h>
#include <app/window/window_rules.h>

#include <browser/address_field.h>
#include <browser/browser_pane.h>
#include <signin/link_retargeting.h>
#include <signin/sign_in_chain.h>
#include <signin/sign_in_sequence.h>
#include <watcher/notification_watcher.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>

using namespace Qt::StringLiterals;
using orvika::browser::BrowserPane;
using orvika::signin::SignInChain;

// Points to the window constructed last. It turns null when that window is destroyed, even if an
// older one is still there.
TaForm1* aForm1 = nullptr;

namespace {

const QColor kMaroon(128, 0, 0);

// Hands back the same pointer with its concrete type, so that making, naming and placing a widget
// fit in one expression. The geometry counts from the widget's parent, which also owns it.
template <typename Widget>
Widget* placed(Widget* widget, const QString& name, const QRect& geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    return placed(new QPushButton(text, parent), name, geometry);
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    return placed(new QLabel(text, parent), name, geometry);
}

QLineEdit* edit(QWidget* parent, const QString& name, const QRect& geometry)
{
    return placed(new QLineEdit(parent), name, geometry);
}

QSpinBox* delayField(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* field = placed(new orvika::app::DelayField(parent), name, geometry);
    // The range goes before the value: a plain QSpinBox holds 0 to 99 and would cut 300 down to
    // 99. Later values are held to this range too, so setValue(50) gives 100.
    field->setRange(100, 100000);
    field->setSingleStep(1);
    field->setValue(300);
    return field;
}

void paintMaroon(QWidget* widget, QPalette::ColorRole role)
{
    // Changes one role in a copy of the palette and leaves the other colours alone. The role must
    // be the one the widget draws its text with: ButtonText for a push button, WindowText for a
    // check box.
    QPalette palette = widget->palette();
    palette.setColor(role, kMaroon);
    widget->setPalette(palette);
}

} // namespace

// The order of the steps below matters: widgets, then the parts that use them, then the loaded
// options, then what depends on the options.
TaForm1::TaForm1(const QUrl& homeUrl, QWebEngineProfile* profile, SettingsFileLocator settingsFile, QWidget* parent)
    : QWidget(parent)
    , m_homeUrl(homeUrl)
{
    aForm1 = this;
    setObjectName(u"aForm1"_s);
    setWindowTitle(u"orvika"_s);
    setFont(orvika::app::windowFont());

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);

    // The option builders that follow buildOptionsTab put their groups on TabSheet2, which it
    // makes, so they can't come before it.
    buildBrowserTab(profile);
    buildOptionsTab();
    buildWatchOptions();
    buildSitePermissionsButton();
    buildSessionOptions();
    buildAlertOptions();
    // Made before buildParts, which passes it on as the options' frame.
    m_placement = new orvika::app::WindowPlacement(this);
    // The hooks copy the widget pointers as they are now. A control made after this call would not
    // reach ProgramParts.
    buildParts(profile, std::move(settingsFile));
    // Needs tbl_lists, the last widget in the order, which buildParts makes.
    setFocusOrder();
    orvika::app::EnterPressesButton::installOn(this);
    // Chosen before the options load, because a load with automatic sign-in on may bring the
    // browser tab forward through pressOpenSite. Chosen later, this would cover that tab again.
    PageControl1->setCurrentWidget(TabSheet2);

    // The laid-out place and size come first, as the starting point for what the load may change.
    // FormResize is called by hand because a hidden widget gets its resize event when it is first
    // shown, and the load may open a page in the pane before that.
    move(orvika::app::kLaidOutPosition);
    applyOuterSize();
    FormResize();

    // Goes through run, so that an error in the options file is reported and the window still
    // opens with what was loaded before it.
    run(&TaForm1::FormCreate);
    // However loading ended, a position from a monitor that is gone gives way.
    move(orvika::app::reachablePosition(pos(), frameGeometry().width(), orvika::app::availableScreenAreas()));
    m_placement->fitIntoScreen();
    m_placement->applyOpeningState();
    // Stands outside the load, so that the options shown in the window take effect even when the
    // load ended in an error.
    m_parts->applyWatchOptions();
    m_parts->finishStartup();
}

TaForm1::~TaForm1()
{
    // With windows A and then B made, aForm1 points to B, and destroying A must not clear it.
    if (aForm1 == this)
        aForm1 = nullptr;
}

void TaForm1::buildBrowserTab(QWebEngineProfile* profile)
{
    // Made without a parent, since addTab puts it under the tab widget, which then owns it.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(u"TabSheet1"_s);
    PageControl1->addTab(TabSheet1, u"Браузер"_s);

    grp1 = new QGroupBox(TabSheet1);
    grp1->setObjectName(u"grp1"_s);
    grp1->setFixedHeight(orvika::app::kHeaderHeight);
    auto* tabLayout = new QVBoxLayout(TabSheet1);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(grp1);
    // The stretch holds the header at the top of the tab. The pane is in no layout: it lies over
    // this free space, and FormResize sets its size.
    tabLayout->addStretch();

    // Made first, so that Tab reaches the header's additions before the laid-out buttons and
    // the laid-out order from "Сайт" to the pane stays as it is.
    buildHeaderExtras();
    grp2 = placed(new QGroupBox(u"Login"_s, grp1), u"grp2"_s, {8, 8, 345, 65});
    BitBtn2 = button(grp2, u"BitBtn2"_s, u"Сайт"_s, {8, 16, 80, 33});
    BitBtn4 = button(grp2, u"BitBtn4"_s, u"Вход"_s, {88, 16, 78, 33});
    BitBtn3 = button(grp2, u"BitBtn3"_s, u"Логин/Пароль"_s, {166, 16, 89, 33});
    BitBtn5 = button(grp2, u"BitBtn5"_s, u"Войти"_s, {255, 16, 75, 33});
    btn_patch = button(grp1, u"btn_patch"_s, u"патчим ссылки"_s, {448, 32, 171, 25});

    QFont bold = BitBtn2->font();
    bold.setBold(true);
    BitBtn2->setFont(bold);
    paintMaroon(BitBtn2, QPalette::ButtonText);
    // These wait for the chain's stepEnabled signal, connected in buildParts. "Сайт" stays
    // enabled, as the sign-in begins with it.
    for (QPushButton* later : {BitBtn4, BitBtn3, BitBtn5})
        later->setEnabled(false);

    wb = placed(new BrowserPane(profile, TabSheet1), u"wb"_s,
                {orvika::app::kPanePosition, orvika::app::kPaneLaidOutSize});

    // Qt calls slots in the order they were connected. The step behind a sign-in button therefore
    // runs before signInAskedByUser, which buildParts connects to the same click later.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { run(&TaForm1::BitBtn2Click); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { run(&TaForm1::BitBtn4Click); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { run(&TaForm1::BitBtn3Click); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { run(&TaForm1::BitBtn5Click); });
    connect(btn_patch, &QPushButton::clicked, this, [this] { run(&TaForm1::btn_patchClick); });
    connect(wb, &BrowserPane::entered, this, [this] { run(&TaForm1::wbEnter); });
    // Comes after the pane, whose downloads it is given.
    btn_downloads = placed(new orvika::app::DownloadsButton(wb->downloads(), grp1), u"btn_downloads"_s,
                           orvika::app::kDownloadsButtonGeometry);
}

void TaForm1::buildHeaderExtras()
{
    // Has no menu yet: ProgramParts supplies the menu and later captions through the
    // setNoticesMenu and setNoticesCaption hooks.
    btn_notices = button(grp1, u"btn_notices"_s, u"Уведомления"_s, orvika::app::kNoticesButtonGeometry);
    // F10, the key that opens a window's menu, drops the button's menu down from anywhere on
    // the tab, the page included.
    auto* noticesKey = new QShortcut(QKeySequence(Qt::Key_F10), TabSheet1, btn_notices, &QPushButton::showMenu,
                                     Qt::WidgetWithChildrenShortcut);
    noticesKey->setObjectName(u"noticesKey"_s);
    lbl_status = placed(new orvika::app::ElidedLabel(grp1), u"lbl_status"_s, orvika::app::kStatusLineGeometry);
    e_address = placed(new orvika::browser::AddressField(grp1), u"e_address"_s, orvika::app::kAddressLineGeometry);
    // The lines take the header's width, whatever the window's: the header tells when it changes.
    grp1->installEventFilter(this);
    // The event filter sees later resizes; this call sets the widths for the size the header has
    // now.
    placeHeaderLines();
}

void TaForm1::placeHeaderLines()
{
    // A header narrower than its two margins gives 0 instead of a negative width. The lines keep
    // their own position and height.
    const int width = std::max(0, grp1->width() - orvika::app::kHeaderLinesLeft - orvika::app::kHeaderLinesRightMargin);
    for (QWidget* line : {static_cast<QWidget*>(lbl_status), static_cast<QWidget*>(e_address)})
        line->resize(width, line->height());
}

bool TaForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grp1 && event->type() == QEvent::Resize)
        placeHeaderLines();
    // The event is passed on, not swallowed, so the header still handles its own resize. Its
    // width() is already the new one when the filter sees the event.
    return QWidget::eventFilter(watched, event);
}

void TaForm1::buildOptionsTab()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(u"TabSheet2"_s);
    PageControl1->addTab(TabSheet2, u"Опции"_s);

    Label3 = label(TabSheet2, u"Label3"_s, u"url"_s, {32, 16, 12, 13});
    e_url = edit(TabSheet2, u"e_url"_s, {96, 8, 121, 21});
    // Shows the home address until the load fills the field.
    e_url->setText(m_homeUrl.toString());
    Label1 = label(TabSheet2, u"Label1"_s, u"логин"_s, {32, 48, 29, 13});
    e_login = edit(TabSheet2, u"e_login"_s, {96, 40, 121, 21});
    Label2 = label(TabSheet2, u"Label2"_s, u"пароль"_s, {32, 80, 36, 13});
    e_passwd = edit(TabSheet2, u"e_passwd"_s, {96, 72, 121, 21});
    e_passwd->setEchoMode(QLineEdit::Password);
    chbx_auto = placed(new QCheckBox(u"автоматический вход"_s, TabSheet2), u"chbx_auto"_s, {72, 104, 153, 17});
    paintMaroon(chbx_auto, QPalette::WindowText);
    BitBtn1 = button(TabSheet2, u"BitBtn1"_s, u"Сохранить"_s, {128, 136, 75, 25});

    grp8 = placed(new QGroupBox(u"Задержка таймера (ms)"_s, TabSheet2), u"grp8"_s, {264, 8, 249, 145});
    Label4 = label(grp8, u"Label4"_s, u"Вход "_s, {62, 32, 28, 13});
    Spinedit1 = delayField(grp8, u"Spinedit1"_s, {144, 24, 81, 22});
    Label8 = label(grp8, u"Label8"_s, u"Логин шаг 1"_s, {55, 64, 61, 13});
    SpinEdit2 = delayField(grp8, u"SpinEdit2"_s, {144, 56, 81, 22});
    Label9 = label(grp8, u"Label9"_s, u"Логин шаг 2"_s, {55, 96, 61, 13});
    SpinEdit3 = delayField(grp8, u"SpinEdit3"_s, {144, 88, 81, 22});

    connect(BitBtn1, &QPushButton::clicked, this, [this] { run(&TaForm1::BitBtn1Click); });
    connect(e_url, &QLineEdit::returnPressed, this, [this] { run(&TaForm1::e_urlReturnPressed); });
}

void TaForm1::buildWatchOptions()
{
    grp_watch = placed(new QGroupBox(u"Уведомления"_s, TabSheet2), u"grp_watch"_s, {528, 8, 249, 81});
    chbx_watch = placed(new QCheckBox(u"следить за уведомлениями"_s, grp_watch), u"chbx_watch"_s, {16, 24, 200, 17});
    Label_watch = label(grp_watch, u"Label_watch"_s, u"проверять каждые, мин"_s, {16, 52, 140, 13});
    SpinEdit_watch = placed(new QSpinBox(grp_watch), u"SpinEdit_watch"_s, {160, 48, 61, 22});
    // Whole minutes, from one minute to an hour; 5 stands until the options are loaded.
    SpinEdit_watch->setRange(1, 60);
    SpinEdit_watch->setValue(5);
}

void TaForm1::buildSitePermissionsButton()
{
    // Under the group "Уведомления", as wide as the group.
    btn_site_permissions = button(TabSheet2, u"btn_site_permissions"_s, u"Разрешения сайта…"_s, {528, 96, 249, 25});
    connect(btn_site_permissions, &QPushButton::clicked, this, [this] { run(&TaForm1::btn_site_permissionsClick); });
}

// Placed by fixed coordinates in the right column: "Сеанс" runs from 132 to 229 and "Браузер" from
// 236 to 285. A further check box in "Сеанс" needs a taller group, and then the groups below it
// have to move down.
void TaForm1::buildSessionOptions()
{
    // Under the site permissions button, in the tab's free space, as wide as the group above.
    grp_session = placed(new QGroupBox(u"Сеанс"_s, TabSheet2), u"grp_session"_s, {528, 132, 249, 97});
    chbx_autostart = placed(new QCheckBox(u"запускать при входе в систему"_s, grp_session), u"chbx_autostart"_s,
                            {16, 24, 225, 17});
    chbx_minimized = placed(new QCheckBox(u"запускать свёрнутым"_s, grp_session), u"chbx_minimized"_s,
                            {16, 48, 225, 17});
    chbx_tray_close = placed(new QCheckBox(u"закрывать в трей"_s, grp_session), u"chbx_tray_close"_s,
                             {16, 72, 225, 17});
    grp_browser = placed(new QGroupBox(u"Браузер"_s, TabSheet2), u"grp_browser"_s, {528, 236, 249, 49});
    chbx_foreign_sites = placed(new QCheckBox(u"открывать другие сайты в программе"_s, grp_browser),
                                u"chbx_foreign_sites"_s, {16, 24, 225, 17});
}

// In the left column the words end at 253, the phone group runs from 264 to 321 and the sound
// group from 332 to 437, with 11 pixels between them. The lists start at 448 and span both
// columns, up to the right edge at 777. Making a group taller means moving those under it.
void TaForm1::buildAlertOptions()
{
    // Below the laid-out fields and the groups beside them, in the tab's free space.
    grp_words = placed(new QGroupBox(u"Слова для всех списков"_s, TabSheet2), u"grp_words"_s, {8, 172, 505, 81});
    label(grp_words, u"Label_look_for"_s, u"искать"_s, {16, 26, 80, 13});
    e_look_for = edit(grp_words, u"e_look_for"_s, {104, 22, 385, 21});
    e_look_for->setPlaceholderText(u"через запятую: логотип, баннер"_s);
    label(grp_words, u"Label_skip"_s, u"пропускать"_s, {16, 54, 80, 13});
    e_skip = edit(grp_words, u"e_skip"_s, {104, 50, 385, 21});
    e_skip->setPlaceholderText(u"через запятую: срочно, бесплатно"_s);

    grp_phone = placed(new QGroupBox(u"На телефон (ntfy)"_s, TabSheet2), u"grp_phone"_s, {8, 264, 505, 57});
    label(grp_phone, u"Label_phone"_s, u"адрес темы"_s, {16, 26, 80, 13});
    e_phone = edit(grp_phone, u"e_phone"_s, {104, 22, 385, 21});

    grp_quiet = placed(new QGroupBox(u"Не беспокоить"_s, TabSheet2), u"grp_quiet"_s, {528, 296, 249, 81});
    fld_quiet = placed(new orvika::app::QuietScheduleField(grp_quiet), u"fld_quiet"_s, {16, 20, 225, 50});

    grp_sound = placed(new QGroupBox(u"Звук"_s, TabSheet2), u"grp_sound"_s, {8, 332, 505, 105});
    fld_sound = placed(new orvika::app::SoundChoiceField(grp_sound), u"fld_sound"_s, {8, 20, 249, 80});

    // Stays empty until buildParts, because its table shows the lists of the watcher, which
    // ProgramParts makes.
    grp_lists = placed(new QGroupBox(u"Списки под наблюдением"_s, TabSheet2), u"grp_lists"_s, {8, 448, 769, 265});
}

void TaForm1::showStatusLine(const QString& text, bool failure)
{
    // A failure in maroon, like the window's other marked texts; anything else in the
    // header's own text colour.
    QPalette palette = lbl_status->palette();
    // The normal colour is read from the header, as the label's own palette still holds maroon
    // after a failure.
    palette.setColor(QPalette::WindowText, failure ? kMaroon : grp1->palette().color(QPalette::WindowText));
    lbl_status->setPalette(palette);
    lbl_status->setFullText(text);
}

void TaForm1::buildParts(QWebEngineProfile* profile, SettingsFileLocator settingsFile)
{
    orvika::app::MainWindowHooks hooks;
    hooks.window = this;
    hooks.pane = wb;
    hooks.paneArea = TabSheet1;
    hooks.paneAddress = e_address;
    hooks.bringForward = [this](bool browserTab) { bringForward(browserTab); };
    hooks.exitProgram = [this] { exitProgram(); };
    hooks.setNoticesMenu = [this](QMenu* menu) { btn_notices->setMenu(menu); };
    hooks.setNoticesCaption = [this](const QString& caption) { btn_notices->setText(caption); };
    hooks.showStatus = [this](const QString& text, bool failure) { showStatusLine(text, failure); };
    // A download borrows the status line while nothing else is on it, and leaves it empty.
    hooks.showDownload = [this, shown = QString()](const QString& text) mutable {
        // "shown" is the last download text put on the line. With an empty line, "50%" is written
        // and remembered; "60%" then finds its own text there and replaces it. If a sign-in
        // message has taken the line since, "70%" is dropped, and so is the empty text at the end,
        // which leaves the message standing.
        if (lbl_status->fullText() != shown && !lbl_status->fullText().isEmpty())
            return;
        shown = text;
        showStatusLine(text, false);
    };

    orvika::app::OptionsFields& options = hooks.options;
    options.window = this;
    options.frame = m_placement;
    options.url = e_url;
    options.login = e_login;
    options.password = e_passwd;
    options.automatic = chbx_auto;
    // Taken by position: first the delay labelled "Вход", then login step 1, then login step 2.
    options.delays = {Spinedit1, SpinEdit2, SpinEdit3};
    options.watch = chbx_watch;
    options.watchMinutes = SpinEdit_watch;
    options.autostart = chbx_autostart;
    options.startMinimized = chbx_minimized;
    options.closeToTray = chbx_tray_close;
    options.foreignSitesInProgram = chbx_foreign_sites;
    options.lookFor = e_look_for;
    options.skip = e_skip;
    options.sound = fld_sound;
    options.quiet = fld_quiet;
    options.phone = e_phone;
    hooks.pressOpenSite = [this] {
        // Calls the handler and does not click the button, so signInAskedByUser is not called: a
        // start by the program is no request by the user, and the sign-in lock keeps its say.
        BitBtn2Click();
        // The sign-in the program starts by itself shows itself: the pane's tab comes forward.
        PageControl1->setCurrentWidget(TabSheet1);
    };
    hooks.confirmSaved = [this] { orvika::app::showMessageBox(this, u"Записано"_s); };

    // The hooks are moved away here, so neither they nor the reference "options" into them may be
    // used below this line. The window becomes the parent of the parts and deletes them with its
    // other children.
    m_parts = new orvika::app::ProgramParts(std::move(hooks), m_homeUrl, profile, std::move(settingsFile), this);
    tbl_lists = new orvika::app::WatchedListsTable(m_parts->watcher()->lists(), grp_lists);
    tbl_lists->setObjectName(u"tbl_lists"_s);
    auto* listsLayout = new QVBoxLayout(grp_lists);
    listsLayout->addWidget(tbl_lists);
    SignInChain* chain = m_parts->chain();
    // These timers come from the chain, and the window just keeps pointers to them under its own
    // names. Connecting their timeouts here as well would run a tick twice.
    Timer_vhod = chain->entryLinkTimer();
    Timer_login = chain->fillTimer();
    Timer_login2 = chain->submitTimer();
    Timer_work1 = chain->notificationTimer();
    Timer_patch = chain->retargetTimer();
    // Enables the button of the step that the chain reports. Nothing here disables it again, so a
    // step once reached can be repeated by hand.
    connect(chain, &SignInChain::stepEnabled, this, [this](SignInChain::Step step) {
        switch (step) {
        case SignInChain::Step::EntryLink:
            BitBtn4->setEnabled(true);
            break;
        case SignInChain::Step::Fill:
            BitBtn3->setEnabled(true);
            break;
        case SignInChain::Step::Submit:
            BitBtn5->setEnabled(true);
            break;
        }
    });
    // A click on a sign-in button is the user asking for a sign-in, whatever the step finds.
    for (QPushButton* signInButton : {BitBtn2, BitBtn4, BitBtn3, BitBtn5})
        connect(signInButton, &QPushButton::clicked, m_parts, &orvika::app::ProgramParts::signInAskedByUser);
}

void TaForm1::bringForward(bool browserTab)
{
    // Clears just the minimized bit, so a window that was maximized before it was minimized comes
    // back maximized. show() is needed as well, for a window hidden in the tray.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (browserTab)
        PageControl1->setCurrentWidget(TabSheet1);
}

bool TaForm1::exitProgram()
{
    // Holds for the duration of close(), where it makes closeEvent skip the tray. If the user
    // chooses to stay, it falls back, and the next ordinary close may hide the window again.
    const QScopedValueRollback exiting(m_exiting, true);
    if (!close())
        return false;
    // Reached only when the close was accepted. It ends the program explicitly, without relying on
    // Qt to quit after the last window.
    QCoreApplication::quit();
    return true;
}

void TaForm1::setFocusOrder()
{
    const auto chain = [](std::initializer_list<QWidget*> widgets) {
        QWidget* previous = nullptr;
        for (QWidget* widget : widgets) {
            // Links neighbours in pairs: A, B, C becomes A to B, then B to C. The pairs must be
            // set in this sequence, since each call moves the second widget to just behind the
            // first.
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    };
    chain({BitBtn2, BitBtn4, BitBtn3, BitBtn5, btn_patch, wb});
    chain({e_login,
           e_passwd,
           BitBtn1,
           e_url,
           Spinedit1,
           SpinEdit2,
           SpinEdit3,
           chbx_auto,
           chbx_watch,
           SpinEdit_watch,
           btn_site_permissions,
           chbx_autostart,
           chbx_minimized,
           chbx_tray_close,
           chbx_foreign_sites,
           e_look_for,
           e_skip,
           e_phone,
           fld_sound,
           fld_quiet,
           tbl_lists});
}

void TaForm1::applyOuterSize()
{
    // The laid-out size, or the one saved and fitted to the screen.
    m_placement->applyOuterSize();
}

QMargins TaForm1::frameMargins() const
{
    // Before the native window exists there is no handle, and empty margins stand for an unknown
    // frame.
    return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

void TaForm1::run(void (TaForm1::*handler)())
{
    // The one way from signals and window events to the parameterless handlers, so that an
    // exception does not escape into Qt's event loop.
    orvika::app::runReportingErrors(this, [this, handler] { (this->*handler)(); });
}

void TaForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    run(&TaForm1::FormResize);
}

bool TaForm1::event(QEvent* event)
{
    // Once the window manager has framed the window, correct the client size so that the
    // outer size is the laid-out one, once, before the user could have changed it.
    if (!m_outerSizeSettled
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Expose)
        && windowHandle() && !windowHandle()->frameMargins().isNull()) {
        // Set before the resize, because applyOuterSize can bring new resize events into this same
        // method. With the flag still false they would start the correction again.
        m_outerSizeSettled = true;
        applyOuterSize();
    }
    const bool handled = QWidget::event(event);
    // Catches a frame that changed without a resize. FormResize stores the margins it used, so the
    // two are equal afterwards and the following events do no further work until the frame changes
    // again.
    if (orvika::app::mayFollowAFrameChange(event->type()) && frameMargins() != m_resizedForFrame)
        run(&TaForm1::FormResize);
    return handled;
}

// The cast holds because Qt sends a WindowStateChange as a QWindowStateChangeEvent. m_takenDown is
// shared with nativeEvent, where the same minimize rule sees the system's own messages.
void TaForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        orvika::app::minimize_rule::handleWindowStateChange(
            *this, static_cast<QWindowStateChangeEvent*>(event)->oldState(), m_takenDown);
}

// The check for an open question comes before the tray, so a second close can't hide the window
// from under it. For "Выход" at that moment, close() returns false and exitProgram does not quit.
void TaForm1::closeEvent(QCloseEvent* event)
{
    // A second close while the question is open (the tray's "Выход", say) waits for its answer.
    if (m_closing) {
        event->ignore();
        return;
    }
    // With a tray to come back from, the window may only go there: nothing closes, nothing is asked.
    if (!m_exiting && m_parts->hideInTrayOnClose()) {
        event->ignore();
        return;
    }
    // Covers the time in which the question's box may let further events in. It falls back on
    // return, so after an answer to stay, the next close asks again.
    const QScopedValueRollback closing(m_closing, true);
    bool CanClose = true;
    FormCloseQuery(CanClose);
    event->setAccepted(CanClose);
}

// Returning true tells Qt that the message is dealt with, and *result is then the answer given to
// the system. Other messages go on to QWidget.
bool TaForm1::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (orvika::app::minimize_rule::handleNativeEvent(eventType, message, *this, m_takenDown)) {
        *result = 0;
        return true;
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void TaForm1::FormCreate()
{
    my_initial();
}

void TaForm1::FormResize()
{
    // The frame as the window system reports it now: the widget's own copy lags behind a
    // frame that changed without a resize.
    m_resizedForFrame = frameMargins();
    // The pane's size is worked out from the outer size, frame included. A client area of 800 by
    // 600 with margins of 4 left, right and below and 30 above counts as 808 by 634.
    wb->resize(orvika::app::paneSizeFor(size().grownBy(m_resizedForFrame), grp1->height()));
}

void TaForm1::FormCloseQuery(bool& CanClose)
{
    CanClose = m_parts->mayClose();
}

void TaForm1::my_initial()
{
    m_parts->loadOptions();
}

void TaForm1::BitBtn1Click()
{
    m_parts->saveOptions();
}

void TaForm1::BitBtn2Click()
{
    // Also called from pressOpenSite, without a click and while the options tab may be in front.
    m_parts->chain()->steps()->openSite();
}

void TaForm1::BitBtn4Click()
{
    m_parts->chain()->steps()->clickEntryLink();
}

void TaForm1::BitBtn3Click()
{
    m_parts->chain()->steps()->fillCredentials();
}

void TaForm1::BitBtn5Click()
{
    m_parts->chain()->steps()->submit();
}

void TaForm1::wbEnter()
{
    m_parts->enterPane();
}

// The chain runs each timer's tick itself; these are the same ticks by the timers' names.
void TaForm1::Timer_vhodTimer()
{
    m_parts->chain()->steps()->entryLinkTick();
}

void TaForm1::Timer_loginTimer()
{
    m_parts->chain()->steps()->fillTick();
}

void TaForm1::Timer_login2Timer()
{
    m_parts->chain()->steps()->submitTick();
}

void TaForm1::Timer_work1Timer()
{
    // This tick belongs to the link retargeting, unlike the three above, which belong to the
    // sign-in steps.
    m_parts->chain()->retargeting()->notificationTick();
}

void TaForm1::Timer_patchTimer()
{
    // Takes the button's path, so the timer and a click on it do the same work.
    btn_patchClick();
}

void TaForm1::btn_patchClick()
{
    m_parts->chain()->retargeting()->retargetLinks();
}

void TaForm1::e_urlReturnPressed()
{
    // Only opens the address: the sign-in is "Сайт"'s, and nothing is saved.
    m_parts->chain()->steps()->openSiteAddress();
    // Comes after the address is opened: if that throws, run reports it and the options tab stays
    // in front, with the address at hand to correct.
    PageControl1->setCurrentWidget(TabSheet1);
}

void TaForm1::btn_site_permissionsClick()
{
    m_parts->showSitePermissions();
}
