// What drawing costs the processor while the pane keeps changing: the bare view scrolling a
// long page, and showing a CSS animation, once through OpenGL and once through Qt Quick's
// software renderer, which orvika takes where OpenGL is itself software. Prints the share of
// one core that the whole process tree uses, as a Markdown table; not a test.

#include "local_test_site.h"
#include "process_tree.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using orvika::testing::LocalTestSite;
using orvika::testing::Request;
using orvika::testing::Response;

namespace {

// Time between the page's load report and the first processor reading, so that start-up and first
// layout stay out of the share.
constexpr auto kSettle = 1s;
constexpr auto kMeasured = 5s;

// Builds one long document of 2000 paragraphs. Its script reports the load first and only then
// starts the frame-by-frame scroll, which never stops by itself, so the view is still redrawing
// when the measured seconds begin.
QByteArray scrollingPage()
{
    QByteArray page = "<!DOCTYPE html><meta charset=\"utf-8\"><body style=\"font: 15px sans-serif\">";
    for (int i = 0; i < 2000; ++i)
        page += "<p>Задание " + QByteArray::number(i) + ": перевод, логотип, вёрстка; срок — 3 дня.</p>";
    // Four pixels a frame, from the top again at the end, for as long as the page is open.
    page += "<script>addEventListener('load', () => { fetch('/loaded'); const step = () => {"
            " if (innerHeight + scrollY >= document.body.scrollHeight) scrollTo(0, 0); else scrollBy(0, 4);"
            " requestAnimationFrame(step); }; requestAnimationFrame(step); });</script>";
    return page;
}

// The animation runs without end and turns back at each end, so the three boxes keep moving
// through the whole measurement. It sends the same /loaded request as the scrolling page, which
// lets measure() treat both alike.
const QByteArray kAnimatedPage = R"html(<!DOCTYPE html><meta charset="utf-8"><style>
@keyframes turn { from { transform: translateX(0) rotate(0deg); } to { transform: translateX(600px) rotate(360deg); } }
div { width: 120px; height: 80px; margin: 20px; background: #336699; border-radius: 12px;
      animation: turn 3s linear infinite alternate; }
</style><body onload="fetch('/loaded')"><div></div><div></div><div></div><p>Анимация</p>)html";

// The share of one core that the tree used over the measured seconds, after the page loaded.
std::optional<double> measure(const QString& bareView, const QUrl& page, const QString& backend, LocalTestSite& site)
{
    // A new home for each run, so no cache or profile carries over. Declared before the process,
    // it is removed after the process object is gone.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_CACHE_HOME"_s, u"XDG_CONFIG_HOME"_s})
        environment.insert(name, home.path());
    // Qt Quick picks its renderer from this variable, so one executable serves both columns;
    // main() passes "rhi" or "software".
    environment.insert(u"QT_QUICK_BACKEND"_s, backend);
    environment.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s,
                       u"--disable-background-networking --disable-component-update --site-per-process"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProgram(bareView);
    process.setArguments({page.toString(QUrl::FullyEncoded)});

    QEventLoop loop;
    bool loaded = false;
    // Must be connected before the process starts, or an early report could be missed.
    const auto connection = QObject::connect(&site, &LocalTestSite::requestReceived, &loop, [&](const Request& r) {
        if (r.path == u"/loaded"_s) {
            loaded = true;
            loop.quit();
        }
    });
    // Without a report the wait ends here with loaded still false, and the function answers with
    // no value.
    QTimer::singleShot(60s, &loop, &QEventLoop::quit);
    process.start();
    loop.exec();
    // The loop runs again below as a plain timer; another /loaded request would otherwise quit it
    // and cut the settling or the measurement short.
    QObject::disconnect(connection);
    std::optional<double> share;
    if (loaded && process.state() == QProcess::Running) {
        const auto root = pid_t(process.processId());
        // Waiting in the event loop rather than sleeping keeps this process handling events while
        // the view runs.
        QTimer::singleShot(kSettle, &loop, &QEventLoop::quit);
        loop.exec();
        const auto before = orvika::bench::treeCpuSnapshot(root);
        QTimer::singleShot(kMeasured, &loop, &QEventLoop::quit);
        loop.exec();
        // Processor milliseconds over elapsed milliseconds: 1500 ms used in the 5000 ms window
        // gives 0.3, or 30 % of a core. Several busy processes can push it above 1.
        share = orvika::bench::treeCpuSince(root, before) / double(std::chrono::milliseconds(kMeasured).count());
    }
    // The tree is listed once, before the first kill: when a parent dies its children get a new
    // parent and could no longer be traced from the root.
    for (pid_t pid : orvika::bench::processTree(pid_t(process.processId()), orvika::bench::allProcesses()))
        ::kill(pid, SIGKILL);
    process.waitForFinished(20000);
    return share;
}

