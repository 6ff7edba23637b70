#include "settings_folder.h"
#include <secrets/secret_text.h>
#include <settings/options_file.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>

#include <filesystem>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using orvika::settings::Options;
using orvika::settings::OptionsFile;
using orvika::settings::StepDelay;

namespace {

const QString kHome = u"http://127.0.0.1:9/"_s;

// What the window shows as laid out, which a load keeps wherever the file gives nothing.
Options laidOut()
{
    Options options;
    options.url = kHome;
    options.delays.fill(StepDelay{u"300"_s, 300});
    options.watchMinutes = 5;
    return options;
}

QString shown(const std::optional<int>& value)
{
    return value ? QString::number(*value) : u"-"_s;
}

QString alertsState(const orvika::settings::AlertOptions& alerts)
{
    using Kind = orvika::settings::SoundOptions::Kind;
    const QString kind = alerts.sound.kind == Kind::Off ? u"off"_s
        : alerts.sound.kind == Kind::Desktop            ? u"desktop"_s
                                                        : u"file"_s;
    return u"[%1]/[%2]/%3:[%4]/quiet%5 %6-%7/[%8]"_s.arg(alerts.lookFor, alerts.skip, kind, alerts.sound.file)
        .arg(alerts.quiet.on)
        .arg(alerts.quiet.from.toString(u"HH:mm"_s), alerts.quiet.to.toString(u"HH:mm"_s), alerts.phone);
}

// The options in one comparable line; "-" for a window place the file does not give.
QString optionsState(const Options& options)
{
    QStringList delays;
    // A load gives each delay's text as its number.
    for (const StepDelay& delay : options.delays)
        delays << (delay.text == QString::number(delay.milliseconds) ? delay.text : delay.text + u"≠"_s);
    return u"left=%1 top=%2 width=%3 height=%4 max=%5 login=[%6] passwd=[%7] url=%8 delays=%9 auto=%10 "
           "watch=%11/%12 session=%13%14%15 foreign=%16 alerts=%17"_s
               .arg(shown(options.window.left), shown(options.window.top), shown(options.window.width),
                    shown(options.window.height))
               .arg(options.window.maximized)
               .arg(options.login, options.password, options.url, delays.join(u','))
               .arg(options.automatic)
               .arg(options.watch)
               .arg(options.watchMinutes)
               .arg(options.session.autostart)
               .arg(options.session.startMinimized)
               .arg(options.session.closeToTray)
               .arg(options.foreignSitesInProgram)
               .arg(alertsState(options.alerts));
}

const QString kLaidOutState = u"left=- top=- width=- height=- max=0 login=[] passwd=[] url=http://127.0.0.1:9/ "
                              "delays=300,300,300 auto=0 watch=0/5 session=000 foreign=0 "
                              "alerts=[]/[]/off:[]/quiet0 22:00-08:00/[]"_s;

// The text as a UTF-16 file holds it, after its byte-order mark.
QByteArray utf16File(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

} // namespace

// The options file's rules, with no window: what a load gives for each file, what a save
// writes, and what it refuses with nothing written.
class OptionsFileTest final : public QObject
{
    Q_OBJECT

    orvika::testing::SettingsFolder m_settings;

    OptionsFile optionsFile() const { return OptionsFile(m_settings.locator()); }

    Options loaded()
    {
        const OptionsFile::Loaded result = optionsFile().load(laidOut());
        if (!result.error.isEmpty())
            qWarning() << "loading:" << result.error;
        return result.options;
    }

