#include "browser_pane.h"
#include "gui_test_main.h"
#include "minimize_rule.h"
#include "notification_watcher.h"
#include "notification_wiring.h"
#include "pane_waits.h"
#include "step_timer.h"
#include "ta_form1.h"
#include "tray_icon.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <memory>

using namespace Qt::StringLiterals;
using orvika::automation::StepTimer;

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

    QWebEngineProfile m_profile; // off the record: nothing of the tests stays on disk
    QTemporaryDir m_settingsFolder; // and no settings file in it
    std::unique_ptr<TaForm1> m_form;

    TaForm1* freshForm()
    {
        m_form.reset();
        m_form = std::make_unique<TaForm1>(QUrl(u"http://127.0.0.1:9/"_s), &m_profile, [this] {
            return m_settingsFolder.filePath(u"orvika.ini"_s).toStdString();
        });
        return m_form.get();
    }

    // Presses Tab from `first` and returns where the focus went, in order.
    QStringList tabbingFrom(QWidget* first, int presses)
    {
        first->setFocus(Qt::TabFocusReason);
        QStringList visited{first->objectName()};
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The pane hands the focus on to the engine's own widget, which may come a moment later.
            [[maybe_unused]] const bool settled = QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000);
            QWidget* focused = QApplication::focusWidget();
            while (focused && focused->objectName().isEmpty())
                focused = focused->parentWidget(); // a spin box's or the pane's inner widget
            visited << (focused ? focused->objectName() : u"(none)"_s);
        }
        return visited;
    }

private slots:
    void cleanup() { m_form.reset(); }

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

        QCOMPARE(tabbingFrom(form->e_login, 9),
                 QStringList({u"e_login"_s, u"e_passwd"_s, u"BitBtn1"_s, u"e_url"_s, u"Spinedit1"_s,
                              u"SpinEdit2"_s, u"SpinEdit3"_s, u"chbx_auto"_s, u"chbx_watch"_s,
                              u"SpinEdit_watch"_s}));

        form->PageControl1->setCurrentWidget(form->TabSheet1);
        // The engine's own widget, which takes the pane's focus, exists once a page is shown.
        QVERIFY(orvika::testing::loadAndWait(*form->wb, QUrl(u"about:blank"_s)));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Disabled buttons are passed over.
        QCOMPARE(tabbingFrom(form->BitBtn2, 2), QStringList({u"BitBtn2"_s, u"btn_patch"_s, u"wb"_s}));
        for (QPushButton* later : {form->BitBtn4, form->BitBtn3, form->BitBtn5})
            later->setEnabled(true);
        QCOMPARE(tabbingFrom(form->BitBtn2, 5),
                 QStringList({u"BitBtn2"_s, u"BitBtn4"_s, u"BitBtn3"_s, u"BitBtn5"_s, u"btn_patch"_s, u"wb"_s}));
    }

    void trayIcon_tellsHowManyNotificationsWait()
    {
        TaForm1* form = freshForm();
        orvika::app::TrayIcon* tray = form->notificationWiring()->tray();
        QCOMPARE(tray->toolTip(), u"Новых уведомлений: 0"_s);
        emit form->notificationWiring()->watcher()->unseenCountChanged(3);
        QCOMPARE(tray->toolTip(), u"Новых уведомлений: 3"_s);
        QVERIFY(!tray->isShown()); // the watcher is off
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
};

ORVIKA_GUI_TEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
