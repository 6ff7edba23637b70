#include "gui_test_main.h"
#include "local_test_site.h"
#include "message_box_watcher.h"
#include "pane_waits.h"
#include "settings_folder.h"
#include <app/desktop/autostart.h>
#include <app/desktop/desktop_entry.h>
#include <app/desktop/quiet_hours.h>
#include <app/desktop/tray_icon.h>
#include <app/new_item_alerts.h>
#include <app/program_parts.h>
#include <app/ta_form1.h>
#include <watcher/notification_watcher.h>
#include <watcher/received_notifications.h>

#include <QCheckBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineProfile>

#include <memory>

using namespace Qt::StringLiterals;
using orvika::app::Autostart;
using orvika::app::TrayIcon;
using orvika::testing::LocalTestSite;
using orvika::testing::SettingsFolder;

namespace {

// What the launcher is told over the session bus, as KDE's task manager or a dock hears it: on a
// connection of its own, as another program would.
class LauncherRecorder final : public QObject
{
    Q_OBJECT

public:
    LauncherRecorder()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"launcher-recorder"_s))
    {
        m_bus.connect({}, {}, u"com.canonical.Unity.LauncherEntry"_s, u"Update"_s, this, SLOT(record(QDBusMessage)));
    }
    ~LauncherRecorder() override { QDBusConnection::disconnectFromBus(u"launcher-recorder"_s); }

    bool listening() const { return m_bus.isConnected(); }
    // "application://…: count 2 shown" for each signal, in order.
    QStringList heard;

public slots:
    void record(const QDBusMessage& update)
    {
        const QList<QVariant> arguments = update.arguments();
        if (arguments.size() != 2)
            return;
        const QVariantMap properties = qdbus_cast<QVariantMap>(arguments.at(1));
        heard << u"%1: count %2 %3"_s.arg(arguments.at(0).toString())
                     .arg(properties.value(u"count"_s).toLongLong())
                     .arg(properties.value(u"count-visible"_s).toBool() ? u"shown"_s : u"hidden"_s);
    }

private:
    QDBusConnection m_bus;
};

} // namespace

