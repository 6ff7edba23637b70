#include <signin/credentials.h>
#include "form_fixture.h"
#include "gui_test_main.h"
#include "message_box_watcher.h"
#include <secrets/secret_text.h>
#include <watcher/notification_watcher.h>
#include <app/program_parts.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>

#include <filesystem>

using namespace Qt::StringLiterals;
using orvika::testing::LocalTestSite;
using orvika::testing::MessageBoxWatcher;

namespace {

const QString kHome = u"http://127.0.0.1:9/"_s;

// The state of the window that loading and saving touch, in one comparable line.
QString optionsState(const TaForm1& form)
{
    return u"pos=%1,%2 login=[%3] passwd=[%4] url=%5 delays=%6/%7,%8/%9,%10/%11 auto=%12 started=%13 "
           "cur=[%14][%15] watch=%16/%17"_s
        .arg(form.x())
        .arg(form.y())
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

const QString kDesignState = u"pos=15,47 login=[] passwd=[] url=http://127.0.0.1:9/ delays=300/300,300/300,300/300 "
                             "auto=0 started=0 cur=[][] watch=0/5"_s;

} // namespace

class OptionsFileTest final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QWebEngineProfile m_profile;
    std::unique_ptr<TaForm1> m_form;

    orvika::signin::Credentials& credentials() const { return m_form->parts().credentials(); }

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

