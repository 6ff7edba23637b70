#include "form_fixture.h"
#include "gui_test_main.h"
#include "message_box_watcher.h"
#include "settings_window.h"
#include "sign_in_fixture.h"
#include "stored_sign_in.h"
#include <app/new_item_alerts.h>
#include <app/program_parts.h>
#include <app/window/elided_label.h>
#include <secrets/secret_text.h>
#include <settings/options_file.h>
#include <signin/credentials.h>
#include <signin/step_timer.h>
#include <watcher/notification_watcher.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using orvika::testing::LocalTestSite;
using orvika::testing::MessageBoxWatcher;
using orvika::testing::serveSignIn;

namespace {

const QString kHome = u"http://127.0.0.1:9/"_s;

// The state of the window that loading and saving touch, in one comparable line.
QString optionsState(const TaForm1& form)
{
    return u"pos=%1,%2 size=%3x%4 max=%5 login=[%6] passwd=[%7] url=%8 delays=%9/%10,%11/%12,%13/%14 auto=%15 "
           "started=%16 cur=[%17][%18] watch=%19/%20"_s.arg(form.x())
               .arg(form.y())
               .arg(form.frameGeometry().width())
               .arg(form.frameGeometry().height())
               .arg(form.isMaximized())
               .arg(form.e_login->text(), form.e_passwd->text(), form.e_url->text())
               .arg(form.Spinedit1->text())
               .arg(form.Timer_vhod->interval())
               .arg(form.SpinEdit2->text())
               .arg(form.Timer_login->interval())
               .arg(form.SpinEdit3->text())
               .arg(form.Timer_login2->interval())
               .arg(form.chbx_auto->isChecked())
               .arg(form.BitBtn4->isEnabled() && form.Timer_vhod->isArmed())
               .arg(form.parts().credentials().cur_login, form.parts().credentials().cur_passwd)
               .arg(form.chbx_watch->isChecked())
               .arg(form.SpinEdit_watch->text());
}

// The display is one screen of at least 1280 × 1000, on which the laid-out window and the
// positions and sizes below fit as they are.
const QString kDesignState = u"pos=15,47 size=1253x874 max=0 login=[] passwd=[] url=http://127.0.0.1:9/ "
                             "delays=300/300,300/300,300/300 auto=0 started=0 cur=[][] watch=0/5"_s;

QByteArray utf16BeFile(const QString& text)
{
    return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(text);
}

QString utf16BeRefusal(const QString& iniPath)
{
    return u"Файл настроек %1 записан в кодировке UTF-16BE, которую программа не читает; "
           "он оставлен как есть. Сохраните его в кодировке windows-1251 или UTF-16LE."_s.arg(
               QFileInfo(iniPath).absoluteFilePath());
}

} // namespace

// What the window does with the options: the form shows what the file gives and the program
// follows it (the window placed and fitted, the credentials, the step timers, "Сайт" pressed),
// the error box after what came before the error; a save shows "Записано" and takes effect,
// one that fails shows why and changes nothing. The file's own rules are tst_options_file's.
class OptionsFormTest final : public QObject
{
    Q_OBJECT

    orvika::testing::SettingsFolder m_settings;
    QWebEngineProfile m_profile;
    std::unique_ptr<TaForm1> m_form;

    orvika::signin::Credentials& credentials() const { return m_form->parts().credentials(); }

    TaForm1* openWindow(const QString& home = kHome)
    {
        return orvika::testing::reopenWindow(m_form, QUrl(home), m_profile, m_settings);
    }

private slots:
    void initTestCase() { m_settings.keepThePasswordKeyHere(); }

    void cleanup()
    {
        m_form.reset();
        m_settings.removeIni();
    }

    void loading_showsWhatTheFileHoldsAndTakesEffect_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("errorBox");

