#include "gui_test_main.h"
#include "local_test_site.h"
#include <app/engine_switches.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;
using orvika::testing::LocalTestSite;

namespace {

// A process's own command line, with its arguments joined by blanks.
QByteArray commandLineOf(qint64 pid)
{
    QFile file(u"/proc/%1/cmdline"_s.arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().replace('\0', ' ') : QByteArray();
}

// The parent's process id, from /proc/<pid>/stat, where it follows the command name in
// parentheses (which may itself hold blanks and parentheses); 0 when the process is gone.
qint64 parentOf(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

bool isZygote(qint64 pid)
{
    return commandLineOf(pid).contains(" --type=zygote ");
}

// The engine's renderer processes that this test started, and not those of other programs on
// the machine. The engine forks each renderer from its zygote, whose command line it keeps, so
// a renderer is a zygote's child whose zygote is a child of this process.
QList<qint64> ourRenderers()
{
    QList<qint64> renderers;
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        const qint64 parent = isPid ? parentOf(pid) : 0;
        if (parent != 0 && isZygote(pid) && isZygote(parent) && parentOf(parent) == self)
            renderers << pid;
    }
    return renderers;
}

} // namespace

// The program's engine arguments give each origin its own renderer process, so neither a
// foreign frame nor a frame of the site's subdomains ever runs in the process that holds the
// site's page and the password typed into it.
class SiteIsolationTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        m_site.setPage(u"/framed/"_s, "<p>framed</p>");
    }

    void engineArguments_keepTheSwitchesSetBefore()
    {
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        for (const QByteArray& engineSwitch :
             {QByteArrayLiteral("--site-per-process"),
              QByteArrayLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"),
              QByteArrayLiteral("--js-flags=--jitless"), QByteArrayLiteral("--enable-features=StrictOriginIsolation")})
            QCOMPARE(flags.split(' ').count(engineSwitch), 1);
        // The host mapping that the test's registration sets is still there: the pages below
        // would not load without it.
        QVERIFY(flags.contains("--host-resolver-rules=\"MAP *.test 127.0.0.1"));
    }

    void engineArguments_joinWhatIsGiven_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray ours = "--site-per-process --force-webrtc-ip-handling-policy=disable_non_proxied_udp "
                                "--js-flags=--jitless";
        const QByteArray name = "StrictOriginIsolation";
        const QByteArray feature = "--enable-features=" + name;
        QTest::newRow("nothing given") << QByteArray() << ours + ' ' + feature;
        QTest::newRow("a switch given with its own value keeps it")
            << QByteArray("--js-flags=--expose-gc")
            << "--js-flags=--expose-gc --site-per-process --force-webrtc-ip-handling-policy=disable_non_proxied_udp "
                + feature;
        QTest::newRow("features given keep theirs in the list that comes last")
            << QByteArray("--enable-features=A,B")
            << "--enable-features=A,B " + ours + " --enable-features=A,B," + name;
        QTest::newRow("of several lists, the engine reads the last")
            << QByteArray("--enable-features=A --enable-features=B")
            << "--enable-features=A --enable-features=B " + ours + " --enable-features=B," + name;
        QTest::newRow("an empty list") << QByteArray("--enable-features=")
                                       << "--enable-features= " + ours + ' ' + feature;
        QTest::newRow("already enabled") << feature << feature + ' ' + ours;
        QTest::newRow("disabled by the user stays disabled") << QByteArray("--disable-features=A,StrictOriginIsolation")
                                                             << "--disable-features=A,StrictOriginIsolation " + ours;
        QTest::newRow("a quoted switch is read as Qt reads it")
            << QByteArray("\"--enable-features=A\"")
            << "\"--enable-features=A\" " + ours + " --enable-features=A," + name;
        QTest::newRow("a quoted list with a blank stays one word")
            << QByteArray("--enable-features=\"A, B\"")
            << "--enable-features=\"A, B\" " + ours + " \"--enable-features=A, B," + name + '"';
        QTest::newRow("a quoted disable") << QByteArray("--disable-features=\"StrictOriginIsolation\"")
                                          << "--disable-features=\"StrictOriginIsolation\" " + ours;
        QTest::newRow("a quoted value with blanks before a switch of ours")
            << QByteArray("--host-resolver-rules=\"MAP *.test 127.0.0.1\" --site-per-process")
            << "--host-resolver-rules=\"MAP *.test 127.0.0.1\" --site-per-process "
               "--force-webrtc-ip-handling-policy=disable_non_proxied_udp --js-flags=--jitless "
                + feature;
    }

    void engineArguments_joinWhatIsGiven()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, expected);
        QCOMPARE(orvika::app::withEngineSwitches(given), expected);
    }

    // The renderers run scripts without the compilers to machine code, which also leaves out
    // WebAssembly: a page sees none.
    void pageScripts_runWithoutJit()
    {
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl(u"http://exchange.test:%1/framed/"_s.arg(m_site.port())));
        QVERIFY(finished.wait(30000));
        QVariant answer;
        page.runJavaScript(u"typeof WebAssembly"_s, [&answer](const QVariant& result) { answer = result; });
        QTRY_VERIFY_WITH_TIMEOUT(answer.isValid(), 30000);
        QCOMPARE(answer.toString(), u"undefined"_s);
    }

    void framesOfAPage_runInOneRendererPerOrigin_data()
    {
        QTest::addColumn<QString>("frameHost");
        QTest::addColumn<int>("renderers");
        QTest::newRow("a frame of the page's own host shares its renderer") << u"exchange.test"_s << 1;
        QTest::newRow("a frame of another site has a renderer of its own") << u"elsewhere.test"_s << 2;
        QTest::newRow("a frame of a subdomain of the page's host has a renderer of its own")
            << u"files.exchange.test"_s << 2;
    }

    void framesOfAPage_runInOneRendererPerOrigin()
    {
        QFETCH(QString, frameHost);
        QFETCH(int, renderers);
        const QString frame = u"http://%1:%2/framed/"_s.arg(frameHost).arg(m_site.port());
        m_site.setPage(u"/page/"_s, u"<p>page</p><iframe src=\"%1\"></iframe>"_s.arg(frame).toUtf8());
        m_site.clearRequests();

        // The renderers of the row before have gone with its page.
        QTRY_VERIFY_WITH_TIMEOUT(ourRenderers().isEmpty(), 30000);
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl(u"http://exchange.test:%1/page/"_s.arg(m_site.port())));
        QVERIFY(finished.wait(30000));
        QVERIFY(finished.first().first().toBool());
        QCOMPARE(m_site.requestsFor(u"/framed/"_s).size(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(ourRenderers().size(), renderers, 30000);
        QVERIFY(ourRenderers().contains(page.renderProcessPid()));
    }
};

ORVIKA_GUI_TEST_MAIN_WITH_ENGINE_SWITCHES(SiteIsolationTest)

#include "tst_site_isolation.moc"
