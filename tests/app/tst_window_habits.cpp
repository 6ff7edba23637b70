/*
 * Opens the main window against a local web site and a settings folder of the tests' own, and
 * checks what happens at start, on Enter in the URL field, and on closing or exiting with edited
 * options. Data rows give the settings bytes, the edit, the answer to a message box and the
 * expected outcome; the test bodies turn them into a file, a window and a MessageBoxWatcher. The
 * settings file is written before the window opens, and a watcher exists before the action whose
 * boxes it records. cleanup() drops window and file between rows.
 */
#include "gui_test_main.h"
#include "local_test_site.h"
#include "message_box_watcher.h"
#include "pane_waits.h"
#include "settings_window.h"
#include <app/ta_form1.h>
#include <browser/browser_pane.h>
#include <signin/step_timer.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QWebEngineProfile>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using orvika::testing::LocalTestSite;
using orvika::testing::MessageBoxWatcher;

namespace {

const QString kCloseQuestion = u"Сохранить изменения настроек?"_s;

using Edit = std::function<void(TaForm1&)>;

} // namespace

// QFETCH and addColumn need a metatype for the row's edit function. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace that holds the
// alias.
Q_DECLARE_METATYPE(Edit)

// What the window does beyond its laid-out controls when it starts, when Enter is pressed in
// the URL field, and when it closes with options not saved.
class WindowHabitsTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    QWebEngineProfile m_profile; // off the record: nothing of the tests stays on disk
    orvika::testing::SettingsFolder m_settings;
    // Last of the members and so destroyed first: a web page has to be gone before the
    // QWebEngineProfile it uses.
    std::unique_ptr<TaForm1> m_form;

    // A row that needs settings has to write them before this call. The pointer is borrowed:
    // m_form owns the window, and cleanup() ends it.
    TaForm1* openWindow() { return orvika::testing::reopenWindow(m_form, m_site.url(), m_profile, m_settings); }

    // Returns null when the window is not exposed or not activated in time, so the caller has to
    // check the result. Activation is awaited besides exposure because a widget holds the keyboard
    // focus only in an active window, and the Enter test needs that focus.
    TaForm1* shownWindow()
    {
        TaForm1* form = openWindow();
        form->show();
        if (!QTest::qWaitForWindowExposed(form))
            return nullptr;
        form->activateWindow();
        return QTest::qWaitForWindowActive(form) ? form : nullptr;
    }

    // Two signs, because neither covers the other: the timer is armed only while its step is
    // pending, while BitBtn4 becomes enabled when BitBtn2 opens the site, even without automatic
    // sign-in.
    static bool signInStarted(const TaForm1& form) { return form.Timer_vhod->isArmed() || form.BitBtn4->isEnabled(); }