    TaForm1* openWindow(const QString& home = kHome)
    {
        m_form.reset();
        m_form = std::make_unique<TaForm1>(QUrl(home), &m_profile,
                                           [this] { return iniPath().toStdString(); });
        return m_form.get();
    }

private slots:
    void initTestCase()
    {
        // The key that protects the password goes to a folder of the test's own.
        qputenv("XDG_DATA_HOME", m_folder.filePath(u"data"_s).toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void cleanup()
    {
        m_form.reset();
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(iniPath());
    }

    void loading_appliesWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("errorBox");

        const auto state = [](const QByteArray& changes) {
            QString result = kDesignState;
            for (const QString& change : QString::fromUtf8(changes).split(u';', Qt::SkipEmptyParts)) {
                const QString key = change.section(u'=', 0, 0) + u'=';
                const qsizetype at = result.indexOf(key);
                const qsizetype end = result.indexOf(QRegularExpression(u" [a-z]+="_s), at);
                result.replace(at, (end < 0 ? result.size() : end) - at, change);
            }
            return result;
        };
        // A file without the delays reads them as "0", which the fields raise to their minimum.
        const char* lowest = "delays=100/100,100/100,100/100;";
        QTest::newRow("no file") << QByteArray() << kDesignState << QString();
        QTest::newRow("only the switch on")
            << QByteArray("[work]\r\nauto=1\r\n") << state("delays=100/100,100/100,100/100;auto=1;started=1")
            << QString();
        QTest::newRow("left not a number") << QByteArray("[form1]\r\nleft=abc\r\ntop=100\r\n[login]\r\nlogin=bob\r\n")
                                           << kDesignState << u"'abc' is not a valid integer value."_s;
        QTest::newRow("left applied, then top not a number")
            << QByteArray("[form1]\r\nleft=200\r\ntop=x\r\n[work]\r\nauto=1\r\n") << state("pos=200,47")
            << u"'x' is not a valid integer value."_s;
        QTest::newRow("position as read, negative and hexadecimal")
            << QByteArray("[form1]\r\nleft=-20\r\ntop=$40\r\n") << state(QByteArray(lowest) + "pos=-20,64")
            << QString();
        QTest::newRow("delays clamped, an empty one skipped")
            << QByteArray("[timers]\r\n1=\r\n2=50\r\n3=200000\r\n") << state("delays=300/300,100/100,100000/100000")
            << QString();
        QTest::newRow("a delay that is no number stops the loading")
            << QByteArray("[timers]\r\n1=500\r\n2=-\r\n3=700\r\n[work]\r\nauto=1\r\n")
            << state("delays=500/500,300/300,300/300") << u"'-' is not a valid integer value."_s;
        QTest::newRow("switch 01") << QByteArray("[work]\r\nauto=01\r\n") << state(lowest) << QString();
        QTest::newRow("switch true") << QByteArray("[work]\r\nauto=true\r\n") << state(lowest) << QString();
        QTest::newRow("switch 1 among blanks")
            << QByteArray("[Work]\r\n  AUTO  =  1  \r\n") << state(QByteArray(lowest) + "auto=1;started=1")
            << QString();
        QTest::newRow("credentials as written, plain password, Cyrillic login")
            << QByteArray("[login]\r\nlogin=\" \xC8\xE2\xE0\xED \"\r\npasswd=hunter2\r\n")
            << state(QByteArray(lowest) + "login=[ Иван ];passwd=[hunter2];cur=[ Иван ][hunter2]") << QString();
        // Files edited by hand for the Windows reader read the same here.
        const QByteArray wholeFile = "[form1]|left=40|top=30|[login]|login=bob|passwd=hunter2|[url]|"
                                     "url=https://site.example/|[timers]|1=500|2=600|3=700|[work]|auto=0|";
        const QByteArray wholeState = "pos=40,30;login=[bob];passwd=[hunter2];url=https://site.example/;"
                                      "delays=500/500,600/600,700/700;cur=[bob][hunter2]";
        QTest::newRow("lines ending CR alone") << QByteArray(wholeFile).replace('|', "\r") << state(wholeState)
                                               << QString();
        QTest::newRow("lines ending CR CR LF, no CR in any value")
            << QByteArray(wholeFile).replace('|', "\r\r\n") << state(wholeState) << QString();
        QTest::newRow("a CR inside the url value ends it")
            << QByteArray("[url]\r\nurl=https://site.example/\rpath\r\n")
            << state(QByteArray(lowest) + "url=https://site.example/") << QString();
        QTest::newRow("headers with blanks inside the brackets, a comment after them, or no ]")
            << QByteArray("[ login ] ; by hand\r\nlogin=bob\r\n[\tform1\r\nleft=40\r\n[work]x]\r\nauto=1\r\n")
            << state(QByteArray(lowest) + "pos=40,47;login=[bob];cur=[bob][];auto=1;started=1") << QString();
        QTest::newRow("vertical tabs around a key and its value")
            << QByteArray("[login]\r\n\vlogin\v=\vbob\v\r\n")
            << state(QByteArray(lowest) + "login=[bob];cur=[bob][]") << QString();
        QTest::newRow("a NUL ends a number") << "[form1]\r\nleft=ab\0cd\r\n"_ba << kDesignState
                                            << u"'ab' is not a valid integer value."_s;
        QTest::newRow("url with equals signs")
            << QByteArray("[url]\r\nurl=https://site.example/?a=1&b=2\r\n")
            << state(QByteArray(lowest) + "url=https://site.example/?a=1&b=2") << QString();
        QTest::newRow("watcher on every 15 minutes")
            << QByteArray("[watch]\r\non=1\r\nminutes=15\r\n") << state(QByteArray(lowest) + "watch=1/15") << QString();
        QTest::newRow("watcher minutes brought to the nearer bound")
            << QByteArray("[watch]\r\non=1\r\nminutes=0\r\n") << state(QByteArray(lowest) + "watch=1/1") << QString();
        QTest::newRow("watcher minutes above the range")
            << QByteArray("[watch]\r\nminutes=$FF\r\n") << state(QByteArray(lowest) + "watch=0/60") << QString();
        QTest::newRow("watcher switch other than 1")
            << QByteArray("[watch]\r\non=yes\r\n") << state(QByteArray(lowest)) << QString();
        QTest::newRow("watcher minutes that are no number")
            << QByteArray("[work]\r\nauto=1\r\n[watch]\r\non=1\r\nminutes=5m\r\n")
            << state(QByteArray(lowest) + "auto=1;started=1;watch=1/5") << u"'5m' is not a valid integer value."_s;
        QTest::newRow("watcher after a delay that is no number: not loaded")
            << QByteArray("[timers]\r\n1=x\r\n[watch]\r\non=1\r\nminutes=9\r\n") << kDesignState
            << u"'x' is not a valid integer value."_s;
    }

    void loading_appliesWhatTheFileHolds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, state);
        QFETCH(QString, errorBox);
        if (!file.isNull())
            writeIni(file);