// Sorts its own copy, so the caller's order stays. Three values give the middle one; four give the
// mean of the second and third. The list must not be empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"The processor share of the bare view's tree while a page scrolls and while an "
                                     "animation runs, through OpenGL and in software. Needs a display."_s);
    parser.addHelpOption();
    const QCommandLineOption repetitionsOption(u"repetitions"_s, u"Runs of each (default 3)."_s, u"count"_s, u"3"_s);
    parser.addOption(repetitionsOption);
    parser.process(application);
    // Text that is no number reads as 0 and becomes 1, so each list handed to median() has at
    // least one value.
    const int repetitions = std::max(1, parser.value(repetitionsOption).toInt());

    LocalTestSite site;
    if (!site.start())
        return 1;
    site.setPage(u"/scroll"_s, scrollingPage());
    site.setPage(u"/animate"_s, kAnimatedPage);
    // The empty answer is enough, since measure() acts on the request's arrival and not on its
    // reply.
    site.setHandler(u"/loaded"_s, [](const Request&) { return Response{204, {{"Content-Type", "text/plain"}}, {}}; });

    // The table goes to stdout and progress to stderr, so the table can be redirected alone.
    QTextStream out(stdout);
    QTextStream log(stderr);
    out << u"| page | through OpenGL (% of a core) | in software (% of a core) | software / OpenGL |\n"_s
        << u"|---|---:|---:|---:|\n"_s;
    const std::array pages{std::pair{u"a long page scrolling"_s, u"/scroll"_s},
                           std::pair{u"a CSS animation"_s, u"/animate"_s}};
    for (const auto& [name, path] : pages) {
        QList<double> opengl;
        QList<double> software;
        for (int run = 0; run < repetitions; ++run) {
            // Turns alternate, so neither always meets the machine as the other left it.
            for (const QString& backend :
                 run % 2 ? QStringList{u"software"_s, u"rhi"_s} : QStringList{u"rhi"_s, u"software"_s}) {
                const std::optional<double> share = measure(QStringLiteral(ORVIKA_BARE_VIEW_EXECUTABLE), site.url(path),
                                                            backend, site);
                // One failed run ends the whole benchmark, so no row is made from fewer runs than
                // asked for.
                if (!share) {
                    log << name << u", "_s << backend << u": the page did not load\n"_s;
                    return 1;
                }
                log << name << u", "_s << backend << u": "_s << QString::number(*share * 100, 'f', 1) << u" %\n"_s;
                log.flush();
                (backend == u"rhi"_s ? opengl : software).append(*share);
            }
        }
        const double gl = median(opengl);
        const double sw = median(software);
        // The last column divides the medians: 60 % in software against 20 % through OpenGL prints
        // 3.00, and below 1 software is the cheaper.
        out << u"| "_s << name << u" | "_s << QString::number(gl * 100, 'f', 1) << u" | "_s
            << QString::number(sw * 100, 'f', 1) << u" | "_s << QString::number(sw / gl, 'f', 2) << u" |\n"_s;
    }
    return 0;
}
