/*
 * Tests that a start of the program either becomes the only copy for its settings file or hands
 * over to the copy already running. The tests build SingleInstance objects on paths in one
 * temporary folder. start() decides the role, answerRequests() lets the holder respond, and the
 * comeForwardAsked signal shows that a request arrived. Two tests launch a real copy of the
 * program as a child process, one to ask a running window and one to be killed. On Unix, further
 * tests check where the lock and the socket are put and how leftover locks are taken over.
 */
#include "gui_test_main.h"
#include <app/desktop/single_instance.h>
#include <app/ta_form1.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <filesystem>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using orvika::app::SingleInstance;
using Start = SingleInstance::Start;

namespace {

// Upper bound for each wait on a child copy of the program: to start, to begin listening and to
// finish.
constexpr int kProgramTimeoutMs = 60000;

// Only connects and sends nothing, so it tells whether somebody listens, not whether requests are
// handled. On Unix a connection completes as soon as the socket listens, so a test can probe an
// instance living in its own thread.
bool answers(const QString& serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    const bool connected = socket.waitForConnected(1000);
    socket.abort();
    return connected;
}

#ifdef Q_OS_UNIX
// Whether only the user can put anything in the folder.
bool isTheUsersAlone(const QString& folder)
{
    // lstat() does not follow a link, so a link to a good folder fails S_ISDIR. The mask 077
    // covers the rights of group and others: mode 0700 leaves 0 and passes, 0703 leaves 03 and
    // fails.
    struct stat info = {};
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Sets an environment variable for one test, or unsets it, and puts it back after.
class EnvironmentFor final
{
public:
    // Keeps the pointer, not a copy of the name, so the name must outlive the object; the callers
    // pass literals. The old value is read in the initializer list, before the body changes it,
    // and nullopt keeps "was unset" apart from "was empty".
    EnvironmentFor(const char* name, const std::optional<QString>& value)
        : m_name(name)
        , m_before(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~EnvironmentFor()
    {
        if (m_before)
            qputenv(m_name, *m_before);
        else
            qunsetenv(m_name);
    }
    Q_DISABLE_COPY_MOVE(EnvironmentFor)

private:
    const char* m_name;
    std::optional<QByteArray> m_before;
};
#endif

} // namespace

// One copy of the program at a time for one user and one settings file.
class SingleInstanceTest final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Joins without tidying the path, so links and dot segments reach SingleInstance as the test
    // row wrote them.
    std::filesystem::path pathOf(const QString& relative) const { return m_folder.filePath(relative).toStdString(); }

    // A copy of the sample program in a folder of its own, where it keeps its settings file
    // beside itself, as a portable copy does.
    QString programCopy(const QString& folder)
    {
        // Returns an empty string on failure. QFile::copy() does not overwrite, so each caller
        // needs a folder name that no other test uses.
        const QString target = QDir(m_folder.filePath(folder)).filePath(u"orvika"_s);
        if (!QDir().mkpath(m_folder.filePath(folder)) || !QFile::copy(QStringLiteral(ORVIKA_SAMPLE_PROGRAM), target))
            return {};
        return target;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(QDir().mkpath(m_folder.filePath(u"a"_s)));
        // Folder b has to exist even for the row "b/../a/./orvika.ini", because the file system
        // resolves ".." only through a real folder.
        QVERIFY(QDir().mkpath(m_folder.filePath(u"b"_s)));
#ifdef Q_OS_UNIX
        QVERIFY(QFile::link(m_folder.filePath(u"a"_s), m_folder.filePath(u"link"_s)));
#endif
    }

    void laterStart_asksTheRunningCopyOnlyForTheSameFile_data()
    {
        QTest::addColumn<QString>("later");
        QTest::addColumn<bool>("asks");
        QTest::newRow("the same path") << u"a/orvika.ini"_s << true;
#ifdef Q_OS_UNIX
        QTest::newRow("through a link to the folder") << u"link/orvika.ini"_s << true;
#endif
        QTest::newRow("with dot segments") << u"b/../a/./orvika.ini"_s << true;
        QTest::newRow("a file in another folder") << u"b/orvika.ini"_s << false;
        QTest::newRow("another file in the same folder") << u"a/other.ini"_s << false;
    }

    void laterStart_asksTheRunningCopyOnlyForTheSameFile()
    {
        QFETCH(QString, later);
        QFETCH(bool, asks);
        SingleInstance first(pathOf(u"a/orvika.ini"_s));
        QCOMPARE(first.start(), Start::OnlyCopy);
        // The spy is attached before answerRequests(), so a request answered at once is counted
        // too.
        QSignalSpy asked(&first, &SingleInstance::comeForwardAsked);
        first.answerRequests();

        SingleInstance second(pathOf(later));
        QCOMPARE(second.start(), asks ? Start::RunningCopyAsked : Start::OnlyCopy);

        if (asks) {
            // wait() counts only a signal that comes while it waits, so this also requires that
            // second.start() has returned before the first copy signals.
            QVERIFY(asked.wait());
            QCOMPARE(asked.size(), 1);
        } else {
            // The other copy listens too: asking it proves that the first got nothing.
            QSignalSpy secondAsked(&second, &SingleInstance::comeForwardAsked);
            second.answerRequests();
            // For "b/orvika.ini", for example, the second is the only copy of its file, the third
            // asks the second, and the count of the first stays 0 although the event loop has run.
            SingleInstance third(pathOf(later));
            QCOMPARE(third.start(), Start::RunningCopyAsked);
            QVERIFY(secondAsked.wait());
            QCOMPARE(asked.size(), 0);
        }
    }

    void requestsWhileTheWindowIsBuilt_areAnsweredOnceItStands()
    {
        SingleInstance first(pathOf(u"a/orvika.ini"_s));
        QCOMPARE(first.start(), Start::OnlyCopy);
        QSignalSpy asked(&first, &SingleInstance::comeForwardAsked);
        // The temporary is gone at the end of this statement, so its request has to outlast the
        // sender and wait for answerRequests().
        QCOMPARE(SingleInstance(pathOf(u"a/orvika.ini"_s)).start(), Start::RunningCopyAsked);

        first.answerRequests();

        // Polls the count instead of using wait(), which would miss a signal already emitted
        // inside answerRequests().
        QTRY_COMPARE(asked.size(), 1);
    }

    void endedCopy_letsTheNextStartBeTheOnlyOne()
    {
        {
            // The inner scope destroys the first copy before the next is made; its destructor
            // alone has to free the lock.
            SingleInstance first(pathOf(u"a/orvika.ini"_s));
            QCOMPARE(first.start(), Start::OnlyCopy);
        }
        SingleInstance next(pathOf(u"a/orvika.ini"_s));
        QCOMPARE(next.start(), Start::OnlyCopy);
    }

    void secondStartOfTheProgram_bringsTheMinimizedWindowForwardAndEndsWithZero()
    {
        const QString program = programCopy(u"program"_s);
        QVERIFY(!program.isEmpty());
        // The same path that the copied program works out for itself, so that both contend for one
        // lock. The file itself is not created.
        const QString settings = QDir(m_folder.filePath(u"program"_s)).filePath(u"orvika.ini"_s);
        // This test is the running copy, its window wired as the program wires it.
        SingleInstance running(settings.toStdString());
        QCOMPARE(running.start(), Start::OnlyCopy);
        QWebEngineProfile profile;
        // The form is declared after the profile and the settings string, so it is destroyed
        // before the things it points to.
        TaForm1 form(QUrl(u"http://127.0.0.1:9/"_s), &profile, [&settings] { return settings.toStdString(); });
        connect(&running, &SingleInstance::comeForwardAsked, &form, [&form] { form.bringForward(false); });
        form.show();
        running.answerRequests();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Selects a known tab, so that the check at the end shows bringForward(false) leaves the
        // selection alone.
        form.PageControl1->setCurrentWidget(form.TabSheet1);
        form.showMinimized();
        // Minimizing may take effect later; without this wait the later check for a window no
        // longer minimized could pass before anything happened.
        QTRY_VERIFY(form.isMinimized());

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(program, {});
        // waitForFinished() blocks without running this thread's event loop, so the second program
        // must end without needing a reply from that loop.
        QVERIFY(second.waitForFinished(kProgramTimeoutMs));

        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(!form.isMinimized());
        QVERIFY(form.isVisible());
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
        QVERIFY(!QFile::exists(settings)); // the second start touched nothing
    }

#ifdef Q_OS_UNIX
    // Another user may make a folder in a shared place first, or be handed one: the lock and
    // the socket go only where nobody else can put a lock and a socket of theirs.
    void lockAndSocket_liveInAFolderOfTheUsersAlone_data()
    {
        QTest::addColumn<QString>("runtime"); // relative to the test's folder; "-" unset
        // True means that the lock goes straight into the runtime folder, false that it goes to
        // the fallback under the cache folder.
        QTest::addColumn<bool>("usedAsItIs");
        QTest::newRow("runtime folder of the user's") << u"runtime-own"_s << true;
        QTest::newRow("no runtime folder") << u"-"_s << false;
        QTest::newRow("runtime folder open to others") << u"runtime-open"_s << false;
        QTest::newRow("runtime folder that is a link") << u"runtime-link"_s << false;
        QTest::newRow("runtime folder that is not there") << u"runtime-missing"_s << false;
        QTest::newRow("runtime folder not absolute") << u"."_s << false;
        // Only root can give a folder to another user, so the row exists only then.
        if (::geteuid() == 0)
            QTest::newRow("runtime folder of another user") << u"runtime-other"_s << false;
    }

    void lockAndSocket_liveInAFolderOfTheUsersAlone()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, usedAsItIs);
        const QDir folder(m_folder.path());
        QVERIFY(folder.mkpath(u"runtime-own"_s) && folder.mkpath(u"runtime-open"_s)
                && folder.mkpath(u"runtime-other"_s));
        QFile::setPermissions(folder.filePath(u"runtime-own"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Mode 0703: the folder belongs to the user, but others may create files in it.
        QFile::setPermissions(folder.filePath(u"runtime-open"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther
                                  | QFile::ExeOther);
        QFile::setPermissions(folder.filePath(u"runtime-other"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (::geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(folder.filePath(u"runtime-other"_s)).constData(), 65534, 65534), 0);
        // The link points to the folder that is accepted under its own name, so that row fails on
        // being a link and on nothing else. Later rows find the link already there.
        QFile::link(folder.filePath(u"runtime-own"_s), folder.filePath(u"runtime-link"_s));
        // A new cache folder for each row, so no row finds the fallback folder of another.
        // Declared before the two variables, it is removed only after they are restored.
        const QTemporaryDir cache;
        const EnvironmentFor cacheHome("XDG_CACHE_HOME", cache.path());
        // Three cases: "-" unsets the variable, "." is passed on as a relative path, and other
        // names become absolute paths in the test's folder.
        const EnvironmentFor runtimeFolder("XDG_RUNTIME_DIR",
                                           runtime == u"-"_s       ? std::nullopt
                                               : runtime == u"."_s ? std::optional(runtime)
                                                                   : folder.filePath(runtime));
        // The current folder is the other user's place to plant a lock in.
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder.filePath(u"runtime-open"_s));

        SingleInstance instance(pathOf(u"a/orvika.ini"_s));
        QCOMPARE(instance.start(), Start::OnlyCopy);
        QDir::setCurrent(before);

        const QString lockFolder = QFileInfo(instance.lockFileName()).path();
        QCOMPARE(QFileInfo(instance.serverName()).path(), lockFolder);
        QVERIFY2(isTheUsersAlone(lockFolder), qPrintable(lockFolder));
        QVERIFY(QFile::exists(instance.lockFileName()));
        // With "runtime-own" the lock lies in that folder itself; with "-" it lies in
        // "orvika-runtime" under this row's cache folder.
        QCOMPARE(lockFolder, usedAsItIs ? folder.filePath(runtime) : QDir(cache.path()).filePath(u"orvika-runtime"_s));
        // answerRequests() is not called here, so start() alone has to leave the server listening.
        QVERIFY(answers(instance.serverName()));
    }

    // A lock that no copy answers for is taken over, whatever it holds; the file it may link
    // to stays as it is.
    void lockNobodyAnswersFor_isTakenOverWhateverItHolds_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("link");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("garbage") << QByteArray("\xff\xfe not a lock\n") << false;
        // Process 1 is alive on a running Unix system and the host name is this machine's, so a
        // check by process id alone would take this lock as held.
        QTest::newRow("a live process of another program")
            << QByteArray("1\ninit\n" + QSysInfo::machineHostName().toUtf8() + "\n") << false;
        QTest::newRow("a link to another file") << QByteArray("kept") << true;
        QTest::newRow("a link to nothing") << QByteArray() << true;
    }

    void lockNobodyAnswersFor_isTakenOverWhateverItHolds()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, link);
        const std::filesystem::path settings = pathOf(u"a/orvika.ini"_s);
        QString lockName;
        {
            // Built only to learn the lock's name; it is not started, so it does not compete with
            // the instance under test.
            SingleInstance probe(settings);
            lockName = probe.lockFileName();
        }
        QFile::remove(lockName);
        const QString target = m_folder.filePath(u"linked-file"_s);
        // An earlier row may have left the target, and "a link to nothing" needs it absent.
        QFile::remove(target);
        QFile planted(link ? target : lockName);
        // Skipped only for a link with empty content, which leaves the link dangling. An empty
        // lock that is no link is still created, as a file of zero bytes.
        if (!link || !content.isEmpty()) {
            QVERIFY(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
            planted.write(content);
            planted.close();
        }
        if (link)
            QVERIFY(QFile::link(target, lockName));

        SingleInstance next(settings);
        QCOMPARE(next.start(), Start::OnlyCopy);
        QVERIFY(answers(next.serverName()));
        // The link must have been replaced by a real file, not written through.
        QVERIFY(!QFileInfo(lockName).isSymLink());
        if (link && !content.isEmpty()) {
            QFile kept(target);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), content);
        }
    }
