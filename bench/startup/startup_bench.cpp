// orvika_startup_bench: how long orvika takes from process start to its first page, and how
// much memory its process tree holds at that moment, beside a bare one-view program that
// loads the same page with the same engine flags, and beside that bare program once more
// without site isolation, to show what isolation costs. They run in turns against one page
// served on 127.0.0.1 from here. Two more bare views load a page of the site with a frame of
// the site's subdomain, once with sites isolated and once with origins isolated as orvika
// isolates them, to show what a renderer of the frame's own costs.
//
// "Loaded" is seen from outside the program: the page's onload handler fetches /loaded,
// and the time is taken when this process receives that request. The memory is the PSS of
// the program and every process below it (the engine's helpers), read from
// /proc/<pid>/smaps_rollup as soon as that request arrives, and beside it the processor
// time the tree has used by then (less swayed than the wall clock by other work on the
// machine). The tree is then killed.

#include "local_test_site.h"
#include "process_tree.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using orvika::testing::LocalTestSite;
using orvika::testing::Request;
using orvika::testing::Response;

namespace {

constexpr auto kRunDeadline = 60s;
constexpr auto kExitDeadline = 20s;
// orvika adds the last flag to whatever the user gives it; the bare view gets it here, so that
// both start the engine alike. A second bare view without it shows what isolation costs.
const QByteArray kChromiumFlags = "--disable-background-networking --disable-component-update";
const QByteArray kIsolationFlag = "--site-per-process";
const QByteArray kOriginIsolationFlag = "--enable-features=StrictOriginIsolation";
// The framed page is the site's and its frame the site's subdomain's: names that lead here.
const QByteArray kHostsFlag = R"(--host-resolver-rules="MAP *.test 127.0.0.1")";
const QString kSiteHost = u"exchange.test"_s;

// A small page with no sub-resources, so that both programs do the same, little, work for it.
// location.search carries the run's number, so a late beacon of one run never counts for the next.
const QByteArray kPage = R"html(<!DOCTYPE html>
<html lang="ru">
<head><meta charset="utf-8"><title>Биржа</title></head>
<body onload="fetch('/loaded' + location.search)">
<h1>Биржа заданий</h1>
<p>Страница для замера запуска: текст, список и таблица без внешних ресурсов.</p>
<ul><li>первый пункт</li><li>второй пункт</li><li>третий пункт</li></ul>
<table border="1"><tr><th>№</th><th>Задание</th></tr><tr><td>1</td><td>Перевод</td></tr></table>
</body>
</html>
)html";

// The same page with a frame from the site's subdomain, whose onload waits for the frame.
const QByteArray kFramedPage = R"html(<!DOCTYPE html>
<html lang="ru">
<head><meta charset="utf-8"><title>Биржа</title></head>
<body onload="fetch('/loaded' + location.search)">
<h1>Биржа заданий</h1>
<p>Страница для замера запуска с рамкой поддомена сайта.</p>
<iframe src="http://files.exchange.test:%1/frame/" width="400" height="100"></iframe>
</body>
</html>
)html";
const QByteArray kFrame = "<!DOCTYPE html><meta charset=\"utf-8\"><p>Файлы заказа</p>";

enum class Kind { Orvika, BareView };

struct Program
{
    Kind kind;
    QString name;
    QString executable;
    QByteArray chromiumFlags;
    // Set in the program's environment besides what every run gets.
    QList<std::pair<QString, QString>> environment = {};
    // The page it loads, on the site's name rather than 127.0.0.1 when host is set.
    QString path = u"/"_s;
    QString host = {};
};

struct Sample
{
    double milliseconds = 0;
    double cpuMilliseconds = 0;
    double pssMiB = 0;
    int processes = 0;
    // What orvika's choice of how to draw took, as it logs it; -1 where none was made.
    double renderingChoiceMilliseconds = -1;
};

// ---- The process tree, from /proc: process_tree.h ----

using orvika::bench::allProcesses;
using orvika::bench::processTree;
using orvika::bench::ProcessStat;
using orvika::bench::pssKiB;