    // Saves, and answers the error's message; empty when the save went through.
    QString saveError(const Options& options, Options* stored = nullptr)
    {
        try {
            const Options result = optionsFile().save(options);
            if (stored)
                *stored = result;
        } catch (const std::runtime_error& error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    }

    // The window's place as a window gives it: all of it.
    static Options fromWindow(Options options)
    {
        options.window = {20, 30, 1253, 874, false};
        return options;
    }

private slots:
    void initTestCase() { m_settings.keepThePasswordKeyHere(); }

    void cleanup() { m_settings.removeIni(); }

    void loading_givesWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("error");

        const auto state = [](const QByteArray& changes) {
            QString result = kLaidOutState;
            for (const QString& change : QString::fromUtf8(changes).split(u';', Qt::SkipEmptyParts)) {
                const QString key = change.section(u'=', 0, 0) + u'=';
                const qsizetype at = result.indexOf(key);
                const qsizetype end = result.indexOf(QRegularExpression(u" [a-z]+="_s), at);
                result.replace(at, (end < 0 ? result.size() : end) - at, change);
            }
            return result;
        };
        // A file without the delays reads them as "0" (which the fields raise to their minimum).
        const char* zero = "delays=0,0,0;";
        const auto notANumber = [](const char* text) {
            return u"«%1» не является целым числом"_s.arg(QLatin1StringView(text));
        };
        QTest::newRow("no file") << QByteArray() << kLaidOutState << QString();
        QTest::newRow("only the switch on")
            << QByteArray("[work]\r\nauto=1\r\n") << state("delays=0,0,0;auto=1") << QString();
        // A value in error keeps its default; every other value is read all the same.
        QTest::newRow("left not a number") << QByteArray("[form1]\r\nleft=abc\r\ntop=100\r\n[login]\r\nlogin=bob\r\n")
                                           << state(QByteArray(zero) + "top=100;login=[bob]") << notANumber("abc");
        QTest::newRow("left read, then top not a number")
            << QByteArray("[form1]\r\nleft=20\r\ntop=x\r\n[work]\r\nauto=1\r\n")
            << state(QByteArray(zero) + "left=20;auto=1") << notANumber("x");
        QTest::newRow("two values in error: both said, one a line")
            << QByteArray("[form1]\r\nleft=a\r\ntop=b\r\n[login]\r\nlogin=bob\r\n")
            << state(QByteArray(zero) + "login=[bob]") << notANumber("a") + u'\n' + notANumber("b");
        QTest::newRow("position as read, hexadecimal") << QByteArray("[form1]\r\nleft=$10\r\ntop=$40\r\n")
                                                       << state(QByteArray(zero) + "left=16;top=64") << QString();
        // The window moves it into the screen.
        QTest::newRow("a negative position") << QByteArray("[form1]\r\nleft=-20\r\ntop=-10\r\n")
                                             << state(QByteArray(zero) + "left=-20;top=-10") << QString();
        QTest::newRow("size and maximized state")
            << QByteArray("[form1]\r\nleft=20\r\ntop=30\r\nwidth=900\r\nheight=$200\r\nmaximized=1\r\n")
            << state(QByteArray(zero) + "left=20;top=30;width=900;height=512;max=1") << QString();
        QTest::newRow("an empty height keeps the window's") << QByteArray("[form1]\r\nwidth=1000\r\nheight=\r\n")
                                                            << state(QByteArray(zero) + "width=1000") << QString();
        QTest::newRow("maximized other than 1") << QByteArray("[form1]\r\nmaximized=yes\r\n[work]\r\nauto=1\r\n")
                                                << state(QByteArray(zero) + "auto=1") << QString();
        QTest::newRow("width not a number keeps the window's, the rest is read")
            << QByteArray("[form1]\r\nleft=20\r\nwidth=9OO\r\nheight=600\r\n[login]\r\nlogin=bob\r\n")
            << state(QByteArray(zero) + "left=20;height=600;login=[bob]") << notANumber("9OO");
        QTest::newRow("width read, then height not a number")
            << QByteArray("[form1]\r\nwidth=1000\r\nheight=-\r\nmaximized=1\r\n")
            << state(QByteArray(zero) + "width=1000;max=1") << notANumber("-");
        // The fields bring them into their range.
        QTest::newRow("delays out of range, an empty one skipped")
            << QByteArray("[timers]\r\n1=\r\n2=50\r\n3=200000\r\n") << state("delays=300,50,200000") << QString();
        QTest::newRow("a delay that is no number keeps its default, the rest is read")
            << QByteArray("[timers]\r\n1=500\r\n2=-\r\n3=700\r\n[work]\r\nauto=1\r\n")
            << state("delays=500,300,700;auto=1") << notANumber("-");
        QTest::newRow("switch 01") << QByteArray("[work]\r\nauto=01\r\n") << state(zero) << QString();
        QTest::newRow("switch true") << QByteArray("[work]\r\nauto=true\r\n") << state(zero) << QString();
        QTest::newRow("switch 1 among blanks")
            << QByteArray("[Work]\r\n  AUTO  =  1  \r\n") << state(QByteArray(zero) + "auto=1") << QString();
        QTest::newRow("credentials as written, plain password, Cyrillic login")
            << QByteArray("[login]\r\nlogin=\" \xC8\xE2\xE0\xED \"\r\npasswd=hunter2\r\n")
            << state(QByteArray(zero) + "login=[ Иван ];passwd=[hunter2]") << QString();
        // Files edited by hand for the Windows reader read the same here.
        const QByteArray wholeFile = "[form1]|left=20|top=30|[login]|login=bob|passwd=hunter2|[url]|"
                                     "url=https://site.example/|[timers]|1=500|2=600|3=700|[work]|auto=0|";
        const QByteArray wholeState = "left=20;top=30;login=[bob];passwd=[hunter2];url=https://site.example/;"
                                      "delays=500,600,700";
        QTest::newRow("lines ending CR alone")
            << QByteArray(wholeFile).replace('|', "\r") << state(wholeState) << QString();
        QTest::newRow("lines ending CR CR LF, no CR in any value")
            << QByteArray(wholeFile).replace('|', "\r\r\n") << state(wholeState) << QString();
        QTest::newRow("a CR inside the url value ends it")
            << QByteArray("[url]\r\nurl=https://site.example/\rpath\r\n")
            << state(QByteArray(zero) + "url=https://site.example/") << QString();
        QTest::newRow("headers with blanks inside the brackets, a comment after them, or no ]")
            << QByteArray("[ login ] ; by hand\r\nlogin=bob\r\n[\tform1\r\nleft=20\r\n[work]x]\r\nauto=1\r\n")
            << state(QByteArray(zero) + "left=20;login=[bob];auto=1") << QString();
        QTest::newRow("vertical tabs around a key and its value")
            << QByteArray("[login]\r\n\vlogin\v=\vbob\v\r\n") << state(QByteArray(zero) + "login=[bob]") << QString();
        QTest::newRow("a NUL ends a number") << "[form1]\r\nleft=ab\0cd\r\n"_ba << state(zero) << notANumber("ab");
        QTest::newRow("url with equals signs")
            << QByteArray("[url]\r\nurl=https://site.example/?a=1&b=2\r\n")
            << state(QByteArray(zero) + "url=https://site.example/?a=1&b=2") << QString();
        QTest::newRow("watcher on every 15 minutes")
            << QByteArray("[watch]\r\non=1\r\nminutes=15\r\n") << state(QByteArray(zero) + "watch=1/15") << QString();
        // The field brings the minutes to the nearer bound.
        QTest::newRow("watcher minutes below the range")
            << QByteArray("[watch]\r\non=1\r\nminutes=0\r\n") << state(QByteArray(zero) + "watch=1/0") << QString();
        QTest::newRow("watcher minutes above the range")
            << QByteArray("[watch]\r\nminutes=$FF\r\n") << state(QByteArray(zero) + "watch=0/255") << QString();
        QTest::newRow("watcher switch other than 1")
            << QByteArray("[watch]\r\non=yes\r\n") << state(QByteArray(zero)) << QString();
        QTest::newRow("watcher minutes that are no number")
            << QByteArray("[work]\r\nauto=1\r\n[watch]\r\non=1\r\nminutes=5m\r\n")
            << state(QByteArray(zero) + "auto=1;watch=1/5") << notANumber("5m");
        QTest::newRow("watcher after a delay that is no number: read all the same")
            << QByteArray("[timers]\r\n1=x\r\n[watch]\r\non=1\r\nminutes=9\r\n") << state("delays=300,0,0;watch=1/9")
            << notANumber("x");
        QTest::newRow("session: all three on")
            << QByteArray("[session]\r\nautostart=1\r\nminimized=1\r\nclose_to_tray=1\r\n")
            << state(QByteArray(zero) + "session=111") << QString();
        QTest::newRow("session: each alone, in any order")
            << QByteArray("[session]\r\nclose_to_tray=1\r\nautostart=0\r\n") << state(QByteArray(zero) + "session=001")
            << QString();
        QTest::newRow("session: a switch other than 1 is off")
            << QByteArray("[session]\r\nautostart=yes\r\nminimized=true\r\nclose_to_tray=\r\n")
            << state(QByteArray(zero)) << QString();
        QTest::newRow("other sites in the program") << QByteArray("[browser]\r\nforeign_sites_in_program=1\r\n")
                                                    << state(QByteArray(zero) + "foreign=1") << QString();
        QTest::newRow("other sites: a switch other than 1 is off")
            << QByteArray("[browser]\r\nforeign_sites_in_program=yes\r\n") << state(QByteArray(zero)) << QString();
        QTest::newRow("words, sound, quiet hours and the phone")
            << QByteArray(
                   "[words]\r\nlook_for=\xEB\xEE\xE3\xEE\xF2\xE8\xEF, logo\r\nskip=\xB8\xEB\xEA\xE0\r\n"
                   "[sound]\r\nkind=file\r\nfile=/home/u/ding.oga\r\n[quiet]\r\non=1\r\nfrom=23:30\r\nto=07:15\r\n"
                   "[phone]\r\naddress=https://ntfy.example/jobs\r\n")
            << state(QByteArray(zero)
                     + "alerts=[логотип, logo]/[ёлка]/file:[/home/u/ding.oga]/quiet1 "
                       "23:30-07:15/[https://ntfy.example/jobs]")
            << QString();
        // A sound kind or a time in error keeps its default; the rest is read.
        QTest::newRow("an unknown sound and a time that is no time")
            << QByteArray("[sound]\r\nkind=loud\r\n[quiet]\r\non=1\r\nfrom=25:00\r\nto=6:00\r\n")
            << state(QByteArray(zero) + "alerts=[]/[]/off:[]/quiet1 22:00-08:00/[]")
            << u"«loud» не является видом звука (off, desktop или file)\n«25:00» не является временем ЧЧ:ММ\n"
               "«6:00» не является временем ЧЧ:ММ"_s;
    }

