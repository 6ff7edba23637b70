#include "gui_test_main.h"
#include "message_box_watcher.h"
#include "pane_waits.h"
#include "settings_window.h"
#include <app/core_dumps.h>
#include <app/desktop/notices_menu.h>
#include <app/desktop/tray_icon.h>
#include <app/program_parts.h>
#include <app/ta_form1.h>
#include <app/window/delay_field.h>
#include <app/window/elided_label.h>
#include <app/window/enter_presses_button.h>
#include <app/window/minimize_rule.h>
#include <app/window/window_rules.h>
#include <browser/browser_pane.h>
#include <signin/step_timer.h>
#include <watcher/notification_watcher.h>

#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QWindow>

#include <array>
#include <climits>
#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
using orvika::signin::StepTimer;

namespace {

const QColor kMaroon(128, 0, 0);

QString shownText(const QWidget* widget)
{
    if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    return widget->property("text").toString();
}

QColor textColour(const QWidget* widget)
{
    return widget->palette().color(qobject_cast<const QPushButton*>(widget) ? QPalette::ButtonText
                                                                            : QPalette::WindowText);
}

} // namespace

class MainWindowTest final : public QObject
{
    Q_OBJECT

    QWebEngineProfile m_profile;                // off the record: nothing of the tests stays on disk
    orvika::testing::SettingsFolder m_settings; // and no settings file in it
    std::unique_ptr<TaForm1> m_form;

    TaForm1* freshForm()
    {
        return orvika::testing::reopenWindow(m_form, QUrl(u"http://127.0.0.1:9/"_s), m_profile, m_settings);
    }

    TaForm1* shownActiveForm()
    {
        TaForm1* form = freshForm();
        form->show();
        if (!QTest::qWaitForWindowExposed(form))
            return nullptr;
        form->activateWindow();
        return QTest::qWaitForWindowActive(form) ? form : nullptr;
    }

    // Presses Tab from `first` and returns where the focus went, in order.
    QStringList tabbingFrom(QWidget* first, int presses)
    {
        first->setFocus(Qt::TabFocusReason);
        QStringList visited{first->objectName()};
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The pane hands the focus on to the engine's own widget, which may come a moment later.
            [[maybe_unused]] const bool settled = QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; },
                                                                  5000);
            QWidget* focused = QApplication::focusWidget();
            while (focused && focused->objectName().isEmpty())
                focused = focused->parentWidget(); // a spin box's or the pane's inner widget
            visited << (focused ? focused->objectName() : u"(none)"_s);
        }
        return visited;
    }