private slots:
    void initTestCase()
    {
        m_settings.keepThePasswordKeyHere();
        QVERIFY(m_site.start());
        m_site.setPage(u"/"_s, "<h1>Биржа</h1><a href=\"/login/\">Вход</a>");
        m_site.setPage(u"/jobs/"_s, "<h1>Заказы</h1>");
    }

    void cleanup()
    {
        // QtTest calls cleanup() after each data row, a failed one too. The window goes before its
        // file, and removing the file is what lets a row with empty settings start with none.
        m_form.reset();
        m_settings.removeIni();
    }

    void automaticSignInAtStart_bringsTheBrowserTabForward_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("browserInFront");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("automatic sign-in on") << QByteArray("[work]\r\nauto=1\r\n") << true << QStringList();
        QTest::newRow("automatic sign-in off") << QByteArray("[work]\r\nauto=0\r\n") << false << QStringList();
        QTest::newRow("no settings file") << QByteArray() << false << QStringList();
        // Automatic sign-in is on here as in the first row, but the address is refused with a box.
        // The expected result is then that of "off": the browser tab stays behind and no timer or
        // button shows a started chain.
        QTest::newRow("on, but the URL field names no web page")
            << QByteArray("[url]\r\nurl=javascript:alert(1)\r\n[work]\r\nauto=1\r\n") << false
            << QStringList{u"«javascript:alert(1)» не является веб-адресом."_s};
    }

    void automaticSignInAtStart_bringsTheBrowserTabForward()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, browserInFront);
        QFETCH(QStringList, boxes);
        if (!settings.isEmpty())
            m_settings.writeIni(settings);
        // Created before the window, because the refusal of the URL is raised while the window
        // opens. A watcher made afterwards would miss it.
        MessageBoxWatcher shown;

        TaForm1* form = openWindow();

        QCOMPARE(shown.texts(), boxes);
        QCOMPARE(form->PageControl1->currentWidget(), browserInFront ? form->TabSheet1 : form->TabSheet2);
        QCOMPARE(signInStarted(*form), browserInFront);
        // Showing a window can move the focus and with it the current tab, so the tab is compared
        // once before and once after the window is on screen.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->PageControl1->currentWidget(), browserInFront ? form->TabSheet1 : form->TabSheet2);
    }

    void enterInTheUrlField_opensTheAddressWithoutASignIn_data()
    {
        QTest::addColumn<QString>("typed"); // %1: the site's port
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opened"); // empty: nothing opens
        QTest::addColumn<QString>("errorBox");
        QTest::newRow("a page of the site")
            << u"http://127.0.0.1:%1/jobs/"_s << int(Qt::Key_Return) << u"/jobs/"_s << QString();
        QTest::newRow("keypad Enter") << u"http://127.0.0.1:%1/jobs/"_s << int(Qt::Key_Enter) << u"/jobs/"_s
                                      << QString();
        QTest::newRow("no scheme: the home address's")
            << u"127.0.0.1:%1/jobs/"_s << int(Qt::Key_Return) << u"/jobs/"_s << QString();
        // The script holds a %1 only because the port is put into all rows alike: with port 40000
        // both the typed text and the text expected in the box end in ='40000'.
        QTest::newRow("no web page") << u"javascript:document.title='%1'"_s << int(Qt::Key_Return) << QString()
                                     << u"«javascript:document.title='%1'» не является веб-адресом."_s;
    }

    void enterInTheUrlField_opensTheAddressWithoutASignIn()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, opened);
        QFETCH(QString, errorBox);
        // Done before the text reaches the field, so that the later comparison with the field's
        // content is against what was really typed.
        typed = typed.arg(m_site.port());
        TaForm1* form = shownWindow();
        QVERIFY(form);
        // Ticked, so that "Сайт" would start the chain; Enter must not.
        form->chbx_auto->setChecked(true);
        form->e_url->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form->e_url->hasFocus());
        form->e_url->setText(typed);
        // The counts below are about this key press alone, and so are the spy and the watcher,
        // which also start before the key goes down.
        m_site.clearRequests();
        QSignalSpy loaded(form->wb, &QWebEngineView::loadFinished);
        MessageBoxWatcher boxes;

        // A real keypad Enter carries the keypad modifier besides its own key code. Sending both
        // makes the second row take the same way as the hardware key.
        QTest::keyClick(form->e_url, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        if (opened.isEmpty()) {
            // Compared without waiting: the refusal's box has to come and go within the key press
            // itself.
            QCOMPARE(boxes.texts(), QStringList{errorBox.arg(m_site.port())});
            QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
            QVERIFY(form->wb->url().isEmpty());
        } else {
            QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
            // The tab has already changed by now, but the load ends later, through the event loop.
            // Nothing between the key press and this wait runs that loop, so the signal can't slip
            // past.
            QVERIFY(loaded.wait(orvika::testing::kPageTimeoutMs));
            QCOMPARE(form->wb->url(), m_site.url(opened));
            // Exactly one request: Enter must not load the address twice, for example once from
            // the field and once from a default button.
            QCOMPARE(m_site.requestsFor(opened).size(), 1);
            QVERIFY(boxes.texts().isEmpty());
        }
        QVERIFY(!signInStarted(*form));
        QCOMPARE(form->e_url->text(), typed);
        QVERIFY(!QFile::exists(m_settings.iniPath())); // nothing saved
    }

    // The columns "answer" and "asked" belong together: an empty answer with asked = true means
    // the box is closed without a button, and with asked = false it means no box is expected.
    void closingTheWindow_asksOnlyWhenAnOptionChanged_data()
    {
        QTest::addColumn<QByteArray>("settings"); // empty: no file
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("saved"); // what the file holds then; empty: as it was

        // Gives login, password, three delays and the watcher non-default values, so a row can
        // tell a comparison with what was loaded from a comparison with the built-in defaults.
        const QByteArray loaded = "[login]\r\nlogin=bob\r\npasswd=hunter2\r\n[timers]\r\n1=500\r\n2=600\r\n3=700\r\n"
                                  "[watch]\r\non=1\r\nminutes=12\r\n";
        const auto row = [](const char* name, const QByteArray& settings, Edit edit, const QString& answer, bool asked,
                            bool closes, const QByteArray& saved = {}) {
            QTest::newRow(name) << settings << edit << answer << asked << closes << saved;
        };
        const Edit nothing = [](TaForm1&) {};
        const Edit login = [](TaForm1& form) { form.e_login->setText(u"alice"_s); };
        row("nothing changed", {}, nothing, {}, false, true);
        row("nothing changed since loading", loaded, nothing, {}, false, true);
        // "abc" is no number, so loading stops with an error after the login was read. The partly
        // filled window is still the starting point, and closing it untouched must not ask.
        row("nothing changed since loading ended by an error", "[login]\r\nlogin=bob\r\n[timers]\r\n1=abc\r\n", nothing,
            {}, false, true);
        // Geometry is not an option: moving or resizing the window alone must not bring the
        // question.
        row(
            "the window moved and resized", loaded, [](TaForm1& form) { form.setGeometry(100, 120, 900, 700); }, {},
            false, true);
        // Tells a comparison of values from a mere "was edited" flag: the password goes hunter2,
        // other, hunter2 and the second delay 600, 999, 600, which ends where loading left them.
        row(
            "changed and changed back", loaded,
            [](TaForm1& form) {
                form.e_passwd->setText(u"other"_s);
                form.SpinEdit2->setValue(999);
                form.e_passwd->setText(u"hunter2"_s);
                form.SpinEdit2->setValue(600);
            },
            {}, false, true);
        // BitBtn1 saves during the edit, so the saved state becomes the new one to compare with.
        // The file holds on=0 before the window is closed, and closing has nothing left to ask.
        row(
            "changed, then saved", loaded,
            [](TaForm1& form) {
                form.chbx_watch->setChecked(false);
                form.BitBtn1->click();
            },
            {}, false, true, "[watch]\r\non=0\r\n");
        row("login changed, Отмена", loaded, login, u"Отмена"_s, true, false);
        row("login changed, the box closed without an answer", loaded, login, {}, true, false);
        row(
            "password changed, Не сохранять", loaded, [](TaForm1& form) { form.e_passwd->setText(u"x"_s); },
            u"Не сохранять"_s, true, true);
        // The last column is a piece of the file, not the whole: the line that carries the change,
        // with its CRLF, so that a longer value such as "alice2" would not match.
        row("login changed, Сохранить", loaded, login, u"Сохранить"_s, true, true, "login=alice\r\n");
        row(
            "URL changed, Сохранить", {}, [](TaForm1& form) { form.e_url->setText(u"https://other.example/"_s); },
            u"Сохранить"_s, true, true, "url=https://other.example/\r\n");
        row(
            "delay changed, Сохранить", loaded, [](TaForm1& form) { form.SpinEdit3->setValue(800); }, u"Сохранить"_s,
            true, true, "3=800\r\n");
        row(
            "automatic sign-in ticked, Сохранить", {}, [](TaForm1& form) { form.chbx_auto->setChecked(true); },
            u"Сохранить"_s, true, true, "auto=1\r\n");
        row(
            "watcher's minutes changed, Не сохранять", loaded, [](TaForm1& form) { form.SpinEdit_watch->setValue(3); },
            u"Не сохранять"_s, true, true);
    }

    void closingTheWindow_asksOnlyWhenAnOptionChanged()
    {
        QFETCH(QByteArray, settings);
        QFETCH(Edit, edit);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        QFETCH(QByteArray, saved);
        // No file at all is a different start from an empty file, so an empty column writes
        // nothing.
        if (!settings.isEmpty())
            m_settings.writeIni(settings);
        TaForm1* form = nullptr;
        {
            // Lives in a block of its own so that it is gone before the watcher with the row's
            // answer starts. Otherwise boxes from loading or saving would be counted with the
            // close question.
            MessageBoxWatcher earlier; // a loading error, "Записано" after a save among the edits
            form = openWindow();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            edit(*form);
        }
        // Read after the edits, not before: in the "changed, then saved" row the edit itself
        // writes the file, and only a change made by closing should count as one.
        const QByteArray before = m_settings.readIni();
        MessageBoxWatcher boxes(answer);

        // QWidget::close() returns false when the close event was refused, which is how "Отмена"
        // and a dismissed box keep the window.
        QCOMPARE(form->close(), closes);

        QCOMPARE(boxes.texts(), asked ? QStringList{kCloseQuestion} : QStringList());
        if (asked) {
            const MessageBoxWatcher::Box& question = boxes.boxes.constFirst();
            QCOMPARE(question.caption, u"Окно orvika"_s);
            QStringList buttons = question.buttons; // in the platform's order
            // Platforms order dialog buttons differently. Sorted by character code the three
            // labels stand as Н, О, С wherever the test runs.
            buttons.sort();
            QCOMPARE(buttons, QStringList({u"Не сохранять"_s, u"Отмена"_s, u"Сохранить"_s}));
        }
        QCOMPARE(form->isVisible(), !closes);
        // The file must be untouched after "Отмена", after "Не сохранять" and whenever nothing was
        // asked. The row that saved during its edits passes both this check and the next one.
        if (saved.isEmpty() || !asked)
            QCOMPARE(m_settings.readIni(), before);
        if (!saved.isEmpty())
            QVERIFY2(m_settings.readIni().contains(saved), m_settings.readIni().constData());
    }

    void closingTheWindow_staysOpenWhenTheSaveFails()
    {
        m_settings.writeIni("[login]\r\nlogin=bob\r\n");
        TaForm1* form = openWindow();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Code page 1251 has no such letters: the save refuses before its first write.
        form->e_login->setText(u"bob \u65E5\u672C"_s);
        // Answers the question with a save, which then fails and raises a second box; the watcher
        // records both in the order they came.
        MessageBoxWatcher boxes(u"Сохранить"_s);

        QVERIFY(!form->close());

        QCOMPARE(boxes.texts(),
                 QStringList({kCloseQuestion,
                              u"В поле «логин» есть знаки, которых нет в кодировке "
                              "файла настроек (windows-1251). Ничего не записано."_s}));
        QCOMPARE(boxes.boxes.at(1).icon, QMessageBox::Critical);
        QVERIFY(form->isVisible());
        // Compared byte for byte, not by a piece: a save that wrote some options before it met the
        // bad letters would show here.
        QCOMPARE(m_settings.readIni(), QByteArray("[login]\r\nlogin=bob\r\n"));
    }

    void exitFromTheTrayMenu_asksLikeClosing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("exits");
        QTest::newRow("Отмена") << u"Отмена"_s << false;
        QTest::newRow("Не сохранять") << u"Не сохранять"_s << true;
    }

    void exitFromTheTrayMenu_asksLikeClosing()
    {
        QFETCH(QString, answer);
        QFETCH(bool, exits);
        TaForm1* form = openWindow();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->hide(); // as in the tray
        form->e_login->setText(u"alice"_s);
        MessageBoxWatcher boxes(answer);

        // exitProgram() is called directly, as there is no tray to click. With the window hidden
        // the question has to come all the same, and the result says whether the program may end.
        QCOMPARE(form->exitProgram(), exits);

        QCOMPARE(boxes.texts(), QStringList{kCloseQuestion});
        // Neither answer saves, and the row started without a file, so there must be none now.
        QVERIFY(!QFile::exists(m_settings.iniPath()));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the code moc generates for it has to be
// included here, after the class is complete.
ORVIKA_GUI_TEST_MAIN(WindowHabitsTest)
#include "tst_window_habits.moc"