    void loading_givesWhatTheFileHolds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, state);
        QFETCH(QString, error);
        if (!file.isNull())
            m_settings.writeIni(file);

        const OptionsFile::Loaded result = optionsFile().load(laidOut());

        QCOMPARE(optionsState(result.options), state);
        QCOMPARE(result.error, error);
        QCOMPARE(QFile::exists(m_settings.iniPath()), !file.isNull()); // reading never creates the file
        QCOMPARE(m_settings.readIni(), file);
    }

    void saving_writesEveryOptionInOrder_andAnswersThemAsStored()
    {
        Options options = fromWindow(laidOut());
        options.url = u" https://site.example/?a=b\t"_s;
        options.login = u"  Иван\t"_s;
        orvika::secrets::keepSecret(options.password, u" секрет 42 "_s);
        options.automatic = true;
        options.delays[1] = {u"450"_s, 450};
        options.watch = true;
        options.watchMinutes = 12;
        options.session = {true, false, true};
        options.foreignSitesInProgram = true;
        options.alerts = {u" логотип, logo "_s,
                          u"ёлка"_s,
                          {orvika::settings::SoundOptions::Kind::Desktop, {}},
                          {true, QTime(23, 30), QTime(7, 15)},
                          u"https://ntfy.example/jobs"_s};

        const Options stored = optionsFile().save(options);

        const QByteArray bytes = m_settings.readIni();
        const QRegularExpression layout(QStringLiteral(
            "^\\[form1\\]\r\ntop=30\r\nleft=20\r\nwidth=1253\r\nheight=874\r\nmaximized=0\r\n"
            "\\[url\\]\r\nurl=https://site.example/\\?a=b\r\n"
            "\\[login\\]\r\nlogin=\xC8\xE2\xE0\xED\r\npasswd=v1:[A-Za-z0-9+/=]+\r\n\\[work\\]\r\nauto=1\r\n"
            "\\[timers\\]\r\n1=300\r\n2=450\r\n3=300\r\n\\[watch\\]\r\non=1\r\nminutes=12\r\n"
            "\\[session\\]\r\nautostart=1\r\nminimized=0\r\nclose_to_tray=1\r\n"
            "\\[browser\\]\r\nforeign_sites_in_program=1\r\n"
            "\\[words\\]\r\nlook_for=\xEB\xEE\xE3\xEE\xF2\xE8\xEF, logo\r\nskip=\xB8\xEB\xEA\xE0\r\n"
            "\\[sound\\]\r\nkind=desktop\r\nfile=\r\n\\[quiet\\]\r\non=1\r\nfrom=23:30\r\nto=07:15\r\n"
            "\\[phone\\]\r\naddress=https://ntfy.example/jobs\r\n$"));
        QVERIFY2(layout.match(QString::fromLatin1(bytes)).hasMatch(), bytes.constData());
        QVERIFY(!bytes.contains("\xF1\xE5\xEA\xF0\xE5\xF2")); // the password's own bytes
        QVERIFY(!bytes.contains(u"секрет"_s.toUtf8()));
        // A new file is its owner's alone: it holds the login.
        QCOMPARE(std::filesystem::status(m_settings.iniPath().toStdString()).permissions(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        // Answered as the file holds them, the password in characters of its own.
        QCOMPARE(stored.url, u"https://site.example/?a=b"_s);
        QCOMPARE(stored.login, u"Иван"_s);
        QCOMPARE(stored.password, u"секрет 42"_s);
        QVERIFY(stored.password.isDetached());
        QCOMPARE(stored.delays[1].text, u"450"_s);

        // The next start reads it all back.
        const Options back = loaded();
        QCOMPARE(optionsState(back).section(u' ', 0, 4), u"left=20 top=30 width=1253 height=874 max=0"_s);
        QCOMPARE(back.password, u"секрет 42"_s);
        QVERIFY(back.password.isDetached());
        QCOMPARE(back.url, u"https://site.example/?a=b"_s); // stored without the blanks around it
        QCOMPARE(back.login, u"Иван"_s);
        QVERIFY(back.automatic);
        QVERIFY(back.watch);
        QCOMPARE(back.watchMinutes, 12);
        QVERIFY(back.session == options.session);
        QVERIFY(back.foreignSitesInProgram);
        QCOMPARE(alertsState(back.alerts),
                 u"[логотип, logo]/[ёлка]/desktop:[]/quiet1 23:30-07:15/[https://ntfy.example/jobs]"_s);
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
        m_settings.writeIni(QByteArray(before).replace('|', lineEnd));
        Options options = fromWindow(loaded());
        options.login = u"alice"_s;

        QCOMPARE(saveError(options), QString());

        // Every value line is rewritten where it stood, ending CR LF; the headers keep their
        // own line ends, and no second set of sections follows the first; the
        // watcher's, the session's, the browser's and the alerts' sections, new to this file, go at its end.
        const QString end = QRegularExpression::escape(QString::fromLatin1(lineEnd));
        const QRegularExpression layout(u"^\\[form1\\]<end>top=30\r\nleft=20\r\nwidth=1253\r\nheight=874\r\n"
                                        "maximized=0\r\n\\[url\\]<end>"
                                        "url=https://site\\.example/\r\n\\[login\\]<end>login=alice\r\n"
                                        "passwd=v1:[A-Za-z0-9+/=]+\r\n\\[work\\]<end>auto=0\r\n\\[timers\\]<end>"
                                        "1=500\r\n2=600\r\n3=700\r\n\\[watch\\]\r\non=0\r\nminutes=5\r\n"
                                        "\\[session\\]\r\nautostart=0\r\nminimized=0\r\nclose_to_tray=0\r\n"
                                        "\\[browser\\]\r\nforeign_sites_in_program=0\r\n"
                                        "\\[words\\]\r\nlook_for=\r\nskip=\r\n\\[sound\\]\r\nkind=off\r\nfile=\r\n"
                                        "\\[quiet\\]\r\non=0\r\nfrom=22:00\r\nto=08:00\r\n"
                                        "\\[phone\\]\r\naddress=\r\n$"_s.replace(u"<end>"_s, end));
        const QByteArray after = m_settings.readIni();
        QVERIFY2(layout.match(QString::fromLatin1(after)).hasMatch(), after.toPercentEncoding().constData());
        const Options back = loaded();
        QCOMPARE(back.login, u"alice"_s);
        QCOMPARE(back.password, u"hunter2"_s);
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
        m_settings.writeIni(before);
        Options options = fromWindow(loaded());
        const QString password(length, u'ж');
        orvika::secrets::keepSecret(options.password, password);

        const QString error = saveError(options);

        if (!fits) {
            QCOMPARE(error, u"Пароль слишком длинный для файла настроек. Ничего не записано."_s);
            QCOMPARE(m_settings.readIni(), before);
            return;
        }
        QCOMPARE(error, QString());
        QCOMPARE(loaded().password, password);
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

    // A stored password in the program's protected form whose key cannot be had now (the
    // keyring locked or away, the key file gone) is no password: it is not given out, and a
    // save without a new password keeps it byte for byte, so that it opens again once the key
    // is back. The other options load and save as ever.
    void aPasswordThatDoesNotOpen_isKeptAsStoredUntilANewOneIsTyped()
    {
        Options options = fromWindow(laidOut());
        options.login = u"bob"_s;
        orvika::secrets::keepSecret(options.password, u"секрет 42"_s);
        QCOMPARE(saveError(options), QString());
        const auto passwordLineOf = [](const QByteArray& file) {
            const qsizetype at = file.indexOf("passwd=");
            return at < 0 ? QByteArray() : file.mid(at, file.indexOf('\n', at) + 1 - at);
        };
        const QByteArray passwordLine = passwordLineOf(m_settings.readIni());
        QVERIFY(passwordLine.startsWith("passwd=v1:"));
        const QString keyFile = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(u"orvika/password.key"_s);
        const QString keyAway = keyFile + u".away"_s;
        QVERIFY(QFile::rename(keyFile, keyAway));

        const OptionsFile::Loaded result = optionsFile().load(laidOut());
        QCOMPARE(result.error, OptionsFile::kPasswordUnreadText.toString());
        QVERIFY(result.options.storedPasswordUnread);
        QCOMPARE(result.options.password, QString());
        QCOMPARE(result.options.login, u"bob"_s);
        QCOMPARE(optionsFile().loadPassword(), std::nullopt);

        // A save of other changes leaves the stored value as it was, and makes no new key.
        Options changed = fromWindow(result.options);
        changed.login = u"alice"_s;
        Options stored;
        QCOMPARE(saveError(changed, &stored), QString());
        const QByteArray after = m_settings.readIni();
        QVERIFY(after.contains("login=alice\r\n"));
        QCOMPARE(passwordLineOf(after), passwordLine);
        QVERIFY(stored.storedPasswordUnread);
        QCOMPARE(stored.password, QString());
        QVERIFY(!QFile::exists(keyFile));

        // The key back, the same value opens: the next start, and a look while running.
        QVERIFY(QFile::rename(keyAway, keyFile));
        QCOMPARE(optionsFile().loadPassword(), std::optional<QString>(u"секрет 42"_s));
        const OptionsFile::Loaded back = optionsFile().load(laidOut());
        QCOMPARE(back.error, QString());
        QVERIFY(!back.options.storedPasswordUnread);
        QCOMPARE(back.options.password, u"секрет 42"_s);

        // A new password typed over one that did not open replaces it.
        QVERIFY(QFile::rename(keyFile, keyAway));
        Options retyped = fromWindow(optionsFile().load(laidOut()).options);
        orvika::secrets::keepSecret(retyped.password, u"новый"_s);
        QCOMPARE(saveError(retyped), QString());
        QVERIFY(!m_settings.readIni().contains(passwordLine));
        QCOMPARE(loaded().password, u"новый"_s);
        QVERIFY(QFile::remove(keyAway));
    }

    // The phone's address with a user name and token stands for the user at that server: it
    // is kept protected as the password is, and kept as stored while it does not open.
    void aPhoneAddressWithAToken_isStoredProtected_andKeptWhileItDoesNotOpen()
    {
        const QString address = u"https://alice:tk_secret@ntfy.example/jobs"_s;
        Options options = fromWindow(laidOut());
        options.alerts.phone = address;
        QCOMPARE(saveError(options), QString());
        const QByteArray file = m_settings.readIni();
        QVERIFY(file.contains("[phone]\r\naddress=v1:"));
        QVERIFY(!file.contains("tk_secret"));
        QCOMPARE(loaded().alerts.phone, address);

        const QString keyFile = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(u"orvika/password.key"_s);
        const QString keyAway = keyFile + u".away"_s;
        QVERIFY(QFile::rename(keyFile, keyAway));
        const OptionsFile::Loaded result = optionsFile().load(laidOut());
        QVERIFY2(result.error.contains(u"\nАдрес для телефона не расшифрован"_s), qPrintable(result.error));
        QVERIFY(result.options.alerts.storedPhoneUnread);
        QCOMPARE(result.options.alerts.phone, QString());
        Options stored;
        QCOMPARE(saveError(fromWindow(result.options), &stored), QString());
        QVERIFY(stored.alerts.storedPhoneUnread);
        QVERIFY(QFile::rename(keyAway, keyFile));
        QCOMPARE(loaded().alerts.phone, address);
    }

    void saving_protectsAPasswordThatWasStoredPlain()
    {
        m_settings.writeIni("; written by hand\r\n[login]\r\npasswd=hunter2\r\n");
        QCOMPARE(saveError(fromWindow(loaded())), QString());
        const QByteArray bytes = m_settings.readIni();
        QVERIFY(bytes.startsWith("; written by hand\r\n[login]\r\npasswd=v1:"));
        QVERIFY(!bytes.contains("hunter2"));
        QCOMPARE(loaded().password, u"hunter2"_s);
    }

    void saving_toAReadOnlyFile_failsAtTheFirstWriteAndChangesNothing()
    {
        const QByteArray before = "[login]\r\nlogin=old\r\npasswd=oldpw\r\n";
        m_settings.writeIni(before);
        Options options = fromWindow(loaded());
        QVERIFY(QFile::setPermissions(m_settings.iniPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        options.login = u"new"_s;
        options.delays[1] = {u"900"_s, 900};

        QCOMPARE(saveError(options),
                 u"Не удаётся записать файл настроек %1"_s.arg(QFileInfo(m_settings.iniPath()).absoluteFilePath()));

        QCOMPARE(m_settings.readIni(), before);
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
        m_settings.writeIni(before);
        Options options = fromWindow(loaded());
        options.delays[1] = {u"900"_s, 900};
        options.login = u"new"_s;
        if (field == u"логин"_s)
            options.login = text;
        else if (field == u"пароль"_s)
            orvika::secrets::keepSecret(options.password, text);
        else
            options.url = text;

        QCOMPARE(saveError(options), message);

        QCOMPARE(m_settings.readIni(), before);
    }

    void saving_trimsTheUrlAndTheLoginAtBothEnds()
    {
        Options options = fromWindow(laidOut());
        options.url = u"\n\t https://site.example/ \r\n"_s;
        options.login = u"\001bob\n"_s;
        Options stored;

        QCOMPARE(saveError(options, &stored), QString());

        const QByteArray bytes = m_settings.readIni();
        QVERIFY2(bytes.contains("\r\nurl=https://site.example/\r\n"), bytes.constData());
        QVERIFY2(bytes.contains("\r\nlogin=bob\r\n"), bytes.constData());
        QCOMPARE(stored.login, u"bob"_s);
        QCOMPARE(stored.url, u"https://site.example/"_s);
    }

    void aUtf16LeFile_isReadAndWrittenInUtf16Le()
    {
        const auto le = QStringConverter::Utf16LE;
        m_settings.writeIni(utf16File(
            u"; 日本\r\n[login]\r\nlogin=Иван\r\npasswd=hunter2\r\n[url]\r\nurl=https://site.example/\r\n"_s, le));
        Options options = loaded();
        QCOMPARE(options.login, u"Иван"_s);
        QCOMPARE(options.password, u"hunter2"_s);
        QCOMPARE(options.url, u"https://site.example/"_s);
        options = fromWindow(options);
        options.login = u"Пётр"_s;

        QCOMPARE(saveError(options), QString());

        const QByteArray bytes = m_settings.readIni();
        QVERIFY(bytes.startsWith(utf16File(u"; 日本\r\n[login]\r\nlogin=Пётр\r\npasswd=v1:"_s, le)));
        // The window's section, new to the file, at its end, in UTF-16LE too.
        QVERIFY(bytes.contains(utf16File(u"\r\n[url]\r\nurl=https://site.example/\r\n[form1]\r\ntop="_s, le).mid(2)));
        QVERIFY(!bytes.contains("login=")); // no single-byte line among the UTF-16LE ones
        const Options back = loaded();
        QCOMPARE(back.login, u"Пётр"_s);
        QCOMPARE(back.password, u"hunter2"_s);
    }

    void aUtf16BeFile_isRefusedAndLeftAsItIs()
    {
        const QByteArray before = utf16File(u"[login]\r\nlogin=bob\r\n"_s, QStringConverter::Utf16BE);
        m_settings.writeIni(before);
        const QString message = u"Файл настроек %1 записан в кодировке UTF-16BE, которую программа не читает; "
                                "он оставлен как есть. Сохраните его в кодировке windows-1251 или UTF-16LE."_s.arg(
                                    QFileInfo(m_settings.iniPath()).absoluteFilePath());

        const OptionsFile::Loaded result = optionsFile().load(laidOut());
        QCOMPARE(result.error, message);
        QCOMPARE(optionsState(result.options), kLaidOutState);

        Options options = fromWindow(result.options);
        options.login = u"alice"_s;
        QCOMPARE(saveError(options), message);
        QCOMPARE(m_settings.readIni(), before);
    }
};

QTEST_GUILESS_MAIN(OptionsFileTest)
#include "tst_options_file.moc"
