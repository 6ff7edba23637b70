#include "form_fixture.h"
#include "gui_test_main.h"
#include "message_box_watcher.h"
#include <app/program_parts.h>
#include <secrets/secret_text.h>
#include <signin/credentials.h>
#include <watcher/notification_watcher.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringEncoder>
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
// The text as a UTF-16 file holds it, after its byte-order mark.
QByteArray utf16File(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

const QString kDesignState = u"pos=15,47 size=1253x874 max=0 login=[] passwd=[] url=http://127.0.0.1:9/ "
                             "delays=300/300,300/300,300/300 auto=0 started=0 cur=[][] watch=0/5"_s;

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
        m_form = std::make_unique<TaForm1>(QUrl(home), &m_profile, [this] { return iniPath().toStdString(); });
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
        QTest::newRow("only the switch on") << QByteArray("[work]\r\nauto=1\r\n")
                                            << state("delays=100/100,100/100,100/100;auto=1;started=1") << QString();
        QTest::newRow("left not a number") << QByteArray("[form1]\r\nleft=abc\r\ntop=100\r\n[login]\r\nlogin=bob\r\n")
                                           << kDesignState << u"'abc' is not a valid integer value."_s;
        QTest::newRow("left applied, then top not a number")
            << QByteArray("[form1]\r\nleft=20\r\ntop=x\r\n[work]\r\nauto=1\r\n") << state("pos=20,47")
            << u"'x' is not a valid integer value."_s;
        QTest::newRow("position as read, hexadecimal")
            << QByteArray("[form1]\r\nleft=$10\r\ntop=$40\r\n") << state(QByteArray(lowest) + "pos=16,64") << QString();
        QTest::newRow("a negative position, then moved into the screen")
            << QByteArray("[form1]\r\nleft=-20\r\ntop=-10\r\n") << state(QByteArray(lowest) + "pos=0,0") << QString();
        QTest::newRow("size and maximized state")
            << QByteArray("[form1]\r\nleft=20\r\ntop=30\r\nwidth=900\r\nheight=$200\r\nmaximized=1\r\n")
            << state(QByteArray(lowest) + "pos=20,30;size=900x512;max=1") << QString();
        QTest::newRow("an empty height keeps the laid-out one")
            << QByteArray("[form1]\r\nwidth=1000\r\nheight=\r\n") << state(QByteArray(lowest) + "size=1000x874")
            << QString();
        QTest::newRow("maximized other than 1") << QByteArray("[form1]\r\nmaximized=yes\r\n[work]\r\nauto=1\r\n")
                                                << state(QByteArray(lowest) + "auto=1;started=1") << QString();
        QTest::newRow("width not a number stops the loading")
            << QByteArray("[form1]\r\nleft=20\r\nwidth=9OO\r\nheight=600\r\n[login]\r\nlogin=bob\r\n")
            << state("pos=20,47") << u"'9OO' is not a valid integer value."_s;
        QTest::newRow("width applied, then height not a number")
            << QByteArray("[form1]\r\nwidth=1000\r\nheight=-\r\nmaximized=1\r\n") << state("size=1000x874")
            << u"'-' is not a valid integer value."_s;
        QTest::newRow("delays clamped, an empty one skipped")
            << QByteArray("[timers]\r\n1=\r\n2=50\r\n3=200000\r\n") << state("delays=300/300,100/100,100000/100000")
            << QString();
        QTest::newRow("a delay that is no number stops the loading")
            << QByteArray("[timers]\r\n1=500\r\n2=-\r\n3=700\r\n[work]\r\nauto=1\r\n")
            << state("delays=500/500,300/300,300/300") << u"'-' is not a valid integer value."_s;
        QTest::newRow("switch 01") << QByteArray("[work]\r\nauto=01\r\n") << state(lowest) << QString();
        QTest::newRow("switch true") << QByteArray("[work]\r\nauto=true\r\n") << state(lowest) << QString();
        QTest::newRow("switch 1 among blanks") << QByteArray("[Work]\r\n  AUTO  =  1  \r\n")
                                               << state(QByteArray(lowest) + "auto=1;started=1") << QString();
        QTest::newRow("credentials as written, plain password, Cyrillic login")
            << QByteArray("[login]\r\nlogin=\" \xC8\xE2\xE0\xED \"\r\npasswd=hunter2\r\n")
            << state(QByteArray(lowest) + "login=[ Иван ];passwd=[hunter2];cur=[ Иван ][hunter2]") << QString();
        // Files edited by hand for the Windows reader read the same here.
        const QByteArray wholeFile = "[form1]|left=20|top=30|[login]|login=bob|passwd=hunter2|[url]|"
                                     "url=https://site.example/|[timers]|1=500|2=600|3=700|[work]|auto=0|";
        const QByteArray wholeState = "pos=20,30;login=[bob];passwd=[hunter2];url=https://site.example/;"
                                      "delays=500/500,600/600,700/700;cur=[bob][hunter2]";
        QTest::newRow("lines ending CR alone")
            << QByteArray(wholeFile).replace('|', "\r") << state(wholeState) << QString();
        QTest::newRow("lines ending CR CR LF, no CR in any value")
            << QByteArray(wholeFile).replace('|', "\r\r\n") << state(wholeState) << QString();
        QTest::newRow("a CR inside the url value ends it")
            << QByteArray("[url]\r\nurl=https://site.example/\rpath\r\n")
            << state(QByteArray(lowest) + "url=https://site.example/") << QString();
        QTest::newRow("headers with blanks inside the brackets, a comment after them, or no ]")
            << QByteArray("[ login ] ; by hand\r\nlogin=bob\r\n[\tform1\r\nleft=20\r\n[work]x]\r\nauto=1\r\n")
            << state(QByteArray(lowest) + "pos=20,47;login=[bob];cur=[bob][];auto=1;started=1") << QString();
        QTest::newRow("vertical tabs around a key and its value")
            << QByteArray("[login]\r\n\vlogin\v=\vbob\v\r\n") << state(QByteArray(lowest) + "login=[bob];cur=[bob][]")
            << QString();
        QTest::newRow("a NUL ends a number")
            << "[form1]\r\nleft=ab\0cd\r\n"_ba << kDesignState << u"'ab' is not a valid integer value."_s;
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
        const QByteArray bytes = readIni();
        const QRegularExpression layout(QStringLiteral(
            "^\\[form1\\]\r\ntop=30\r\nleft=20\r\nwidth=1253\r\nheight=874\r\nmaximized=0\r\n"
            "\\[url\\]\r\nurl=https://site.example/\\?a=b\r\n"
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
        const QByteArray before = "[form1]|top=30|left=20|[url]|url=https://site.example/|[login]|login=bob|"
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
        const QRegularExpression layout(
            u"^\\[form1\\]<end>top=30\r\nleft=20\r\nwidth=1253\r\nheight=874\r\n"
            "maximized=0\r\n\\[url\\]<end>"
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

    // The file holds one value a line in code page 1251, and a read gives a value back up to its
    // first NUL and its first 2047 bytes. A value it cannot hold as it is stops the save before
    // the first write, with the field's label, whichever field it is in.
    void saving_refusesAValueTheFileCannotHold_andWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString lineBreak = u"есть перевод строки"_s;
        const QString nul = u"есть нулевой символ (NUL)"_s;
        const QString codePage = u"есть знаки, которых нет в кодировке файла настроек (windows-1251)"_s;
        const QString tooLong = u"больше 2047 знаков, а файл настроек хранит не больше"_s;
        const auto row = [](const char* name, const QString& field, const QString& text, const QString& fault) {
            QTest::newRow(name) << field << text << u"В поле «%1» %2. Ничего не записано."_s.arg(field, fault);
        };
        row("a line break pasted into the login", u"логин"_s, u"bob\nsmith"_s, lineBreak);
        row("a CR inside the login", u"логин"_s, u"bob\rsmith"_s, lineBreak);
        row("a line break in the url after the address", u"url"_s, u"https://site.example/\nx"_s, lineBreak);
        row("a line break inside the password", u"пароль"_s, u"sec\nret"_s, lineBreak);
        row("a NUL in the url", u"url"_s, u"https://site.\0example/"_s, nul);
        row("a NUL in the login", u"логин"_s, u"bo\0b"_s, nul);
        row("a NUL in the password", u"пароль"_s, u"pass\0word"_s, nul);
        row("the login not in the code page", u"логин"_s, u"José 日本"_s, codePage);
        row("the password not in the code page", u"пароль"_s, u"pässwörd ✓"_s, codePage);
        row("the url not in the code page", u"url"_s, u"https://例え.jp/"_s, codePage);
        row("a url of 2048 characters", u"url"_s, u"https://site.example/"_s + QString(2048 - 21, u'a'), tooLong);
        row("a login of 2048 characters", u"логин"_s, QString(2048, u'ж'), tooLong);
    }

    void saving_refusesAValueTheFileCannotHold_andWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QByteArray before = "[form1]\r\ntop=47\r\nleft=15\r\n[login]\r\nlogin=old\r\npasswd=oldpw\r\n"
                                  "[timers]\r\n1=500\r\n2=600\r\n3=700\r\n";
        writeIni(before);
        TaForm1* form = openWindow();
        form->move(20, 30);
        form->SpinEdit2->setValue(900);
        form->e_login->setText(u"new"_s);
        // The field's own text, as pasting leaves it.
        QLineEdit* box = field == u"логин"_s ? form->e_login : field == u"пароль"_s ? form->e_passwd : form->e_url;
        box->setText(text);
        QCOMPARE(box->text(), text);
        MessageBoxWatcher boxes;

        form->BitBtn1->click();

        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.boxes.constFirst().icon, QMessageBox::Critical);
        QCOMPARE(readIni(), before);
        QCOMPARE(credentials().cur_login, u"old"_s);
        QCOMPARE(credentials().cur_passwd, u"oldpw"_s);
        QCOMPARE(form->Timer_login->interval(), 600);
    }

    void saving_trimsTheUrlAndTheLoginAtBothEnds()
    {
        TaForm1* form = openWindow();
        form->e_url->setText(u"\n\t https://site.example/ \r\n"_s);
        form->e_login->setText(u"\001bob\n"_s);
        MessageBoxWatcher boxes;

        form->BitBtn1->click();

        QCOMPARE(boxes.texts(), QStringList{u"Записано"_s});
        const QByteArray bytes = readIni();
        QVERIFY2(bytes.contains("\r\nurl=https://site.example/\r\n"), bytes.constData());
        QVERIFY2(bytes.contains("\r\nlogin=bob\r\n"), bytes.constData());
        QCOMPARE(credentials().cur_login, u"bob"_s);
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
        QVERIFY2(readIni().startsWith(expected), readIni().constData());

        // The next start opens maximized, and its normal place is the saved one.
        form = openWindow();
        QVERIFY(form->isMaximized());
        QCOMPARE(
            optionsState(*form).section(u' ', 0, 2),
            u"pos=%1,%2 size=%3x%4 max=1"_s.arg(normal.x()).arg(normal.y()).arg(normal.width()).arg(normal.height()));
        boxes.boxes.clear();
        form->BitBtn1->click();
        QVERIFY2(readIni().startsWith(expected), readIni().constData()); // saved again as it was
    }

    void aUtf16LeFile_isReadAndWrittenInUtf16Le()
    {
        const auto le = QStringConverter::Utf16LE;
        writeIni(utf16File(
            u"; 日本\r\n[login]\r\nlogin=Иван\r\npasswd=hunter2\r\n[url]\r\nurl=https://site.example/\r\n"_s, le));
        TaForm1* form = openWindow();
        QCOMPARE(form->e_login->text(), u"Иван"_s);
        QCOMPARE(credentials().cur_passwd, u"hunter2"_s);
        QCOMPARE(form->e_url->text(), u"https://site.example/"_s);
        form->e_login->setText(u"Пётр"_s);
        MessageBoxWatcher boxes;

        form->BitBtn1->click();

        QCOMPARE(boxes.texts(), QStringList{u"Записано"_s});
        const QByteArray bytes = readIni();
        QVERIFY(bytes.startsWith(utf16File(u"; 日本\r\n[login]\r\nlogin=Пётр\r\npasswd=v1:"_s, le)));
        // The window's section, new to the file, at its end, in UTF-16LE too.
        QVERIFY(bytes.contains(utf16File(u"\r\n[url]\r\nurl=https://site.example/\r\n[form1]\r\ntop="_s, le).mid(2)));
        QVERIFY(!bytes.contains("login=")); // no single-byte line among the UTF-16LE ones
        openWindow();
        QCOMPARE(credentials().cur_login, u"Пётр"_s);
        QCOMPARE(credentials().cur_passwd, u"hunter2"_s);
    }

    void aUtf16BeFile_isRefusedAndLeftAsItIs()
    {
        const QByteArray before = utf16File(u"[login]\r\nlogin=bob\r\n"_s, QStringConverter::Utf16BE);
        writeIni(before);
        const QString message = u"Файл настроек %1 записан в кодировке UTF-16BE, которую программа не читает; "
                                "он оставлен как есть. Сохраните его в кодировке windows-1251 или UTF-16LE."_s.arg(
                                    QFileInfo(iniPath()).absoluteFilePath());
        MessageBoxWatcher boxes;
        TaForm1* form = openWindow();
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(optionsState(*form), kDesignState);

        form->e_login->setText(u"alice"_s);
        form->BitBtn1->click();
        QCOMPARE(boxes.texts(), QStringList({message, message}));
        QCOMPARE(readIni(), before);
        QVERIFY(credentials().cur_login.isEmpty());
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
        writeIni("[url]\r\nurl=" + site.url().toEncoded()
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

ORVIKA_GUI_TEST_MAIN(OptionsFileTest)
#include "tst_options_file.moc"
