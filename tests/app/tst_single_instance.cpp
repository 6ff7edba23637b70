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

using namespace Qt::StringLiterals;
using orvika::app::SingleInstance;
using Start = SingleInstance::Start;

namespace {

constexpr int kProgramTimeoutMs = 60000;

bool answers(const QString& serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    const bool connected = socket.waitForConnected(1000);
    socket.abort();
    return connected;
}

} // namespace

// One copy of the program at a time for one user and one settings file.
class SingleInstanceTest final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    std::filesystem::path pathOf(const QString& relative) const { return m_folder.filePath(relative).toStdString(); }

    // A copy of the sample program in a folder of its own, where it keeps its settings file
    // beside itself, as a portable copy does.
    QString programCopy(const QString& folder)
    {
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
        QSignalSpy asked(&first, &SingleInstance::comeForwardAsked);
        first.answerRequests();

        SingleInstance second(pathOf(later));
        QCOMPARE(second.start(), asks ? Start::RunningCopyAsked : Start::OnlyCopy);

        if (asks) {
            QVERIFY(asked.wait());
            QCOMPARE(asked.size(), 1);
        } else {
            // The other copy listens too: asking it proves that the first got nothing.
            QSignalSpy secondAsked(&second, &SingleInstance::comeForwardAsked);
            second.answerRequests();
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
        QCOMPARE(SingleInstance(pathOf(u"a/orvika.ini"_s)).start(), Start::RunningCopyAsked);

        first.answerRequests();

        QTRY_COMPARE(asked.size(), 1);
    }

    void endedCopy_letsTheNextStartBeTheOnlyOne()
    {
        {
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
        const QString settings = QDir(m_folder.filePath(u"program"_s)).filePath(u"orvika.ini"_s);
        // This test is the running copy, its window wired as the program wires it.
        SingleInstance running(settings.toStdString());
        QCOMPARE(running.start(), Start::OnlyCopy);
        QWebEngineProfile profile;
        TaForm1 form(QUrl(u"http://127.0.0.1:9/"_s), &profile, [&settings] { return settings.toStdString(); });
        connect(&running, &SingleInstance::comeForwardAsked, &form, [&form] { form.bringForward(false); });
        form.show();
        running.answerRequests();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.PageControl1->setCurrentWidget(form.TabSheet1);
        form.showMinimized();
        QTRY_VERIFY(form.isMinimized());

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(program, {});
        QVERIFY(second.waitForFinished(kProgramTimeoutMs));

        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(!form.isMinimized());
        QVERIFY(form.isVisible());
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
        QVERIFY(!QFile::exists(settings)); // the second start touched nothing
    }

    void lockOfAKilledCopy_doesNotBlockTheNextStart()
    {
        const QString program = programCopy(u"killed"_s);
        QVERIFY(!program.isEmpty());
        const std::filesystem::path settings = pathOf(u"killed/orvika.ini"_s);
        const SingleInstance probe(settings);
        QProcess killed;
        killed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        killed.start(program, {});
        QVERIFY(killed.waitForStarted(kProgramTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(answers(probe.serverName()), kProgramTimeoutMs);
        killed.kill();
        QVERIFY(killed.waitForFinished(kProgramTimeoutMs));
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