// The program in the desktop session: where no tray is, the count on the launcher, the check in
// the window's menu, and starting minimized; a tray that comes after the program (trayer, from
// Debian) gets the icon; with it, quiet hours on the icon, starting in the tray and closing to it.
class DesktopSessionTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    QProcess m_tray;
    std::unique_ptr<SettingsFolder> m_settings;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<TaForm1> m_form;

    // A window that loads `ini` as its settings file.
    TaForm1& open(const QByteArray& ini)
    {
        m_settings = std::make_unique<SettingsFolder>();
        m_settings->writeIni(ini);
        m_profile = std::make_unique<QWebEngineProfile>();
        m_form = std::make_unique<TaForm1>(m_site.url(u"/"_s), m_profile.get(), m_settings->locator());
        return *m_form;
    }

    // trayer, from Debian, as the desktop's tray: started once, by the first test that wants a
    // tray, and left running for those after it.
    bool trayRunning()
    {
        if (m_tray.state() == QProcess::NotRunning) {
            const QString trayer = QStandardPaths::findExecutable(u"trayer"_s);
            if (trayer.isEmpty()) {
                qWarning("trayer (Debian: trayer) is missing");
                return false;
            }
            m_tray.start(trayer, {u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"request"_s});
            if (!m_tray.waitForStarted())
                return false;
        }
        return QTest::qWaitFor([] { return TrayIcon::desktopHasTray(); }, 20'000);
    }

    orvika::watcher::ReceivedNotifications* received() const { return m_form->parts().watcher()->received(); }
    orvika::watcher::NotificationLink job(int number) const
    {
        return {m_site.url(u"/job/%1"_s.arg(number)), u"Заказ %1"_s.arg(number)};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        QVERIFY2(!TrayIcon::desktopHasTray(), "the display already has a tray");
    }

    void cleanup()
    {
        m_form.reset();
        m_profile.reset();
        m_settings.reset();
    }

    void cleanupTestCase()
    {
        m_tray.kill();
        m_tray.waitForFinished();
    }

    void withoutATray_theLauncherShowsTheCount()
    {
        LauncherRecorder recorder;
        QVERIFY(recorder.listening());
        open({});
        received()->learn({job(1), job(2)});
        const QString app = u"application://%1.desktop"_s.arg(orvika::app::desktopEntryId());
        QTRY_COMPARE(recorder.heard, QStringList{app + u": count 2 shown"_s});
        received()->markRead({job(1).address});
        received()->markRead({job(2).address});
        QTRY_COMPARE(
            recorder.heard,
            (QStringList{app + u": count 2 shown"_s, app + u": count 1 shown"_s, app + u": count 0 hidden"_s}));
    }

    void withoutATray_f10OpensTheNoticesMenu_whichChecksAtOnce()
    {
        TaForm1& form = open("[watch]\r\non=1\r\nminutes=60\r\n");
        form.parts().showWindowAtStart(false);
        form.PageControl1->setCurrentWidget(form.TabSheet1);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QMenu* menu = form.btn_notices->menu();
        // The check at once comes before quiet hours' submenu.
        QTRY_VERIFY(menu->actions().size() >= 2 && menu->actions().at(menu->actions().size() - 2)->isEnabled());
        QCOMPARE(menu->actions().at(menu->actions().size() - 2)->text(), u"Проверить сейчас"_s);

        // From the page itself, which takes every other key.
        form.wb->setFocus();
        QTRY_VERIFY(form.TabSheet1->isAncestorOf(QApplication::focusWidget()));
        bool opened = false;
        auto* closer = new QTimer(&form);
        connect(closer, &QTimer::timeout, this, [menu, &opened] {
            if (QApplication::activePopupWidget() == menu) {
                opened = true;
                menu->close();
            }
        });
        closer->start(20);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QTRY_VERIFY(opened);
        delete closer;
    }

    void withoutATray_startingMinimized_minimizesTheWindow_andClosingEnds()
    {
        TaForm1& form = open("[session]\r\nminimized=1\r\nclose_to_tray=1\r\n");
        form.parts().showWindowAtStart(false);
        QTRY_VERIFY(form.isVisible() && form.isMinimized());
        // With no tray to come back from, closing ends as ever.
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
    }

    void aTrayThatComesLater_getsTheIcon()
    {
        TaForm1& form = open("[watch]\r\non=1\r\nminutes=60\r\n");
        form.parts().showWindowAtStart(false);
        QTRY_VERIFY(form.parts().tray());
        TrayIcon* icon = form.parts().tray();
        QVERIFY(icon->isShown());
        QVERIFY(icon->geometry().isEmpty());

        QVERIFY(trayRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), 20'000);
    }

    // Quiet hours show on the icon as the tray draws it (the crescent's yellow), and go from it
    // when they end.
    void inATray_quietHoursMarkTheIcon()
    {
        QVERIFY(trayRunning());
        TaForm1& form = open("[watch]\r\non=1\r\nminutes=60\r\n");
        form.parts().showWindowAtStart(false);
        QTRY_VERIFY(form.parts().tray());
        TrayIcon* icon = form.parts().tray();
        QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), 20'000);
        // What the tray shows where the icon is, and whether any of it passes `test`.
        const auto shows = [icon](const std::function<bool(QRgb)>& test) {
            const QRect place = icon->geometry();
            const QImage drawn = QGuiApplication::primaryScreen()
                                     ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    if (test(drawn.pixel(x, y)))
                        return true;
                }
            }
            return false;
        };
        const auto moonShown = [&shows] {
            return shows([](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 160 && qBlue(pixel) < 140; });
        };
        // Drawn by now: an opaque colour of the icon's own shows in the tray.
        QSet<QRgb> own;
        const QImage ownImage =
            icon->icon().pixmap(icon->geometry().size()).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < ownImage.height(); ++y) {
            for (int x = 0; x < ownImage.width(); ++x) {
                if (qAlpha(ownImage.pixel(x, y)) == 255)
                    own.insert(ownImage.pixel(x, y));
            }
        }
        QVERIFY(!own.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(shows([&own](QRgb pixel) { return own.contains(pixel); }), 20'000);
        QVERIFY(!moonShown());

        orvika::app::QuietHours* quiet = form.parts().alerts()->quietHours();
        quiet->turnOn(orvika::app::QuietHours::Manual::UntilTurnedOff);
        QTRY_VERIFY_WITH_TIMEOUT(moonShown(), 20'000);
        QVERIFY2(icon->toolTip().contains(u"Не беспокоить"_s), qPrintable(icon->toolTip()));
        quiet->turnOff();
        QTRY_VERIFY_WITH_TIMEOUT(!moonShown(), 20'000);
        QVERIFY(!icon->toolTip().contains(u"Не беспокоить"_s));
    }

    void inATray_startingMinimized_showsOnlyTheIcon_untilItIsClicked()
    {
        QVERIFY(trayRunning());
        TaForm1& form = open("[session]\r\nminimized=1\r\n");
        form.parts().showWindowAtStart(false);
        // Hidden, with the icon at once, though the watcher is off; the start goes on.
        QVERIFY(form.parts().tray());
        QVERIFY(form.parts().tray()->isShown());
        QVERIFY(!form.isVisible());
        QTRY_VERIFY(form.parts().startupFinished());
        emit form.parts().tray()->clicked();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.isMinimized());
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
    }

    void inATray_minimizedOnTheCommandLine_startsThereToo()
    {
        QVERIFY(trayRunning());
        TaForm1& form = open({});
        form.parts().showWindowAtStart(true);
        QVERIFY(form.parts().tray() && form.parts().tray()->isShown());
        QVERIFY(!form.isVisible());
    }

    void inATray_closingHidesTheWindow_andExitEnds_data()
    {
        QTest::addColumn<bool>("closeToTray");
        QTest::newRow("close to tray") << true;
        QTest::newRow("off, as before") << false;
    }

    void inATray_closingHidesTheWindow_andExitEnds()
    {
        QVERIFY(trayRunning());
        QFETCH(bool, closeToTray);
        TaForm1& form = open(closeToTray ? "[session]\r\nclose_to_tray=1\r\n" : "");
        form.parts().showWindowAtStart(false);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.parts().tray());
        QCOMPARE(form.parts().tray()->isShown(), closeToTray); // the watcher is off
        if (!closeToTray) {
            QVERIFY(form.close());
            QVERIFY(!form.isVisible());
            return;
        }
        // Hidden, though an option changed unsaved would make closing for good ask about it;
        // nothing is asked, and the program goes on.
        form.e_login->setText(u"changed"_s);
        QVERIFY(!form.close());
        QVERIFY(!form.isVisible());
        QVERIFY(form.parts().tray()->isShown());
        // "Выход" ends it all the same, with nothing to ask once the change is undone.
        form.e_login->setText(QString());
        QVERIFY(form.exitProgram());
    }

    // Last: the save protects the password under a key of its own, which keepThePasswordKeyHere
    // keeps in the test's folder by taking the desktop's keyring, and its session bus, away.
    void savingTheOption_makesAndRemovesTheAutostartEntry()
    {
        TaForm1& form = open({});
        m_settings->keepThePasswordKeyHere();
        const QString entry = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + u"/autostart/%1.desktop"_s.arg(orvika::app::desktopEntryId());
        QFile::remove(entry);
        orvika::testing::MessageBoxWatcher boxes;

        form.chbx_autostart->setChecked(true);
        form.BitBtn1Click();
        QVERIFY(m_settings->readIni().contains("[session]\r\nautostart=1\r\nminimized=0\r\nclose_to_tray=0\r\n"));
        QFile made(entry);
        QVERIFY(made.open(QIODevice::ReadOnly));
        QCOMPARE(made.readAll(), Autostart::entryText(QCoreApplication::applicationFilePath()).toUtf8());

        form.chbx_autostart->setChecked(false);
        form.BitBtn1Click();
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(boxes.texts(), (QStringList{u"Записано"_s, u"Записано"_s}));
    }
};

ORVIKA_GUI_TEST_MAIN(DesktopSessionTest)
#include "tst_desktop_session.moc"