        MessageBoxWatcher boxes;
        TaForm1* form = openWindow();
        QCOMPARE(optionsState(*form), state);
        QCOMPARE(boxes.texts(), errorBox.isEmpty() ? QStringList() : QStringList{errorBox});
        if (!errorBox.isEmpty()) {
            QCOMPARE(boxes.boxes.constFirst().caption, u"Окно orvika"_s);
            QCOMPARE(boxes.boxes.constFirst().icon, QMessageBox::Critical);
        }
        QCOMPARE(QFile::exists(iniPath()), !file.isNull()); // reading never creates the file
        QCOMPARE(readIni(), file);
    }

    void saving_writesEveryOptionInOrderAndConfirms()
    {
        TaForm1* form = openWindow();
        form->move(40, 30);
        form->e_url->setText(u" https://site.example/?a=b "_s);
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
        const QByteArray bytes = readIni();
        const QRegularExpression layout(QStringLiteral(
            "^\\[form1\\]\r\ntop=30\r\nleft=40\r\n\\[url\\]\r\nurl= https://site.example/\\?a=b \r\n"
            "\\[login\\]\r\nlogin=\xC8\xE2\xE0\xED\r\npasswd=v1:[A-Za-z0-9+/=]+\r\n\\[work\\]\r\nauto=1\r\n"
            "\\[timers\\]\r\n1=300\r\n2=450\r\n3=300\r\n\\[watch\\]\r\non=1\r\nminutes=12\r\n$"));
        QVERIFY2(layout.match(QString::fromLatin1(bytes)).hasMatch(), bytes.constData());
        QVERIFY(!bytes.contains("\xF1\xE5\xEA\xF0\xE5\xF2")); // the password's own bytes
        QVERIFY(!bytes.contains(u"секрет"_s.toUtf8()));
        QCOMPARE(credentials().cur_login, u"Иван"_s);
        QCOMPARE(credentials().cur_passwd, u"секрет 42"_s);
        QVERIFY(credentials().cur_passwd.isDetached()); // characters of its own, which wiping reaches
        QCOMPARE(form->e_login->text(), u"  Иван\t"_s); // the box keeps what was typed
        QCOMPARE(form->Timer_login->interval(), 450);
        QVERIFY(!form->Timer_vhod->isArmed()); // saving starts nothing
        // A new file is its owner's alone: it holds the login.
        QCOMPARE(std::filesystem::status(iniPath().toStdString()).permissions(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        QVERIFY(form->parts().watcher()->isOn()); // but the watcher, one interval later

        // The next start reads it all back.
        form->move(15, 47);
        form = openWindow();
        QCOMPARE(form->pos(), QPoint(40, 30));
        QCOMPARE(form->e_passwd->text(), u"секрет 42"_s);
        QCOMPARE(credentials().cur_passwd, u"секрет 42"_s);
        // Not the box's characters: those are the box's to keep, wiping could not reach them.
        QVERIFY(!credentials().cur_passwd.isSharedWith(form->e_passwd->text()));
        QVERIFY(credentials().cur_passwd.isDetached());
        QCOMPARE(form->e_url->text(), u"https://site.example/?a=b"_s); // blanks around a value are not read
        QVERIFY(form->chbx_watch->isChecked());
        QCOMPARE(form->SpinEdit_watch->value(), 12);

        // Letting go of the credentials, as closing the window does, empties them.
        m_form->parts().credentials().wipe();
        QVERIFY(credentials().cur_login.isEmpty());
        QVERIFY(credentials().cur_passwd.isEmpty());
    }

    void saving_rewritesAHandEditedFileInPlace_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("CR alone") << QByteArray("\r");
        QTest::newRow("CR CR LF") << QByteArray("\r\r\n");
        QTest::newRow("LF") << QByteArray("\n");
    }

    void saving_rewritesAHandEditedFileInPlace()
    {
        QFETCH(QByteArray, lineEnd);
        const QByteArray before = "[form1]|top=30|left=40|[url]|url=https://site.example/|[login]|login=bob|"
                                  "passwd=hunter2|[work]|auto=0|[timers]|1=500|2=600|3=700|";
        writeIni(QByteArray(before).replace('|', lineEnd));
        TaForm1* form = openWindow();
        form->e_login->setText(u"alice"_s);
        MessageBoxWatcher boxes;

        form->BitBtn1->click();

        // Every value line is rewritten where it stood, ending CR LF; the headers keep their
        // own line ends, and no second set of sections follows the first; the
        // watcher's section, new to this file, goes at its end.
        QCOMPARE(boxes.texts(), QStringList{u"Записано"_s});
        const QString end = QRegularExpression::escape(QString::fromLatin1(lineEnd));
        const QRegularExpression layout(u"^\\[form1\\]<end>top=30\r\nleft=40\r\n\\[url\\]<end>"
                                        "url=https://site\\.example/\r\n\\[login\\]<end>login=alice\r\n"
                                        "passwd=v1:[A-Za-z0-9+/=]+\r\n\\[work\\]<end>auto=0\r\n\\[timers\\]<end>"
                                        "1=500\r\n2=600\r\n3=700\r\n\\[watch\\]\r\non=0\r\nminutes=5\r\n$"_s.replace(u"<end>"_s, end));
        const QByteArray after = readIni();
        QVERIFY2(layout.match(QString::fromLatin1(after)).hasMatch(), after.toPercentEncoding().constData());
        openWindow();
        QCOMPARE(credentials().cur_login, u"alice"_s);
        QCOMPARE(credentials().cur_passwd, u"hunter2"_s);
    }

    void saving_refusesAPasswordTooLongForTheFile_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("fits");
        // Protected, n bytes take 3 + 4 * ceil((n + 40) / 3) characters: 2047 for 1493.
        QTest::newRow("the longest that fits") << 1493 << true;
        QTest::newRow("one byte more") << 1494 << false;
        QTest::newRow("far too long") << 3000 << false;
    }

    void saving_refusesAPasswordTooLongForTheFile()
    {
        QFETCH(int, length);
        QFETCH(bool, fits);
        const QByteArray before = "[login]\r\nlogin=old\r\npasswd=oldpw\r\n";
        writeIni(before);
        TaForm1* form = openWindow();
        const QString password(length, u'ж');
        form->e_passwd->setText(password);
        MessageBoxWatcher boxes;

        form->BitBtn1->click();

        if (!fits) {
            QCOMPARE(boxes.texts(), QStringList{u"Пароль слишком длинный для файла настроек. Ничего не записано."_s});
            QCOMPARE(boxes.boxes.constFirst().icon, QMessageBox::Critical);
            QCOMPARE(readIni(), before);
            QCOMPARE(credentials().cur_passwd, u"oldpw"_s);
            return;
        }
        QCOMPARE(boxes.texts(), QStringList{u"Записано"_s});
        form = openWindow();
        QCOMPARE(form->e_passwd->text(), password);
        QCOMPARE(credentials().cur_passwd, password);
    }

    // A secret is kept in characters of its own, so that wiping reaches them; wiping a text
    // that shares its characters with a box lets go of it and leaves the box's text alone.
    void secretText_keepsCharactersOfItsOwn()
    {
        const QString box = QString::fromUtf8("секрет 42");
        QString secret = u"old"_s;
        orvika::secrets::keepSecret(secret, box);
        QCOMPARE(secret, box);
        QVERIFY(!secret.isSharedWith(box));
        QVERIFY(secret.isDetached());

        QString shared = box;
        orvika::secrets::wipe(shared);
        QVERIFY(shared.isEmpty());
        QCOMPARE(box, QString::fromUtf8("секрет 42"));
        orvika::secrets::wipe(secret);
        QVERIFY(secret.isEmpty());
    }

    void saving_protectsAPasswordThatWasStoredPlain()
    {
        writeIni("; written by hand\r\n[login]\r\npasswd=hunter2\r\n");
        TaForm1* form = openWindow();
        MessageBoxWatcher boxes;
        form->BitBtn1Click();
        const QByteArray bytes = readIni();
        QVERIFY(bytes.startsWith("; written by hand\r\n[login]\r\npasswd=v1:"));
        QVERIFY(!bytes.contains("hunter2"));
        openWindow();
        QCOMPARE(credentials().cur_passwd, u"hunter2"_s);
    }

    void saving_toAReadOnlyFile_failsAtTheFirstWriteAndChangesNothing()
    {
        writeIni("[login]\r\nlogin=old\r\npasswd=oldpw\r\n");
        TaForm1* form = openWindow();
        QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        form->e_login->setText(u"new"_s);
        form->SpinEdit2->setValue(900);
        MessageBoxWatcher boxes;

        form->BitBtn1->click();

        QCOMPARE(boxes.texts(), QStringList{u"Unable to write to %1."_s.arg(QFileInfo(iniPath()).absoluteFilePath())});
        QCOMPARE(readIni(), QByteArray("[login]\r\nlogin=old\r\npasswd=oldpw\r\n"));
        QCOMPARE(credentials().cur_login, u"old"_s);
        QCOMPARE(credentials().cur_passwd, u"oldpw"_s);
        QCOMPARE(form->Timer_login->interval(), 100); // as loaded: the file has no delays
    }

    void saving_refusesTextTheFileCannotHold_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("login") << u"логин"_s << u"José 日本"_s;
        QTest::newRow("password") << u"пароль"_s << u"pässwörd ✓"_s;
        QTest::newRow("url") << u"url"_s << u"https://例え.jp/"_s;
    }

    void saving_refusesTextTheFileCannotHold()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        TaForm1* form = openWindow();
        QLineEdit* box = field == u"логин"_s ? form->e_login : field == u"пароль"_s ? form->e_passwd : form->e_url;
        box->setText(text);
        MessageBoxWatcher boxes;

        form->BitBtn1->click();

        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.texts().constFirst().contains(u"«"_s + field + u"»"_s), qPrintable(boxes.texts().join(u'|')));
        QVERIFY(!boxes.texts().constFirst().contains(text));
        QVERIFY(!QFile::exists(iniPath()));
    }

    void savedSwitch_runsTheWholeSignInAtStartUp()
    {
        LocalTestSite site;
        QVERIFY(site.start());
        site.setPage(u"/"_s, "<a href=\"/login/\">Вход</a>");
        site.setPage(u"/login/"_s, R"(<form action="/signin" method="post"><input id="login" name="login">
            <input id="passwd" name="passwd" type="password"><input type="submit" name="submit"></form>)");
        site.setPage(u"/signin"_s, "<p>ok</p>");
        site.setPage(u"/notification/"_s, "<a href=\"/job\" target=\"_blank\">job</a>");
        writeIni("[url]\r\nurl=" + site.url().toEncoded() + "\r\n[login]\r\nlogin=bob\r\npasswd=hunter2\r\n"
                 "[work]\r\nauto=1\r\n[timers]\r\n1=300\r\n2=300\r\n3=300\r\n");

        TaForm1* form = openWindow(site.url().toString());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1); // the run shows itself
        QSignalSpy rewritten(form->parts().linkRetargeting(), &orvika::signin::LinkRetargeting::linksRetargeted);
        QVERIFY(rewritten.wait(orvika::testing::kPageTimeoutMs));
        const QUrlQuery posted = site.requestsFor(u"/signin"_s).constFirst().form();
        QCOMPARE(posted.queryItemValue(u"login"_s), u"bob"_s);
        QCOMPARE(posted.queryItemValue(u"passwd"_s), u"hunter2"_s);
        QCOMPARE(rewritten.constFirst().constFirst().toInt(), 1);
        m_form.reset();
    }
};

ORVIKA_GUI_TEST_MAIN(OptionsFileTest)
#include "tst_options_file.moc"
