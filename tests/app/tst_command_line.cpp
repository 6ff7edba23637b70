/*
 * Checks the command line at two levels. The data-driven test hands argument lists straight to
 * readCommandLine and folds the result into one short string, so a row fails on a wrong flag and
 * on a wrong unknown argument alike. The other tests start the built program through run() and
 * compare its exit status, standard output and standard error, which shows that the parsed answers
 * are acted on before a display is needed.
 */
#include <app/command_line.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;
using orvika::app::CommandLine;
using orvika::app::readCommandLine;

// The command line: what each argument asks, and the program as a terminal sees it: help and
// version printed without a display, an unknown argument refused with status 2.
class CommandLineTest final : public QObject
{
    Q_OBJECT

    // The program as a user starts it from a terminal, without a display unless `withDisplay`.
    struct Run
    {
        // Stays -1 when run() gives up, a value that matches neither the 0 nor the 2 the tests
        // expect.
        int status = -1;
        QString out;
        QString err;
    };

    static Run run(const QStringList& arguments, bool withDisplay = false)
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An inherited QT_QPA_PLATFORM could pick a platform that needs no display and so hide a
        // failure to do without one.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORVIKA_SAMPLE_PROGRAM),
                      withDisplay ? QStringList{u"-platform"_s, u"offscreen"_s} + arguments : arguments);
        // A program that does not start, hangs for a minute or crashes yields the default Run;
        // after a crash the exit code would mean nothing.
        if (!program.waitForFinished(60'000) || program.exitStatus() != QProcess::NormalExit)
            return {};
        return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
                QString::fromUtf8(program.readAllStandardError())};
    }

private slots:
    void arguments_askWhatTheySay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("asked"); // help, version, minimized, and the first unknown
        QTest::newRow("none") << QStringList() << u"--- -"_s;
        QTest::newRow("help") << QStringList{u"--help"_s} << u"h-- -"_s;
        QTest::newRow("help, short") << QStringList{u"-h"_s} << u"h-- -"_s;
        QTest::newRow("version") << QStringList{u"--version"_s} << u"-v- -"_s;
        QTest::newRow("minimized") << QStringList{u"--minimized"_s} << u"--m -"_s;
        // Only the first unknown is kept: --minimized sets the m, --bogus is reported, and -x
        // after it leaves no trace.
        QTest::newRow("unknown after a known one")
            << QStringList{u"--minimized"_s, u"--bogus"_s, u"-x"_s} << u"--m --bogus"_s;
        QTest::newRow("a bare word is unknown too")
            << QStringList{u"https://example.org/"_s} << u"--- https://example.org/"_s;
        QTest::newRow("help among unknowns") << QStringList{u"--bogus"_s, u"--help"_s} << u"h-- --bogus"_s;
        QTest::newRow("a single dash is no short option") << QStringList{u"-minimized"_s} << u"--- -minimized"_s;
        // Whatever follows --webEngineArgs is left unread, so this --help sets no h and the port
        // option is not reported as unknown.
        QTest::newRow("the engine's arguments are its own")
            << QStringList{u"--minimized"_s, u"--webEngineArgs"_s, u"--help"_s, u"--remote-debugging-port=9222"_s}
            << u"--m -"_s;
    }

    void arguments_askWhatTheySay()
    {
        QFETCH(QStringList, arguments);
        const CommandLine line = readCommandLine(arguments);
        // All four values go into one arg() call, which fills the places in a single pass; chained
        // calls would also replace a %1 inside an unknown argument.
        const QString asked = u"%1%2%3 %4"_s.arg(line.help ? u"h"_s : u"-"_s, line.version ? u"v"_s : u"-"_s,
                                                 line.minimized ? u"m"_s : u"-"_s,
                                                 line.unknown.isEmpty() ? u"-"_s : line.unknown);
        QTEST(asked, "asked");
    }

    void helpAndVersion_printAndEnd_withoutADisplay()
    {
        const Run help = run({u"--help"_s});
        QCOMPARE(help.status, 0);
        QVERIFY2(help.out.startsWith(u"Использование: orvika [ПАРАМЕТР]…\n"_s), qPrintable(help.out));
        for (const QString& option : {u"--minimized"_s, u"--help"_s, u"--version"_s, u"--webEngineArgs"_s})
            QVERIFY2(help.out.contains(option), qPrintable(option));
        QCOMPARE(help.err, QString());

        const Run version = run({u"--version"_s});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, u"orvika %1\n"_s.arg(QStringLiteral(ORVIKA_VERSION)));
        QCOMPARE(version.err, QString());
    }

    void unknownArgument_isNamed_andEndsWithStatus2()
    {
        // Qt's own options are Qt's: "-platform offscreen" is no unknown argument.
        const Run unknown = run({u"--minimised"_s}, true);
        QCOMPARE(unknown.status, 2);
        QCOMPARE(unknown.out, QString());
        // Looks for the message within the output, so other lines on standard error do not fail
        // the test.
        QVERIFY2(unknown.err.contains(u"orvika: неизвестный параметр «--minimised»\nСправка: orvika --help\n"_s),
                 qPrintable(unknown.err));
    }
};

// Runs on a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