#endif

    void lockOfAKilledCopy_doesNotBlockTheNextStart()
    {
        const QString program = programCopy(u"killed"_s);
        QVERIFY(!program.isEmpty());
        const std::filesystem::path settings = pathOf(u"killed/orvika.ini"_s);
        // Gives the names of the lock and the server without starting, so it does not hold the
        // lock that the child needs.
        const SingleInstance probe(settings);
        QProcess killed;
        killed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        killed.start(program, {});
        QVERIFY(killed.waitForStarted(kProgramTimeoutMs));
        // A started process does not listen yet; killing it earlier could leave no lock to test.
        QTRY_VERIFY_WITH_TIMEOUT(answers(probe.serverName()), kProgramTimeoutMs);
        killed.kill();
        QVERIFY(killed.waitForFinished(kProgramTimeoutMs));
        // Without this check the next start could succeed merely because there was no lock in its
        // way.
        QVERIFY(QFile::exists(probe.lockFileName())); // left behind

        SingleInstance next(settings);
        QCOMPARE(next.start(), Start::OnlyCopy);
        QSignalSpy asked(&next, &SingleInstance::comeForwardAsked);
        next.answerRequests();

        // It listens where the killed copy did.
        QCOMPARE(SingleInstance(settings).start(), Start::RunningCopyAsked);
        QVERIFY(asked.wait());
    }
};

ORVIKA_GUI_TEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
