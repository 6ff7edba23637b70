#include "gui_test_main.h"
#include "local_test_site.h"
#include "message_box_watcher.h"
#include "pane_waits.h"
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
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <memory>

using namespace Qt::StringLiterals;
using orvika::testing::LocalTestSite;
using orvika::testing::MessageBoxWatcher;

// What the window does beyond its laid-out controls when it starts and when Enter is pressed
// in the URL field.
class WindowHabitsTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    QWebEngineProfile m_profile; // off the record: nothing of the tests stays on disk
    QTemporaryDir m_folder;
    std::unique_ptr<TaForm1> m_form;

    QString iniPath() const { return m_folder.filePath(u"orvika.ini"_s); }

    void writeIni(const QByteArray& bytes)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray readIni() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TaForm1* openWindow()
    {
        m_form.reset();
        m_form = std::make_unique<TaForm1>(m_site.url(), &m_profile, [this] { return iniPath().toStdString(); });
        return m_form.get();
    }

    TaForm1* shownWindow()
    {
        TaForm1* form = openWindow();
        form->show();
        if (!QTest::qWaitForWindowExposed(form))
            return nullptr;
        form->activateWindow();
        return QTest::qWaitForWindowActive(form) ? form : nullptr;
    }

    static bool signInStarted(const TaForm1& form)
    {
        return form.Timer_vhod->isArmed() || form.BitBtn4->isEnabled();
    }

private slots:
    void initTestCase()
    {
        // The key that protects the password goes to a folder of the test's own.
        qputenv("XDG_DATA_HOME", m_folder.filePath(u"data"_s).toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QVERIFY(m_site.start());
        m_site.setPage(u"/"_s, "<h1>Биржа</h1><a href=\"/login/\">Вход</a>");
        m_site.setPage(u"/jobs/"_s, "<h1>Заказы</h1>");
    }

    void cleanup()
    {
        m_form.reset();
        QFile::remove(iniPath());
    }

    void automaticSignInAtStart_bringsTheBrowserTabForward_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("browserInFront");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("automatic sign-in on") << QByteArray("[work]\r\nauto=1\r\n") << true << QStringList();
        QTest::newRow("automatic sign-in off") << QByteArray("[work]\r\nauto=0\r\n") << false << QStringList();
        QTest::newRow("no settings file") << QByteArray() << false << QStringList();
        QTest::newRow("on, but the URL field names no web page")
            << QByteArray("[url]\r\nurl=javascript:alert(1)\r\n[work]\r\nauto=1\r\n") << false
            << QStringList{u"'javascript:alert(1)' is not a web address."_s};
    }

    void automaticSignInAtStart_bringsTheBrowserTabForward()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, browserInFront);
        QFETCH(QStringList, boxes);
        if (!settings.isEmpty())
            writeIni(settings);
        MessageBoxWatcher shown;

        TaForm1* form = openWindow();

        QCOMPARE(shown.texts(), boxes);
        QCOMPARE(form->PageControl1->currentWidget(), browserInFront ? form->TabSheet1 : form->TabSheet2);
        QCOMPARE(signInStarted(*form), browserInFront);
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
        QTest::newRow("a page of the site") << u"http://127.0.0.1:%1/jobs/"_s << int(Qt::Key_Return) << u"/jobs/"_s
                                            << QString();
        QTest::newRow("keypad Enter") << u"http://127.0.0.1:%1/jobs/"_s << int(Qt::Key_Enter) << u"/jobs/"_s
                                      << QString();
        QTest::newRow("no scheme: the home address's") << u"127.0.0.1:%1/jobs/"_s << int(Qt::Key_Return)
                                                       << u"/jobs/"_s << QString();
        QTest::newRow("no web page") << u"javascript:document.title='%1'"_s << int(Qt::Key_Return) << QString()
                                     << u"'javascript:document.title='%1'' is not a web address."_s;
    }

    void enterInTheUrlField_opensTheAddressWithoutASignIn()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, opened);
        QFETCH(QString, errorBox);
        typed = typed.arg(m_site.port());
        TaForm1* form = shownWindow();
        QVERIFY(form);
        // Ticked, so that "Сайт" would start the chain; Enter must not.
        form->chbx_auto->setChecked(true);
        form->e_url->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form->e_url->hasFocus());
        form->e_url->setText(typed);
        m_site.clearRequests();
        QSignalSpy loaded(form->wb, &QWebEngineView::loadFinished);
        MessageBoxWatcher boxes;

        QTest::keyClick(form->e_url, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        if (opened.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList{errorBox.arg(m_site.port())});
            QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet2);
            QVERIFY(form->wb->url().isEmpty());
        } else {
            QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
            QVERIFY(loaded.wait(orvika::testing::kPageTimeoutMs));
            QCOMPARE(form->wb->url(), m_site.url(opened));
            QCOMPARE(m_site.requestsFor(opened).size(), 1);
            QVERIFY(boxes.texts().isEmpty());
        }
        QVERIFY(!signInStarted(*form));
        QCOMPARE(form->e_url->text(), typed);
        QVERIFY(!QFile::exists(iniPath())); // nothing saved
    }
};

ORVIKA_GUI_TEST_MAIN(WindowHabitsTest)
#include "tst_window_habits.moc"