private slots:
    void cleanup()
    {
        m_form.reset();
        m_settings.removeIni();
    }

    void controls_matchTheLayout_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("maroon");
        QTest::addColumn<bool>("enabled");

        const auto row = [](const char* name, const char* parent, const QString& text, QRect geometry,
                            bool bold = false, bool maroon = false, bool enabled = true) {
            QTest::newRow(name) << QString::fromLatin1(parent) << text << geometry << bold << maroon << enabled;
        };
        row("grp2", "grp1", u"Login"_s, {8, 8, 345, 65});
        row("BitBtn2", "grp2", u"Сайт"_s, {8, 16, 80, 33}, true, true);
        row("BitBtn4", "grp2", u"Вход"_s, {88, 16, 78, 33}, false, false, false);
        row("BitBtn3", "grp2", u"Логин/Пароль"_s, {166, 16, 89, 33}, false, false, false);
        row("BitBtn5", "grp2", u"Войти"_s, {255, 16, 75, 33}, false, false, false);
        row("btn_patch", "grp1", u"патчим ссылки"_s, {448, 32, 171, 25});
        row("Label3", "TabSheet2", u"url"_s, {32, 16, 12, 13});
        row("e_url", "TabSheet2", u"http://127.0.0.1:9/"_s, {96, 8, 121, 21});
        row("Label1", "TabSheet2", u"логин"_s, {32, 48, 29, 13});
        row("e_login", "TabSheet2", QString(), {96, 40, 121, 21});
        row("Label2", "TabSheet2", u"пароль"_s, {32, 80, 36, 13});
        row("e_passwd", "TabSheet2", QString(), {96, 72, 121, 21});
        row("chbx_auto", "TabSheet2", u"автоматический вход"_s, {72, 104, 153, 17}, false, true);
        row("BitBtn1", "TabSheet2", u"Сохранить"_s, {128, 136, 75, 25});
        row("grp8", "TabSheet2", u"Задержка таймера (ms)"_s, {264, 8, 249, 145});
        row("Label4", "grp8", u"Вход "_s, {62, 32, 28, 13});
        row("Spinedit1", "grp8", u"300"_s, {144, 24, 81, 22});
        row("Label8", "grp8", u"Логин шаг 1"_s, {55, 64, 61, 13});
        row("SpinEdit2", "grp8", u"300"_s, {144, 56, 81, 22});
        row("Label9", "grp8", u"Логин шаг 2"_s, {55, 96, 61, 13});
        row("SpinEdit3", "grp8", u"300"_s, {144, 88, 81, 22});
        row("grp_watch", "TabSheet2", u"Уведомления"_s, {528, 8, 249, 81});
        row("chbx_watch", "grp_watch", u"следить за уведомлениями"_s, {16, 24, 200, 17});
        row("Label_watch", "grp_watch", u"проверять каждые, мин"_s, {16, 52, 140, 13});
        row("SpinEdit_watch", "grp_watch", u"5"_s, {160, 48, 61, 22});
        row("btn_site_permissions", "TabSheet2", u"Разрешения сайта…"_s, {528, 96, 249, 25});
        row("grp_session", "TabSheet2", u"Сеанс"_s, {528, 132, 249, 97});
        row("chbx_autostart", "grp_session", u"запускать при входе в систему"_s, {16, 24, 225, 17});
        row("chbx_minimized", "grp_session", u"запускать свёрнутым"_s, {16, 48, 225, 17});
        row("chbx_tray_close", "grp_session", u"закрывать в трей"_s, {16, 72, 225, 17});
        row("grp_browser", "TabSheet2", u"Браузер"_s, {528, 236, 249, 49});
        row("chbx_foreign_sites", "grp_browser", u"открывать другие сайты в программе"_s, {16, 24, 225, 17});
    }

    void controls_matchTheLayout()
    {
        QFETCH(QString, parent);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        QFETCH(bool, bold);
        QFETCH(bool, maroon);
        QFETCH(bool, enabled);

        TaForm1* form = freshForm();
        const auto* control = form->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(shownText(control), text);
        QCOMPARE(control->geometry(), geometry);
        QVERIFY(control->font().families().startsWith(u"Tahoma"_s));
        const QFontInfo resolved(control->font()); // the face actually drawn
        QCOMPARE(resolved.family(), u"Tahoma"_s);
        QCOMPARE(resolved.bold(), bold);
        QCOMPARE(control->font().pixelSize(), 11);
        QCOMPARE(control->font().bold(), bold);
        QCOMPARE(textColour(control) == kMaroon, maroon);
        QCOMPARE(control->isEnabled(), enabled);
    }

    void window_opensLaidOutOnTheOptionsTab()
    {
        TaForm1* form = freshForm();
        QCOMPARE(aForm1, form);
        QCOMPARE(form->windowTitle(), u"orvika"_s);
        QCOMPARE(form->PageControl1->count(), 2);
        QCOMPARE(form->PageControl1->tabText(0), u"Браузер"_s);
        QCOMPARE(form->PageControl1->tabText(1), u"Опции"_s);
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
        QCOMPARE(form->e_passwd->echoMode(), QLineEdit::Password);
        QCOMPARE(form->chbx_auto->isChecked(), false);
        QCOMPARE(form->grp1->title(), QString());
        QCOMPARE(form->grp1->height(), 81);
        for (const QSpinBox* field : {form->Spinedit1, form->SpinEdit2, form->SpinEdit3}) {
            QCOMPARE(field->minimum(), 100);
            QCOMPARE(field->maximum(), 100000);
            QCOMPARE(field->singleStep(), 1);
            QCOMPARE(field->value(), 300);
        }
        // Before the first show the pane already has the size the resize rule gives it.
        QCOMPARE(form->wb->geometry(), QRect(0, 88, 1243, 783));

        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->frameGeometry(), QRect(15, 47, 1253, 874));
        QCOMPARE(form->wb->geometry(), QRect(0, 88, 1243, 783));
    }

    void timers_areDisarmedWithTheirIntervals_data()
    {
        QTest::addColumn<int>("interval");
        QTest::newRow("Timer_vhod") << 300;
        QTest::newRow("Timer_login") << 300;
        QTest::newRow("Timer_login2") << 300;
        QTest::newRow("Timer_work1") << 800;
        QTest::newRow("Timer_patch") << 800;
    }

    void timers_areDisarmedWithTheirIntervals()
    {
        QFETCH(int, interval);
        const auto* timer = freshForm()->findChild<StepTimer*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), interval);
        QVERIFY(!timer->isArmed());
    }

    void tabKey_followsTheFocusOrderOnBothTabs()
    {
        TaForm1* form = freshForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));

        QCOMPARE(tabbingFrom(form->e_login, 14),
                 QStringList({u"e_login"_s, u"e_passwd"_s, u"BitBtn1"_s, u"e_url"_s, u"Spinedit1"_s, u"SpinEdit2"_s,
                              u"SpinEdit3"_s, u"chbx_auto"_s, u"chbx_watch"_s, u"SpinEdit_watch"_s,
                              u"btn_site_permissions"_s, u"chbx_autostart"_s, u"chbx_minimized"_s, u"chbx_tray_close"_s,
                              u"chbx_foreign_sites"_s}));

        form->PageControl1->setCurrentWidget(form->TabSheet1);
        // The engine's own widget, which takes the pane's focus, exists once a page is shown.
        QSignalSpy loaded(form->wb, &QWebEngineView::loadFinished);
        form->wb->setHtml(QString()); // the pane itself opens web pages only
        QVERIFY(loaded.wait(orvika::testing::kPageTimeoutMs));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Disabled buttons are passed over.
        QCOMPARE(tabbingFrom(form->BitBtn2, 2), QStringList({u"BitBtn2"_s, u"btn_patch"_s, u"wb"_s}));
        for (QPushButton* later : {form->BitBtn4, form->BitBtn3, form->BitBtn5})
            later->setEnabled(true);
        QCOMPARE(tabbingFrom(form->BitBtn2, 5),
                 QStringList({u"BitBtn2"_s, u"BitBtn4"_s, u"BitBtn3"_s, u"BitBtn5"_s, u"btn_patch"_s, u"wb"_s}));
    }

    // The spelling dictionaries and the tray wait for the first page the start opens, and
    // come at once when it opens none.
    void startup_spellingAndTrayFollowTheFirstPage_data()
    {
        QTest::addColumn<bool>("opensPage");
        QTest::newRow("no page at start") << false;
        QTest::newRow("page at start") << true;
    }

    void startup_spellingAndTrayFollowTheFirstPage()
    {
        QFETCH(bool, opensPage);
        // A server that takes the request and answers only when told keeps the page loading.
        QTcpServer site;
        QVERIFY(site.listen(QHostAddress::LocalHost));
        if (opensPage)
            m_settings.writeIni("[url]\nurl=http://127.0.0.1:" + QByteArray::number(site.serverPort())
                                + "/\n[work]\nauto=1\n");
        m_profile.setSpellCheckEnabled(false);
        TaForm1* form = freshForm();
        QVERIFY(!form->parts().tray());
        QVERIFY(!m_profile.isSpellCheckEnabled());

        if (opensPage) {
            QTRY_VERIFY_WITH_TIMEOUT(site.hasPendingConnections(), orvika::testing::kPageTimeoutMs);
            QVERIFY(!form->parts().startupFinished());
            QVERIFY(!form->parts().tray());
            QVERIFY(!m_profile.isSpellCheckEnabled());
            QTcpSocket* request = site.nextPendingConnection();
            QTRY_VERIFY(request->bytesAvailable() > 0);
            request->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<p>first</p>");
            request->disconnectFromHost();
        }
        QTRY_VERIFY_WITH_TIMEOUT(form->parts().startupFinished(), orvika::testing::kPageTimeoutMs);
        QVERIFY(form->parts().tray());
        QVERIFY(m_profile.isSpellCheckEnabled());
        QCOMPARE(form->parts().tray()->menu(), form->parts().trayNotices()->menu());
    }

    void trayIcon_tellsHowManyNotificationsAreUnread()
    {
        TaForm1* form = freshForm();
        QTRY_VERIFY(form->parts().tray());
        orvika::app::TrayIcon* tray = form->parts().tray();
        QCOMPARE(tray->toolTip(), u"Непрочитанных уведомлений: 0"_s);
        form->parts().watcher()->received()->learn(
            {{QUrl(u"http://127.0.0.1:9/job/1"_s), u"один"_s}, {QUrl(u"http://127.0.0.1:9/job/2"_s), u"два"_s}});
        QCOMPARE(tray->toolTip(), u"Непрочитанных уведомлений: 2"_s);
        QVERIFY(!tray->isShown()); // the watcher is off
    }

    void profileFiles_thatDoNotParse_areSetAside_andSaidInTheStatusLine()
    {
        QTemporaryDir storage;
        QWebEngineProfile profile(u"files"_s);
        profile.setPersistentStoragePath(storage.path());
        const QDir folder(storage.path());
        for (const QString& name : {u"orvika-pane.json"_s, u"orvika-received-notifications.json"_s}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"zoom\": {},}");
        }
        auto form = std::make_unique<TaForm1>(QUrl(u"http://127.0.0.1:9/"_s), &profile, m_settings.locator());
        QCOMPARE(form->lbl_status->fullText(),
                 u"Файл профиля «orvika-received-notifications.json» повреждён и отложен как "
                 "«orvika-received-notifications.json.broken»; начат новый; "
                 "Файл профиля «orvika-pane.json» повреждён и отложен как «orvika-pane.json.broken»; начат новый"_s);
        QCOMPARE(textColour(form->lbl_status), kMaroon);
        QVERIFY(QFile::exists(folder.filePath(u"orvika-pane.json.broken"_s)));
        QVERIFY(QFile::exists(folder.filePath(u"orvika-received-notifications.json.broken"_s)));
        form.reset();
    }

    void resizeRule_paneFollowsTheOuterSize()
    {
        TaForm1* form = freshForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QSize outer = form->frameGeometry().size();
        const QSize frame = outer - form->size();

        form->resize(outer + QSize(100, 100) - frame);
        QTRY_COMPARE(form->frameGeometry().size(), outer + QSize(100, 100));
        QCOMPARE(form->wb->geometry(), QRect(QPoint(0, 88), QSize(1243, 783) + QSize(100, 100)));
    }

    // Qt's offscreen platform frames a window with 2 pixels all round and drops the frame in
    // full screen; a window that goes full screen at the size it already has gets no resize
    // event. Its frame then changes without one, as under a window manager that takes a
    // maximized window's borders away after resizing it. Registered a second time with ctest,
    // on that platform.
    void resizeRule_followsAFrameThatChangedWithoutAResize()
    {
        if (QGuiApplication::platformName() != u"offscreen")
            QSKIP("needs the offscreen platform: -platform offscreen");
        TaForm1* form = freshForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTRY_COMPARE(form->windowHandle()->frameMargins(), QMargins(2, 2, 2, 2));
        const QRect screen = form->screen()->geometry();
        form->setGeometry(screen);
        QTRY_COMPARE(form->geometry(), screen);
        QTRY_COMPARE(form->wb->size(), orvika::app::paneSizeFor(screen.size() + QSize(4, 4), 81));

        form->showFullScreen();
        QTRY_COMPARE(form->windowHandle()->frameMargins(), QMargins());
        QCOMPARE(form->geometry(), screen); // no resize came
        QTRY_COMPARE(form->wb->size(), orvika::app::paneSizeFor(screen.size(), 81));
    }

    void minimizingTheMainWindow_takesTheOtherWindowsDown()
    {
        TaForm1* form = freshForm();
        QWidget other;
        form->show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        form->showMinimized();
        QTRY_VERIFY(other.isMinimized());
    }

    void restoringTheMainWindow_bringsBackTheWindowsItsMinimizeTookDown()
    {
        TaForm1* form = freshForm();
        QWidget browserWindow;
        QWidget maximizedBrowserWindow;
        QWidget downBefore; // minimized by the user, before the main window
        form->show();
        browserWindow.show();
        maximizedBrowserWindow.showMaximized();
        downBefore.showMinimized();
        QVERIFY(QTest::qWaitForWindowExposed(&maximizedBrowserWindow));

        form->showMinimized();
        QTRY_VERIFY(browserWindow.isMinimized());
        QTRY_VERIFY(maximizedBrowserWindow.isMinimized());

        form->showNormal();
        QTRY_VERIFY(!browserWindow.isMinimized());
        QTRY_VERIFY(!maximizedBrowserWindow.isMinimized());
        QVERIFY(maximizedBrowserWindow.isMaximized());
        QVERIFY(downBefore.isMinimized());

        // A window the user minimized after the restore stays down at the next restore.
        browserWindow.showMinimized();
        form->showMinimized();
        form->showNormal();
        QTRY_VERIFY(!maximizedBrowserWindow.isMinimized());
        QVERIFY(browserWindow.isMinimized());
    }

    void offScreenPosition_givesWayToTheLaidOutOne_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QString>("errorBox");
        // The display is one screen from 0, 0, larger than the window; its title bar is 1253 × 30.
        QTest::newRow("largest left") << QByteArray("[form1]\r\nleft=2147483647\r\n") << QPoint(15, 47) << QString();
        QTest::newRow("smallest left and top")
            << QByteArray("[form1]\r\nleft=-2147483648\r\ntop=-2147483648\r\n") << QPoint(15, 47) << QString();
        QTest::newRow("past what X11 can place")
            << QByteArray("[form1]\r\nleft=40000\r\ntop=100\r\n") << QPoint(15, 47) << QString();
        QTest::newRow("title bar just left of the screen")
            << QByteArray("[form1]\r\nleft=-1253\r\n") << QPoint(15, 47) << QString();
        QTest::newRow("one column of the title bar on the screen")
            << QByteArray("[form1]\r\nleft=-1252\r\n") << QPoint(-1252, 47) << QString();
        QTest::newRow("title bar just above the screen")
            << QByteArray("[form1]\r\ntop=-30\r\n") << QPoint(15, 47) << QString();
        QTest::newRow("the title bar's lowest row on the screen")
            << QByteArray("[form1]\r\ntop=-29\r\n") << QPoint(15, -29) << QString();
        QTest::newRow("on the screen") << QByteArray("[form1]\r\nleft=300\r\ntop=200\r\n") << QPoint(300, 200)
                                       << QString();
        QTest::newRow("loading stopped by an error after the position")
            << QByteArray("[form1]\r\nleft=99999\r\ntop=abc\r\n") << QPoint(15, 47)
            << u"«abc» не является целым числом."_s;
    }

    // The position rule first; then the window fits the screen (window_fitsTheScreenItOpensOn).
    void offScreenPosition_givesWayToTheLaidOutOne()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QPoint, position);
        QFETCH(QString, errorBox);
        m_settings.writeIni(settings);
        orvika::testing::MessageBoxWatcher boxes;

        TaForm1* form = freshForm();
        const QRect fitted = *orvika::app::fitIntoScreen(position, orvika::app::kLaidOutOuterSize,
                                                         form->minimumSizeHint(), orvika::app::screenAreas());
        QCOMPARE(form->frameGeometry(), fitted);
        QCOMPARE(boxes.texts(), errorBox.isEmpty() ? QStringList() : QStringList{errorBox});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->frameGeometry(), fitted);
    }

    void reachablePosition_needsTheTitleBarOnAScreen_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QPoint>("kept");
        // Two screens side by side, the right one lower, with a panel along the left one's
        // top edge: available 0..999 × 40..799 and 1000..2279 × 200..1223; the window 1253 wide.
        const QPoint laidOut(15, 47);
        const auto row = [&](const char* name, QPoint position, bool stays) {
            QTest::newRow(name) << position << (stays ? position : laidOut);
        };
        row("on the left screen", {100, 100}, true);
        row("on the panel: title bar's lowest row below it", {100, 11}, true);
        row("under the panel", {100, 10}, false);
        row("in the gap above the right screen", {1500, 100}, false);
        row("title bar's lowest row on the right screen", {1500, 171}, true);
        row("hanging off the right screen's right edge", {2279, 600}, true);
        row("past the right screen's right edge", {2280, 600}, false);
        row("below both", {500, 1224}, false);
        row("left of both, one column on", {-1252, 100}, true);
        row("left of both", {-1253, 100}, false);
        row("largest coordinates", {INT_MAX, INT_MAX}, false);
        row("smallest coordinates", {INT_MIN, INT_MIN}, false);
        row("smallest left, width reaching nothing", {INT_MIN, 100}, false);
    }

    void reachablePosition_needsTheTitleBarOnAScreen()
    {
        QFETCH(QPoint, position);
        QFETCH(QPoint, kept);
        const std::array areas{QRect(0, 40, 1000, 760), QRect(1000, 200, 1280, 1024)};
        QCOMPARE(orvika::app::reachablePosition(position, 1253, areas), kept);
        QCOMPARE(orvika::app::reachablePosition(position, 1253, {}), QPoint(15, 47)); // no screen at all
    }

    void fitIntoScreen_movesAndShrinksOnlyWhereItMust_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("fitted");
        // Two screens side by side, the right one lower, with a panel along the left one's top
        // edge: available 0..999 × 40..799 and 1000..2279 × 200..1223.
        const QSize minimum(300, 200);
        const auto row = [&](const char* name, QPoint position, QSize size, QRect fitted) {
            QTest::newRow(name) << position << size << minimum << fitted;
        };
        row("fits as it is", {100, 100}, {800, 600}, {100, 100, 800, 600});
        row("the frame's right edge on the screen's", {200, 100}, {800, 600}, {200, 100, 800, 600});
        row("hanging off the right edge: moved left", {500, 100}, {800, 600}, {200, 100, 800, 600});
        row("under the panel: moved down", {100, 0}, {800, 600}, {100, 40, 800, 600});
        row("hanging off the bottom: moved up", {100, 500}, {800, 600}, {100, 200, 800, 600});
        row("left of the screen: moved right", {-300, 100}, {800, 600}, {0, 100, 800, 600});
        row("wider than the screen: as wide as it, the height kept", {100, 100}, {1253, 600}, {0, 100, 1000, 600});
        row("the laid-out window on the small screen", {15, 47}, {1253, 874}, {0, 40, 1000, 760});
        row("its centre on the right screen", {1100, 300}, {1253, 874}, {1027, 300, 1253, 874});
        row("its centre on no screen: the nearest one", {1200, -300}, {400, 300}, {1200, 200, 400, 300});
        row("smaller than its minimum: as large as that", {100, 100}, {100, 50}, {100, 100, 300, 200});
        row("a size of zero or less", {100, 100}, {-5, 0}, {100, 100, 300, 200});
        row("largest coordinates and sizes", {INT_MAX, INT_MAX}, {INT_MAX, INT_MAX}, {1000, 200, 1280, 1024});
        row("smallest coordinates", {INT_MIN, INT_MIN}, {1253, 874}, {0, 40, 1000, 760});
        QTest::newRow("a minimum larger than the screen: at its top left, sticking out")
            << QPoint(15, 47) << QSize(1253, 874) << QSize(1200, 900) << QRect(0, 40, 1200, 900);
    }

    void fitIntoScreen_movesAndShrinksOnlyWhereItMust()
    {
        QFETCH(QPoint, position);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QFETCH(QRect, fitted);
        const std::array screens{
            orvika::app::ScreenAreas{QRect(0, 0, 1000, 800), QRect(0, 40, 1000, 760)},
            orvika::app::ScreenAreas{QRect(1000, 200, 1280, 1024), QRect(1000, 200, 1280, 1024)},
        };
        QCOMPARE(orvika::app::fitIntoScreen(position, size, minimum, screens), std::optional<QRect>(fitted));
        QCOMPARE(orvika::app::fitIntoScreen(position, size, minimum, {}), std::nullopt); // no screen at all
    }

    // Registered again with ctest on two small screens side by side, and once more under a scale
    // factor, where none of them holds the laid-out window.
    void window_fitsTheScreenItOpensOn_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QRect>("placed"); // where the position rule leaves it, with its outer size
        QTest::addColumn<bool>("maximized");
        const QPoint laidOut(15, 47);
        QTest::newRow("no settings file") << QByteArray() << QRect(laidOut, QSize(1253, 874)) << false;
        QTest::newRow("a size and place that fit")
            << QByteArray("[form1]\r\nleft=40\r\ntop=30\r\nwidth=600\r\nheight=400\r\n") << QRect(40, 30, 600, 400)
            << false;
        QTest::newRow("larger than any screen") << QByteArray("[form1]\r\nwidth=100000\r\nheight=100000\r\n")
                                                << QRect(laidOut, QSize(100000, 100000)) << false;
        QTest::newRow("on a monitor that is gone")
            << QByteArray("[form1]\r\nleft=-5000\r\ntop=-5000\r\nwidth=700\r\nheight=500\r\n")
            << QRect(laidOut, QSize(700, 500)) << false;
        QTest::newRow("hanging off the right and the bottom")
            << QByteArray("[form1]\r\nleft=500\r\ntop=400\r\nwidth=700\r\nheight=500\r\n") << QRect(500, 400, 700, 500)
            << false;
        QTest::newRow("maximized") << QByteArray("[form1]\r\nwidth=800\r\nheight=600\r\nmaximized=1\r\n")
                                   << QRect(laidOut, QSize(800, 600)) << true;
    }

    void window_fitsTheScreenItOpensOn()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QRect, placed);
        QFETCH(bool, maximized);
        if (!settings.isEmpty())
            m_settings.writeIni(settings);

        TaForm1* form = freshForm();
        const QRect fitted = *orvika::app::fitIntoScreen(placed.topLeft(), placed.size(), form->minimumSizeHint(),
                                                         orvika::app::screenAreas());
        QCOMPARE(form->isMaximized(), maximized);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        if (!maximized)
            QTRY_COMPARE(form->frameGeometry(), fitted);
        // Frame included, the window is inside the part of its screen that windows may take,
        // and the pane follows its size by the resize rule.
        QTRY_VERIFY2(form->screen()->availableGeometry().contains(form->frameGeometry()),
                     qPrintable(u"%1 outside %2"_s.arg(QDebug::toString(form->frameGeometry()),
                                                       QDebug::toString(form->screen()->availableGeometry()))));
        QTRY_COMPARE(form->wb->size(), orvika::app::paneSizeFor(form->frameGeometry().size(), 81));
        if (maximized) {
            // Restored, it has the saved size, fitted, frame included.
            form->showNormal();
            QTRY_COMPARE(form->frameGeometry(), fitted);
            QTRY_COMPARE(form->wb->size(), orvika::app::paneSizeFor(fitted.size(), 81));
        }
    }

    void window_movedToAnotherScreen_fitsIntoIt()
    {
        if (QGuiApplication::screens().size() < 2)
            QSKIP("needs two screens: registered with ctest on the offscreen platform's");
        TaForm1* form = freshForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QScreen* other = QGuiApplication::screens().at(form->screen() == QGuiApplication::screens().constFirst() ? 1
                                                                                                                 : 0);
        const QRect area = other->availableGeometry();
        // Near the other screen's top left, so that it holds the window's centre.
        const QPoint position = area.topLeft() + QPoint(100, 50);
        const QRect fitted = *orvika::app::fitIntoScreen(
            position, form->frameGeometry().size(),
            form->minimumSizeHint().grownBy(form->windowHandle()->frameMargins()), orvika::app::screenAreas());

        form->move(position);

        QTRY_COMPARE(form->screen(), other);
        QTRY_COMPARE(form->frameGeometry(), fitted);
        QVERIFY(area.contains(form->frameGeometry()));
        QTRY_COMPARE(form->wb->size(), orvika::app::paneSizeFor(form->frameGeometry().size(), 81));
    }

    void delayField_typedOutOfRange_comesToTheNearerBound_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<QString>("shown");
        const auto rows = [](const char* name, const QString& typed, const QString& shown) {
            for (const QString& leaving : {u"Tab"_s, u"Enter"_s, u"click elsewhere"_s})
                QTest::addRow("%s, %s", name, qPrintable(leaving)) << typed << leaving << shown;
        };
        rows("below", u"50"_s, u"100"_s);
        rows("above by one", u"100001"_s, u"100000"_s);
        rows("far above", u"99999999999999999999"_s, u"100000"_s);
        rows("negative", u"-5"_s, u"100"_s);
        rows("in range", u"2500"_s, u"2500"_s);
        rows("a letter refused as typed", u"4a0"_s, u"100"_s);
        // An arrow brings a number outside the range to the bound instead of stepping from it.
        QTest::newRow("below, arrow up") << u"50"_s << u"Up"_s << u"100"_s;
        QTest::newRow("below, arrow down") << u"50"_s << u"Down"_s << u"100"_s;
        QTest::newRow("above, arrow up") << u"100001"_s << u"Up"_s << u"100000"_s;
        QTest::newRow("above, arrow down") << u"100001"_s << u"Down"_s << u"100000"_s;
        QTest::newRow("in range, arrow up") << u"2500"_s << u"Up"_s << u"2501"_s;
        QTest::newRow("in range, arrow down") << u"2500"_s << u"Down"_s << u"2499"_s;
    }

    void delayField_typedOutOfRange_comesToTheNearerBound()
    {
        QFETCH(QString, typed);
        QFETCH(QString, leaving);
        QFETCH(QString, shown);
        TaForm1* form = shownActiveForm();
        QVERIFY(form);
        QSpinBox* field = form->SpinEdit2;
        field->setFocus(Qt::TabFocusReason); // selects the whole text, as tabbing in does
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, typed);

        if (leaving == u"Tab")
            QTest::keyClick(field, Qt::Key_Tab);
        else if (leaving == u"Enter")
            QTest::keyClick(field, Qt::Key_Return);
        else if (leaving == u"Up")
            QTest::keyClick(field, Qt::Key_Up);
        else if (leaving == u"Down")
            QTest::keyClick(field, Qt::Key_Down);
        else
            QTest::mouseClick(form->e_login, Qt::LeftButton);
        if (leaving == u"Tab" || leaving == u"click elsewhere")
            QTRY_VERIFY(!field->hasFocus());
        QCOMPARE(field->text(), shown);
        QCOMPARE(field->value(), shown.toInt());
    }

    void delayField_typedBelowTheRange_isSavedAsTheBound()
    {
        TaForm1* form = shownActiveForm();
        QVERIFY(form);
        form->Spinedit1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form->Spinedit1->hasFocus());
        QTest::keyClicks(form->Spinedit1, u"50"_s);
        orvika::testing::MessageBoxWatcher boxes;

        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);

        QCOMPARE(boxes.texts(), QStringList{u"Записано"_s});
        const QByteArray bytes = m_settings.readIni();
        QVERIFY2(bytes.contains("[timers]\r\n1=100\r\n"), bytes.constData());
        QCOMPARE(form->Timer_vhod->interval(), 100);
    }

    void delayField_nearestInRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: not a whole number
        QTest::newRow("in range") << u"300"_s << 300;
        QTest::newRow("bounds") << u"100"_s << 100;
        QTest::newRow("below") << u"99"_s << 100;
        QTest::newRow("above") << u"100001"_s << 100000;
        QTest::newRow("zero") << u"0"_s << 100;
        QTest::newRow("signs and blanks") << u" +250 "_s << 250;
        QTest::newRow("negative") << u"-300"_s << 100;
        QTest::newRow("past every integer") << u"123456789012345678901234567890"_s << 100000;
        QTest::newRow("far negative") << u"-123456789012345678901234567890"_s << 100;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("sign alone") << u"-"_s << -1;
        QTest::newRow("decimal separator") << u"1.5"_s << -1;
        QTest::newRow("hexadecimal") << u"$1F4"_s << -1;
        QTest::newRow("blank inside") << u"1 000"_s << -1;
        QTest::newRow("other digits") << u"\u0661\u0662\u0663"_s << -1;
    }

    void delayField_nearestInRange()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        const std::optional<int> found = orvika::app::DelayField::nearestInRange(text, 100, 100000);
        QCOMPARE(found.value_or(-1), value);
    }

    void enterOnAFocusedButton_pressesIt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("clicks");
        for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn4", "BitBtn3", "BitBtn5", "btn_patch"}) {
            QTest::addRow("%s, Return", name) << QString::fromLatin1(name) << int(Qt::Key_Return) << 0 << 1;
            QTest::addRow("%s, keypad Enter", name)
                << QString::fromLatin1(name) << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
            QTest::addRow("%s, Space", name) << QString::fromLatin1(name) << int(Qt::Key_Space) << 0 << 1;
        }
        QTest::newRow("Ctrl+Return") << u"btn_patch"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("Alt+Return") << u"btn_patch"_s << int(Qt::Key_Return) << int(Qt::AltModifier) << 0;
    }

    void enterOnAFocusedButton_pressesIt()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, clicks);
        TaForm1* form = shownActiveForm();
        QVERIFY(form);
        auto* pushButton = form->findChild<QPushButton*>(button);
        QVERIFY(pushButton);
        pushButton->setEnabled(true);
        form->PageControl1->setCurrentWidget(pushButton == form->BitBtn1 ? form->TabSheet2 : form->TabSheet1);
        pushButton->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(pushButton->hasFocus());
        QSignalSpy clicked(pushButton, &QPushButton::clicked);
        orvika::testing::MessageBoxWatcher boxes; // "Сохранить" confirms

        QTest::keyClick(pushButton, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicked.size(), clicks);
        QCOMPARE(boxes.texts(), pushButton == form->BitBtn1 && clicks ? QStringList{u"Записано"_s} : QStringList());
    }

    void enterPressesButton_onlyOnePlainPress_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("presses");
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << false << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << true;
        QTest::newRow("held down") << int(Qt::Key_Return) << 0 << true << false;
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << false << false;
    }

    void enterPressesButton_onlyOnePlainPress()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, presses);
        const QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);
        QCOMPARE(orvika::app::EnterPressesButton::pressesButton(press), presses);
        const QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);
        QVERIFY(!orvika::app::EnterPressesButton::pressesButton(release));
    }

    void frameChange_isLookedForAfterMovesShowsAndStateChanges_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<bool>("looked");
        QTest::newRow("moved") << int(QEvent::Move) << true;
        QTest::newRow("shown") << int(QEvent::Show) << true;
        QTest::newRow("state changed") << int(QEvent::WindowStateChange) << true;
        QTest::newRow("resized: the rule runs anyway") << int(QEvent::Resize) << false;
        QTest::newRow("painted") << int(QEvent::Paint) << false;
    }

    void frameChange_isLookedForAfterMovesShowsAndStateChanges()
    {
        QFETCH(int, event);
        QFETCH(bool, looked);
        QCOMPARE(orvika::app::mayFollowAFrameChange(QEvent::Type(event)), looked);
    }

    void minimizeCommand_isComparedWhole_data()
    {
        QTest::addColumn<quint32>("command");
        QTest::addColumn<bool>("minimizes");
        QTest::newRow("SC_MINIMIZE") << 0xF020u << true;
        QTest::newRow("low bit set") << 0xF021u << false;
        QTest::newRow("all low bits set") << 0xF02Fu << false;
        QTest::newRow("SC_MAXIMIZE") << 0xF030u << false;
        QTest::newRow("SC_CLOSE") << 0xF060u << false;
    }

    void minimizeCommand_isComparedWhole()
    {
        QFETCH(quint32, command);
        QFETCH(bool, minimizes);
        QCOMPARE(orvika::app::minimize_rule::isMinimizeCommand(command), minimizes);
    }

    // Last: it leaves this test process without core dumps, as it leaves the program.
    void coreDumps_areOffForTheProcessAndWhatItStarts()
    {
#ifdef Q_OS_LINUX
        orvika::app::keepSecretsOutOfCoreDumps();
        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_CORE, &limit), 0);
        QCOMPARE(limit.rlim_cur, rlim_t(0));
        QCOMPARE(limit.rlim_max, rlim_t(0));
        QProcess child;
        child.start(u"/bin/sh"_s, {u"-c"_s, u"ulimit -c"_s});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("0"));
#else
        QSKIP("core dumps are a Linux matter here");
#endif
    }
};

ORVIKA_GUI_TEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