// Watches processes that need not be our children: a pidfd turns readable when its process
// has ended, whoever reaps it.
int openPidFd(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

// Kills every process of the tree and waits, on events, until all of them have ended.
bool killTree(const QList<pid_t>& tree, QProcess& root)
{
    QList<int> pidFds;
    for (pid_t pid : tree) {
        if (pid != tree.first()) {
            const int fd = openPidFd(pid);
            if (fd >= 0)
                pidFds.append(fd); // a process that is already gone needs no wait
        }
    }
    for (pid_t pid : tree)
        ::kill(pid, SIGKILL);

    QEventLoop loop;
    int running = int(pidFds.size()) + (root.state() == QProcess::NotRunning ? 0 : 1);
    const auto oneEnded = [&] {
        if (--running == 0)
            loop.quit();
    };
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    for (int fd : std::as_const(pidFds)) {
        auto& notifier = notifiers.emplace_back(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read));
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, [&, raw = notifier.get()] {
            raw->setEnabled(false);
            oneEnded();
        });
    }
    if (root.state() != QProcess::NotRunning)
        QObject::connect(&root, &QProcess::finished, &loop, oneEnded);
    QTimer::singleShot(kExitDeadline, &loop, [&] { loop.exit(1); });
    const bool allEnded = running == 0 || loop.exec() == 0;
    notifiers.clear();
    for (int fd : std::as_const(pidFds))
        ::close(fd);
    return allEnded;
}

// ---- One run ----