        QTest::newRow("no file") << QByteArray() << kDesignState << QString();
        // A position off the screen is moved into it, and the fields bring the numbers into their
        // range, which the timers take.
        QTest::newRow("every option, out of range where it can be")
            << QByteArray(
                   "[form1]\r\nleft=-20\r\ntop=-10\r\n[login]\r\nlogin=\" \xC8\xE2\xE0\xED \"\r\npasswd=hunter2\r\n"
                   "[url]\r\nurl=http://127.0.0.1:9/jobs/\r\n[timers]\r\n1=\r\n2=50\r\n3=200000\r\n"
                   "[work]\r\nauto=1\r\n[watch]\r\non=1\r\nminutes=0\r\n")
            << u"pos=0,0 size=1253x874 max=0 login=[ Иван ] passwd=[hunter2] url=http://127.0.0.1:9/jobs/ "
               "delays=300/300,100/100,100000/100000 auto=1 started=1 cur=[ Иван ][hunter2] watch=1/1"_s
            << QString();
        QTest::newRow("size and maximized state")
            << QByteArray("[form1]\r\nleft=20\r\ntop=30\r\nwidth=900\r\nheight=$200\r\nmaximized=1\r\n")
            << u"pos=20,30 size=900x512 max=1 login=[] passwd=[] url=http://127.0.0.1:9/ "
               "delays=100/100,100/100,100/100 auto=0 started=0 cur=[][] watch=0/5"_s
            << QString();
        // A value in error keeps its design state; the others load and take effect all the same.
        QTest::newRow("left applied, then top not a number")
            << QByteArray("[form1]\r\nleft=20\r\ntop=x\r\n[work]\r\nauto=1\r\n")
            << u"pos=20,47 size=1253x874 max=0 login=[] passwd=[] url=http://127.0.0.1:9/ "
               "delays=100/100,100/100,100/100 auto=1 started=1 cur=[][] watch=0/5"_s
            << u"«x» не является целым числом."_s;
        QTest::newRow("a delay that is no number keeps its own")
            << QByteArray("[login]\r\nlogin=bob\r\n[timers]\r\n1=500\r\n2=-\r\n3=700\r\n[work]\r\nauto=1\r\n")
            << u"pos=15,47 size=1253x874 max=0 login=[bob] passwd=[] url=http://127.0.0.1:9/ "
               "delays=500/500,300/300,700/700 auto=1 started=1 cur=[bob][] watch=0/5"_s
            << u"«-» не является целым числом."_s;
        // "Сайт" is pressed before the error in the watcher's section stops the loading.
        QTest::newRow("watcher minutes that are no number")
            << QByteArray("[work]\r\nauto=1\r\n[watch]\r\non=1\r\nminutes=5m\r\n")
            << u"pos=15,47 size=1253x874 max=0 login=[] passwd=[] url=http://127.0.0.1:9/ "
               "delays=100/100,100/100,100/100 auto=1 started=1 cur=[][] watch=1/5"_s
            << u"«5m» не является целым числом."_s;
        // The watcher's section has always come after the start of the sign-in, and a start that
        // fails ends the loading before it.
        QTest::newRow("automatic sign-in to an address that is no web page")
            << QByteArray("[url]\r\nurl=javascript:alert(1)\r\n[work]\r\nauto=1\r\n[watch]\r\non=1\r\nminutes=9\r\n")
            << u"pos=15,47 size=1253x874 max=0 login=[] passwd=[] url=javascript:alert(1) "
               "delays=100/100,100/100,100/100 auto=1 started=0 cur=[][] watch=0/5"_s
            << u"«javascript:alert(1)» не является веб-адресом."_s;
        QTest::newRow("a UTF-16BE file") << utf16BeFile(u"[login]\r\nlogin=bob\r\n"_s) << kDesignState
                                         << utf16BeRefusal(m_settings.iniPath());
    }

    void loading_showsWhatTheFileHoldsAndTakesEffect()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, state);
        QFETCH(QString, errorBox);
        if (!file.isNull())
            m_settings.writeIni(file);

        MessageBoxWatcher boxes;
        TaForm1* form = openWindow();
        QCOMPARE(optionsState(*form), state);
        QCOMPARE(boxes.texts(), errorBox.isEmpty() ? QStringList() : QStringList{errorBox});
        if (!errorBox.isEmpty()) {
            QCOMPARE(boxes.boxes.constFirst().caption, u"Окно orvika"_s);
            QCOMPARE(boxes.boxes.constFirst().icon, QMessageBox::Critical);
        }
        // What loading ended with is what closing compares with: nothing has changed yet.
        QVERIFY(form->parts().mayClose());
    }

    void saving_confirmsAndTakesEffect()
    {
        TaForm1* form = openWindow();
        form->move(20, 30);
        form->e_url->setText(u" https://site.example/?a=b\t"_s);
        form->e_login->setText(u"  Иван\t"_s);
        form->e_passwd->setText(u" секрет 42 "_s);
        form->chbx_auto->setChecked(true);
        form->SpinEdit2->setValue(450);
        form->chbx_watch->setChecked(true);
        form->SpinEdit_watch->setValue(12);
        QVERIFY(!form->parts().watcher()->isOn());
        MessageBoxWatcher boxes;

        form->BitBtn1->click();

        QCOMPARE(boxes.texts(), QStringList{u"Записано"_s});
        QCOMPARE(boxes.boxes.constFirst().icon, QMessageBox::NoIcon);
        QVERIFY2(m_settings.readIni().startsWith("[form1]\r\ntop=30\r\nleft=20\r\n"), m_settings.readIni().constData());
        // The credentials as stored, without the blanks around them.
        QCOMPARE(credentials().cur_login, u"Иван"_s);
        QCOMPARE(credentials().cur_passwd, u"секрет 42"_s);
        QVERIFY(credentials().cur_passwd.isDetached()); // characters of its own, which wiping reaches
        QCOMPARE(form->e_login->text(), u"  Иван\t"_s); // the box keeps what was typed
        QCOMPARE(form->Timer_login->interval(), 450);
        QVERIFY(!form->Timer_vhod->isArmed());    // saving starts nothing
        QVERIFY(form->parts().watcher()->isOn()); // but the watcher, one interval later
        QVERIFY(form->parts().mayClose());        // nothing changed since the save

        // The next start reads it all back.
        form->move(15, 47);
        form = openWindow();
        QCOMPARE(form->pos(), QPoint(20, 30));
        QCOMPARE(form->e_passwd->text(), u"секрет 42"_s);
        QCOMPARE(credentials().cur_passwd, u"секрет 42"_s);
        // Not the box's characters: those are the box's to keep, wiping could not reach them.
        QVERIFY(!credentials().cur_passwd.isSharedWith(form->e_passwd->text()));
        QVERIFY(credentials().cur_passwd.isDetached());
        QCOMPARE(form->e_url->text(), u"https://site.example/?a=b"_s); // stored without the blanks around it
        QVERIFY(form->chbx_watch->isChecked());
        QCOMPARE(form->SpinEdit_watch->value(), 12);

        // Letting go of the credentials, as closing the window does, empties them.
        m_form->parts().credentials().wipe();
        QVERIFY(credentials().cur_login.isEmpty());
        QVERIFY(credentials().cur_passwd.isEmpty());
    }

    // A save that is refused before its first write, or whose first write fails, shows why in
    // the error box and changes nothing in the program either.
    void saving_thatFails_showsWhyAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("errorBox");
        QTest::addColumn<int>("fillDelay"); // the second timer's, as loaded

        const QByteArray oldFile = "[login]\r\nlogin=old\r\npasswd=oldpw\r\n[timers]\r\n1=500\r\n2=600\r\n3=700\r\n";
        QTest::newRow("a value the file cannot hold")
            << oldFile << u"bob\nsmith"_s << false << u"В поле «логин» есть перевод строки. Ничего не записано."_s
            << 600;
        QTest::newRow("a read-only file")
            << oldFile << u"new"_s << true
            << u"Не удаётся записать файл настроек %1."_s.arg(QFileInfo(m_settings.iniPath()).absoluteFilePath())
            << 600;
        QTest::newRow("a UTF-16BE file") << utf16BeFile(u"[login]\r\nlogin=old\r\n"_s) << u"alice"_s << false
                                         << utf16BeRefusal(m_settings.iniPath()) << 300;
    }

    void saving_thatFails_showsWhyAndChangesNothing()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, login);
        QFETCH(bool, readOnly);
        QFETCH(QString, errorBox);
        QFETCH(int, fillDelay);
        m_settings.writeIni(file);
        TaForm1* form = [this] {
            MessageBoxWatcher atStart; // the UTF-16BE file is refused at start as well
            return openWindow();
        }();
        const QString loginBefore = credentials().cur_login;
        const QString passwordBefore = credentials().cur_passwd;
        if (readOnly)
            QVERIFY(
                QFile::setPermissions(m_settings.iniPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        form->e_login->setText(login);
        form->e_passwd->setText(u"newpw"_s);
        form->SpinEdit2->setValue(900);
        MessageBoxWatcher boxes;

        form->BitBtn1->click();

        QCOMPARE(boxes.texts(), QStringList{errorBox});
        QCOMPARE(boxes.boxes.constFirst().icon, QMessageBox::Critical);
        QCOMPARE(m_settings.readIni(), file);
        QCOMPARE(credentials().cur_login, loginBefore);
        QCOMPARE(credentials().cur_passwd, passwordBefore);
        QCOMPARE(form->Timer_login->interval(), fillDelay);
        QVERIFY(!form->parts().watcher()->isOn());
    }

    void saving_keepsTheNormalPlaceOfAMaximizedWindow()
    {
        TaForm1* form = openWindow();
        form->move(20, 30);
        form->resize(1000, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QRect normal = form->frameGeometry();
        form->showMaximized();
        QTRY_VERIFY(form->isMaximized());
        MessageBoxWatcher boxes;

        form->BitBtn1->click();

        QCOMPARE(boxes.texts(), QStringList{u"Записано"_s});
        const QByteArray expected = u"[form1]\r\ntop=%1\r\nleft=%2\r\nwidth=%3\r\nheight=%4\r\nmaximized=1\r\n"_s
                                        .arg(normal.y())
                                        .arg(normal.x())
                                        .arg(normal.width())
                                        .arg(normal.height())
                                        .toLatin1();
        QVERIFY2(m_settings.readIni().startsWith(expected), m_settings.readIni().constData());

        // The next start opens maximized, and its normal place is the saved one.
        form = openWindow();
        QVERIFY(form->isMaximized());
        QCOMPARE(
            optionsState(*form).section(u' ', 0, 2),
            u"pos=%1,%2 size=%3x%4 max=1"_s.arg(normal.x()).arg(normal.y()).arg(normal.width()).arg(normal.height()));
        boxes.boxes.clear();
        form->BitBtn1->click();
        QVERIFY2(m_settings.readIni().startsWith(expected), m_settings.readIni().constData()); // saved again as it was
    }

    // The stored password is in the program's protected form, but its key cannot be had (the
    // keyring locked or away): the window opens with every other option, sends nothing, and
    // says why; a save keeps the stored value; once the key is back the password is read and
    // the sign-in goes on by itself, without a restart. So does the phone's address with its
    // token: nothing goes to the phone until it opens, then the posts go there.
    void aPasswordThatDoesNotOpen_holdsTheSignInUntilItOpens()
    {
        LocalTestSite site;
        QVERIFY(site.start());
        serveSignIn(site);
        site.setHandler(u"/jobs"_s,
                        [](const orvika::testing::Request&) { return orvika::testing::Response::html("{}"); });
        orvika::settings::Options options = orvika::testing::automaticSignInOptions(site);
        options.watchMinutes = 5;
        QUrl phone = site.url(u"/jobs"_s);
        phone.setUserInfo(u"alice:tk_secret"_s);
        options.alerts.phone = phone.toString();
        orvika::settings::OptionsFile(m_settings.locator()).save(options);
        const auto passwordLine = [this] {
            const QByteArray file = m_settings.readIni();
            const qsizetype at = file.indexOf("passwd=v1:");
            return at < 0 ? QByteArray() : file.mid(at, file.indexOf('\n', at) - at);
        };
        const QByteArray stored = passwordLine();
        QVERIFY(!stored.isEmpty());
        const QString keyFile = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(u"orvika/password.key"_s);
        QVERIFY(QFile::rename(keyFile, keyFile + u".away"_s));
        const QString unread = orvika::settings::OptionsFile::kPasswordUnreadText.toString();

        TaForm1* form = [&] {
            MessageBoxWatcher atStart;
            TaForm1* opened = openWindow(site.url().toString());
            [&] {
                QCOMPARE(atStart.texts().size(), 1);
                QVERIFY(atStart.texts().constFirst().startsWith(unread + u"\nАдрес для телефона не расшифрован"_s));
            }();
            return opened;
        }();
        QCOMPARE(form->e_login->text(), u"bob"_s);
        QVERIFY(form->chbx_auto->isChecked());
        QCOMPARE(form->e_passwd->text(), QString());
        QCOMPARE(form->e_phone->text(), QString());
        QCOMPARE(credentials().cur_passwd, QString());
        const auto announceProject = [form] {
            orvika::watcher::Announcement project;
            project.title = u"Новое в списке"_s;
            project.text = u"Логотип"_s;
            form->parts().alerts()->announce(project);
        };
        announceProject();
        QCOMPARE(form->lbl_status->fullText(), unread);
        QVERIFY(!form->Timer_vhod->isArmed());
        // A save of the options keeps the stored value byte for byte.
        form->e_login->setText(u"bob2"_s);
        {
            MessageBoxWatcher confirmed;
            form->BitBtn1->click();
        }
        QCOMPARE(passwordLine(), stored);
        QVERIFY(m_settings.readIni().contains("login=bob2\r\n"));
        QVERIFY(!m_settings.readIni().contains("tk_secret"));
        QVERIFY(site.requests().isEmpty());
        // "Сайт" pressed meanwhile opens the site and starts no sign-in with an empty password.
        QSignalSpy arming(form->Timer_vhod, &orvika::signin::StepTimer::armedChanged);
        form->BitBtn2->click();
        QTRY_VERIFY_WITH_TIMEOUT(site.requestsFor(u"/"_s).size() == 1 && form->wb->isDocumentComplete(),
                                 orvika::testing::kPageTimeoutMs);
        QVERIFY(!orvika::testing::wasArmed(arming));
        QVERIFY(site.requestsFor(u"/signin"_s).isEmpty());
        QCOMPARE(form->lbl_status->fullText(), unread);

        QVERIFY(QFile::rename(keyFile + u".away"_s, keyFile));
        QTRY_COMPARE_WITH_TIMEOUT(site.requestsFor(u"/signin"_s).size(), 1, 3 * orvika::testing::kPageTimeoutMs);
        const QUrlQuery posted = site.requestsFor(u"/signin"_s).constFirst().form();
        QCOMPARE(posted.queryItemValue(u"login"_s), u"bob2"_s);
        QCOMPARE(posted.queryItemValue(u"passwd"_s), u"hunter2"_s);
        QCOMPARE(form->e_passwd->text(), u"hunter2"_s);
        QCOMPARE(form->e_phone->text(), phone.toString());
        QVERIFY(form->parts().mayClose()); // what was read is no change of the user's
        QVERIFY(site.requestsFor(u"/jobs"_s).isEmpty());
        announceProject();
        QTRY_COMPARE_WITH_TIMEOUT(site.requestsFor(u"/jobs"_s).size(), 1, orvika::testing::kPageTimeoutMs);
        QCOMPARE(site.requestsFor(u"/jobs"_s).constFirst().header("authorization"),
                 "Basic " + QByteArray("alice:tk_secret").toBase64());
        m_form.reset();
    }

    void savedSwitch_runsTheWholeSignInAtStartUp()
    {
        LocalTestSite site;
        QVERIFY(site.start());
        serveSignIn(site);
        site.setPage(u"/notification/"_s, "<a href=\"/job\" target=\"_blank\">job</a>");
        m_settings.writeIni("[url]\r\nurl=" + site.url().toEncoded()
                            + "\r\n[login]\r\nlogin=bob\r\npasswd=hunter2\r\n"
                              "[work]\r\nauto=1\r\n[timers]\r\n1=300\r\n2=300\r\n3=300\r\n");

        TaForm1* form = openWindow(site.url().toString());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1); // the run shows itself
        QSignalSpy rewritten(form->parts().chain()->retargeting(), &orvika::signin::LinkRetargeting::linksRetargeted);
        QVERIFY(rewritten.wait(orvika::testing::kPageTimeoutMs));
        const QUrlQuery posted = site.requestsFor(u"/signin"_s).constFirst().form();
        QCOMPARE(posted.queryItemValue(u"login"_s), u"bob"_s);
        QCOMPARE(posted.queryItemValue(u"passwd"_s), u"hunter2"_s);
        QCOMPARE(rewritten.constFirst().constFirst().toInt(), 1);
        m_form.reset();
    }
};

ORVIKA_GUI_TEST_MAIN(OptionsFormTest)
#include "tst_options_form.moc"