// orvika's own line on how it chose to draw, when its logging rules let it through.
double renderingChoiceMilliseconds(const QString& errorLog)
{
    QFile file(errorLog);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression chosen(u"chosen in ([0-9.]+) ms"_s);
    const QRegularExpressionMatch match = chosen.match(QString::fromLocal8Bit(file.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString tail(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return QString::fromLocal8Bit(all.right(2000));
}

std::optional<Sample> runOnce(const Program& program, int run, LocalTestSite& site, QTextStream& log)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        log << u"cannot make a temporary folder\n"_s;
        return std::nullopt;
    }
    const QString token = QString::number(run);
    QUrl page = site.url(program.path);
    if (!program.host.isEmpty())
        page.setHost(program.host);
    page.setQuery(QUrlQuery{{u"run"_s, token}});

    // A fresh home for each run, so that no profile, cache or key file carries over.
    const QDir root(folder.path());
    for (const QString& sub : {u"home"_s, u"data"_s, u"cache"_s, u"config"_s})
        root.mkpath(sub);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, root.filePath(u"home"_s));
    environment.insert(u"XDG_DATA_HOME"_s, root.filePath(u"data"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, root.filePath(u"cache"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, root.filePath(u"config"_s));
    environment.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, QString::fromLatin1(program.chromiumFlags));
    for (const auto& [name, value] : program.environment)
        environment.insert(name, value);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.setStandardOutputFile(QProcess::nullDevice());
    const QString errorLog = root.filePath(u"stderr.txt"_s);
    process.setStandardErrorFile(errorLog);

    if (program.kind == Kind::Orvika) {
        // orvika reads orvika.ini beside its executable and, with auto=1, opens the address at
        // start; the watcher is on, as a daily user has it.
        const QString copy = root.filePath(u"orvika"_s);
        const QByteArray ini = "[url]\nurl=" + page.toEncoded() + "\n[work]\nauto=1\n[watch]\non=1\nminutes=5\n";
        if (!QFile::copy(program.executable, copy) || !writeFile(root.filePath(u"orvika.ini"_s), ini)) {
            log << u"cannot set up "_s << copy << u'\n';
            return std::nullopt;
        }
        process.setProgram(copy);
        // The spelling dictionaries it loads at start, found as a user's copy finds them.
        const QString dictionaries = QFileInfo(program.executable).dir().filePath(u"qtwebengine_dictionaries"_s);
        if (QFileInfo::exists(dictionaries)) {
            environment.insert(u"QTWEBENGINE_DICTIONARIES_PATH"_s, dictionaries);
            process.setProcessEnvironment(environment);
        }
    } else {
        process.setProgram(program.executable);
        process.setArguments({page.toString(QUrl::FullyEncoded)});
    }

    QEventLoop loop;
    QElapsedTimer clock;
    std::optional<double> loadedAt;
    QObject::connect(&site, &LocalTestSite::requestReceived, &loop, [&](const Request& request) {
        if (!loadedAt && request.path == u"/loaded"_s && request.query.queryItemValue(u"run"_s) == token) {
            loadedAt = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kRunDeadline, &loop, &QEventLoop::quit);

    clock.start();
    process.start();
    if (process.state() != QProcess::NotRunning || process.error() == QProcess::UnknownError)
        loop.exec();

    std::optional<Sample> sample;
    if (loadedAt && process.state() == QProcess::Running) {
        const QHash<pid_t, ProcessStat> processes = allProcesses();
        const QList<pid_t> tree = processTree(pid_t(process.processId()), processes);
        long kib = 0;
        double cpu = 0;
        for (pid_t pid : tree) {
            kib += pssKiB(pid).value_or(0);
            cpu += processes.value(pid).cpuMilliseconds;
        }
        sample = Sample{*loadedAt, cpu, double(kib) / 1024.0, int(tree.size()), renderingChoiceMilliseconds(errorLog)};
    } else {
        log << program.name << u": no page load seen ("_s << process.errorString() << u")\n"_s << tail(errorLog)
            << u'\n';
    }

    if (process.state() != QProcess::NotRunning) {
        if (!killTree(processTree(pid_t(process.processId()), allProcesses()), process))
            log << program.name << u": some processes outlived the kill\n"_s;
    }
    return sample;
}

// ---- Figures ----

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

struct Summary
{
    double milliseconds = 0;
    double fastest = 0;
    double slowest = 0;
    double cpuMilliseconds = 0;
    double pssMiB = 0;
    int processes = 0;
};

Summary summarize(const QList<Sample>& samples)
{
    QList<double> times;
    QList<double> cpu;
    QList<double> memory;
    QList<double> counts;
    for (const Sample& sample : samples) {
        times.append(sample.milliseconds);
        cpu.append(sample.cpuMilliseconds);
        memory.append(sample.pssMiB);
        counts.append(sample.processes);
    }
    return {median(times),
            *std::min_element(times.cbegin(), times.cend()),
            *std::max_element(times.cbegin(), times.cend()),
            median(cpu),
            median(memory),
            int(median(counts))};
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The machine's run queue over the last minute, as the kernel reports it: a benchmark taken
// while other work runs says so.
QString loadAverage()
{
    std::ifstream loadavg("/proc/loadavg");
    std::string first;
    loadavg >> first;
    return QString::fromStdString(first);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Times orvika from process start to its first page loaded and sums the PSS of its process tree, "
        "beside a bare one-view program. Needs a display; prints a Markdown table."_s);
    parser.addHelpOption();
    const QCommandLineOption repetitionsOption(u"repetitions"_s, u"Measured runs of each program (default 9)."_s,
                                               u"count"_s, u"9"_s);
    parser.addOption(repetitionsOption);
    parser.process(application);
    const int repetitions = std::max(1, parser.value(repetitionsOption).toInt());

    QTextStream out(stdout);
    QTextStream log(stderr);

    LocalTestSite site;
    if (!site.start()) {
        log << u"the local site cannot listen on 127.0.0.1\n"_s;
        return 1;
    }
    site.setPage(u"/"_s, kPage);
    site.setPage(u"/framed/"_s, QString::fromUtf8(kFramedPage).arg(site.port()).toUtf8());
    site.setPage(u"/frame/"_s, kFrame);
    site.setHandler(u"/loaded"_s, [](const Request&) { return Response{204, {{"Content-Type", "text/plain"}}, {}}; });
    site.setHandler(u"/favicon.ico"_s, [](const Request&) {
        return Response{204, {{"Content-Type", "image/x-icon"}}, {}};
    });

    const QByteArray isolated = kChromiumFlags + ' ' + kIsolationFlag;
    // orvika says what its choice of how to draw cost; the bare view draws one way each run.
    const Program orvikaProgram{Kind::Orvika,
                                u"orvika"_s,
                                QStringLiteral(ORVIKA_EXECUTABLE),
                                kChromiumFlags,
                                {{u"QT_LOGGING_RULES"_s, u"orvika.rendering.info=true"_s}}};
    const Program bareProgram{Kind::BareView, u"bare view"_s, QStringLiteral(ORVIKA_BARE_VIEW_EXECUTABLE), isolated};
    const Program sharedProgram{Kind::BareView, u"bare view, sites not isolated"_s,
                                QStringLiteral(ORVIKA_BARE_VIEW_EXECUTABLE), kChromiumFlags};
    const Program softwareProgram{Kind::BareView,
                                  u"bare view, software renderer"_s,
                                  QStringLiteral(ORVIKA_BARE_VIEW_EXECUTABLE),
                                  isolated,
                                  {{u"QT_QUICK_BACKEND"_s, u"software"_s}}};
    const QByteArray framed = isolated + ' ' + kHostsFlag;
    const Program framedSitesProgram{Kind::BareView,
                                     u"bare view, subdomain frame, sites isolated"_s,
                                     QStringLiteral(ORVIKA_BARE_VIEW_EXECUTABLE),
                                     framed,
                                     {},
                                     u"/framed/"_s,
                                     kSiteHost};
    const Program framedOriginsProgram{Kind::BareView,
                                       u"bare view, subdomain frame, origins isolated"_s,
                                       QStringLiteral(ORVIKA_BARE_VIEW_EXECUTABLE),
                                       framed + ' ' + kOriginIsolationFlag,
                                       {},
                                       u"/framed/"_s,
                                       kSiteHost};
    // orvika isolates origins unless the engine's arguments disable it, as a user may.
    const Program orvikaSitesProgram{Kind::Orvika,
                                     u"orvika, origins not isolated"_s,
                                     QStringLiteral(ORVIKA_EXECUTABLE),
                                     kChromiumFlags + " --disable-features=StrictOriginIsolation",
                                     {{u"QT_LOGGING_RULES"_s, u"orvika.rendering.info=true"_s}}};
    const std::array programs{&orvikaProgram,      &bareProgram,          &sharedProgram,     &softwareProgram,
                              &framedSitesProgram, &framedOriginsProgram, &orvikaSitesProgram};
    std::array<QList<Sample>, programs.size()> samples;
    const QString loadBefore = loadAverage();

    // One unmeasured run of each first, so that all meet warm file caches. Then the
    // programs take turns in rounds of one run each, the first of each round moving on by
    // one, so that none always follows the same other.
    int run = 0;
    for (int round = 0; round <= repetitions; ++round) {
        const bool warmUp = round == 0;
        for (std::size_t turn = 0; turn < programs.size(); ++turn) {
            const std::size_t index = (std::size_t(round) + turn) % programs.size();
            const Program& program = *programs.at(index);
            const std::optional<Sample> sample = runOnce(program, ++run, site, log);
            if (!sample)
                return 1;
            log << (warmUp ? u"warm-up"_s : u"round "_s + QString::number(round)) << u", "_s << program.name << u": "_s
                << fixed(sample->milliseconds, 0) << u" ms, CPU "_s << fixed(sample->cpuMilliseconds, 0) << u" ms, "_s
                << fixed(sample->pssMiB, 1) << u" MiB in "_s << sample->processes << u" processes\n"_s;
            log.flush();
            if (!warmUp)
                samples.at(index).append(*sample);
        }
    }

    const Summary orvika = summarize(samples[0]);
    const Summary bare = summarize(samples[1]);
    const Summary shared = summarize(samples[2]);
    const Summary software = summarize(samples[3]);
    const Summary framedSites = summarize(samples[4]);
    const Summary framedOrigins = summarize(samples[5]);
    const Summary orvikaSites = summarize(samples[6]);
    QList<double> choices;
    for (const Sample& sample : samples[0] + samples[6]) {
        if (sample.renderingChoiceMilliseconds >= 0)
            choices.append(sample.renderingChoiceMilliseconds);
    }

    // The runs of a round ran seconds apart, under much the same load from elsewhere; their
    // ratio, taken round by round, shrugs off a load that comes and goes.
    const auto pairedMedian = [&samples](std::size_t over, std::size_t under, double Sample::*figure) {
        QList<double> ratios;
        for (qsizetype i = 0; i < samples[over].size(); ++i)
            ratios.append(samples[over].at(i).*figure / (samples[under].at(i).*figure));
        return median(ratios);
    };

    const auto row = [&](const QString& name, const Summary& summary) {
        out << u"| "_s << name << u" | "_s << fixed(summary.milliseconds, 0) << u" | "_s << fixed(summary.fastest, 0)
            << u"–"_s << fixed(summary.slowest, 0) << u" | "_s << fixed(summary.cpuMilliseconds, 0) << u" | "_s
            << fixed(summary.pssMiB, 1) << u" | "_s << summary.processes << u" |\n"_s;
    };
    const auto ratioRow = [&](const QString& name, const Summary& over, const Summary& under) {
        out << u"| "_s << name << u" | "_s << fixed(over.milliseconds / under.milliseconds, 3) << u" | | "_s
            << fixed(over.cpuMilliseconds / under.cpuMilliseconds, 3) << u" | "_s
            << fixed(over.pssMiB / under.pssMiB, 3) << u" | |\n"_s;
    };
    out << u"\n"_s << repetitions << u" runs of each, interleaved; medians. Load average before "_s << loadBefore
        << u", after "_s << loadAverage() << u".\n\n"_s;
    out << u"| program | start to page loaded (ms) | spread, min–max (ms) | CPU time of the tree (ms) "
           "| PSS of the tree (MiB) | processes |\n"_s;
    out << u"|---|---:|---:|---:|---:|---:|\n"_s;
    row(orvikaProgram.name, orvika);
    row(bareProgram.name, bare);
    row(sharedProgram.name, shared);
    row(softwareProgram.name, software);
    row(framedSitesProgram.name, framedSites);
    row(framedOriginsProgram.name, framedOrigins);
    row(orvikaSitesProgram.name, orvikaSites);
    ratioRow(u"orvika / bare view"_s, orvika, bare);
    ratioRow(u"orvika / bare view, software renderer"_s, orvika, software);
    ratioRow(u"isolation: bare view / not isolated"_s, bare, shared);
    ratioRow(u"origin isolation, orvika: origins / sites isolated"_s, orvika, orvikaSites);
    ratioRow(u"origin isolation, subdomain frame: origins / sites isolated"_s, framedOrigins, framedSites);
    out << u"\nRound by round, the median of orvika / bare view: time "_s
        << fixed(pairedMedian(0, 1, &Sample::milliseconds), 3) << u", PSS "_s
        << fixed(pairedMedian(0, 1, &Sample::pssMiB), 3) << u"; of isolation's cost: time "_s
        << fixed(pairedMedian(1, 2, &Sample::milliseconds), 3) << u", PSS "_s
        << fixed(pairedMedian(1, 2, &Sample::pssMiB), 3) << u"; of orvika / the bare view drawing as orvika does "_s
        << u"(software renderer): time "_s << fixed(pairedMedian(0, 3, &Sample::milliseconds), 3) << u", PSS "_s
        << fixed(pairedMedian(0, 3, &Sample::pssMiB), 3) << u"; of origin isolation in orvika: time "_s
        << fixed(pairedMedian(0, 6, &Sample::milliseconds), 3) << u", PSS "_s
        << fixed(pairedMedian(0, 6, &Sample::pssMiB), 3) << u"; of origin isolation with a subdomain frame: time "_s
        << fixed(pairedMedian(5, 4, &Sample::milliseconds), 3) << u", PSS "_s
        << fixed(pairedMedian(5, 4, &Sample::pssMiB), 3) << u".\n"_s;
    out << u"orvika's choice of how to draw (asking OpenGL for its renderer), median: "_s
        << (choices.isEmpty() ? u"not logged"_s : fixed(median(choices), 1) + u" ms"_s) << u".\n"_s;
    const auto verdict = [](double ratio, double target) -> QString {
        return fixed(ratio, 3) + (ratio <= target ? u" (met)"_s : u" (missed)"_s);
    };
    out << u"Targets, on a machine whose OpenGL is software: against the bare view with the engine's default "
           "drawing, time ≤ 0.85: "_s
        << verdict(orvika.milliseconds / bare.milliseconds, 0.85) << u", memory ≤ 0.90: "_s
        << verdict(orvika.pssMiB / bare.pssMiB, 0.90)
        << u"; against the bare view drawing as orvika does, both ≤ 1.05: "_s
        << verdict(orvika.milliseconds / software.milliseconds, 1.05) << u", "_s
        << verdict(orvika.pssMiB / software.pssMiB, 1.05) << u".\n"_s;
    return 0;
}
