// Times the page steps the way the program runs them (BrowserPane::runStep with the step's body
// and the arguments the program passes) beside a bare loop that does the same work in the same
// engine: one hand-written script through QWebEnginePage::runJavaScript in the application's
// world, with no element-operation layer. Each step runs on generated pages of 1 000, 10 000
// and 100 000 elements whose only passing element is the last one, so every step scans the
// whole page. Both variants take turns in one run, each on a freshly loaded page, and the
// figures are the median of several repetitions.

#include "local_test_site.h"
#include <browser/browser_engine.h>
#include <browser/browser_pane.h>
#include <browser/page_script.h>
#include <signin/site.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;
using orvika::browser::BrowserPane;
using orvika::browser::StepOutcome;
using orvika::testing::LocalTestSite;

namespace {

constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kTimeoutMs = 120000;

// A cell whose single run is projected to take longer than this is left out and reported as
// such, so that a step which grows worse than linearly cannot hold the run up for minutes.
constexpr double kLongestRunMs = 15000;

// Fewer turns on the larger pages keep the whole run within a few minutes.
int repetitionsFor(int size)
{
    return size >= 100000 ? 3 : 7;
}

// The bare loops receive the same JSON arguments as the program's steps, so the two variants
// differ only in the element-operation layer and the step wrapper around the body.
QString bareScript(const QString& body, const QJsonObject& args)
{
    return u"(function (args) {\n"_s + body + u"\n})("_s
        + QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)) + u");"_s;
}

// The entry link and the submit input, as the program clicks both with one script: the first
// element of the tag whose markup holds the marker.
const QString kBareClickFirstMarked = uR"js(
const elements = document.getElementsByTagName(args.tag);
const count = elements.length;
for (let i = 0; i < count; ++i) {
    const element = elements[i];
    if (element.outerHTML.includes(args.marker)) {
        element.focus();
        element.click();
        return true;
    }
}
return false;)js"_s;

// The fill asks the program's origin rule before each write, as the program's script does:
// the document's origin (host in lower case, without a trailing dot) among the site's, or an
// https page on the default port of a subdomain of the home host.
const QString kBareFill = uR"js(
const onSite = () => {
    const location = document.location;
    if (location.protocol !== 'http:' && location.protocol !== 'https:')
        return false;
    const host = location.hostname.toLowerCase().replace(/\.$/, '');
    const origin = location.protocol + '//' + host + (location.port ? ':' + location.port : '');
    if (args.site.origins.includes(origin))
        return true;
    return args.site.subdomainsOf !== '' && location.protocol === 'https:' && location.port === ''
        && host.endsWith('.' + args.site.subdomainsOf);
};
const inputs = document.getElementsByTagName('input');
const count = inputs.length;
for (let i = 0; i < count; ++i) {
    const input = inputs[i];
    const id = input.id;
    if (id === 'login') {
        if (!onSite())
            return false;
        input.focus();
        input.value = args.login;
        input.dispatchEvent(new Event('input', { bubbles: true }));
        input.dispatchEvent(new Event('change', { bubbles: true }));
    }
    if (id === 'passwd') {
        if (!onSite())
            return false;
        input.focus();
        input.value = args.password;
        input.dispatchEvent(new Event('input', { bubbles: true }));
        input.dispatchEvent(new Event('change', { bubbles: true }));
        return true;
    }
}
return false;)js"_s;

const QString kBareRetarget = uR"js(
const links = Array.from(document.getElementsByTagName('a'));
let rewritten = 0;
for (const link of links) {
    const markup = link.outerHTML;
    const at = markup.indexOf(args.search);
    if (at < 0)
        continue;
    link.outerHTML = markup.slice(0, at) + args.replacement + markup.slice(at + args.search.length);
    ++rewritten;
}
return rewritten;)js"_s;

QByteArray pageAround(const QString& title, const QString& elements)
{
    return (u"<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>"_s + title + u"</title></head>\n<body>\n"_s
            + elements + u"</body></html>\n"_s)
        .toUtf8();
}

// Links to vacancies, the last one the entry link. Its fragment address keeps the click on
// this page, so the click costs the same in both variants and loads nothing.
QByteArray entryLinkPage(int size)
{
    QString elements;
    for (int i = 1; i < size; ++i)
        elements += u"<a href=\"/vacancy/%1\">Vacancy %1</a>\n"_s.arg(i);
    elements += u"<a href=\"#done\">Вход</a>\n"_s;
    return pageAround(u"entry link"_s, elements);
}

// The other inputs of the generated pages are hidden form fields, as sites carry them: the
// steps read them all the same, and the engine does not have to lay out and draw 100 000
// edit boxes before every measurement, which would take most of the run.
QString hiddenInputs(int count)
{
    QString elements;
    for (int i = 1; i <= count; ++i)
        elements += u"<input type=\"hidden\" id=\"field%1\" name=\"field%1\" value=\"%1\">\n"_s.arg(i);
    return elements;
}

// Other inputs, then the login input and, last, the password input.
QByteArray fillPage(int size)
{
    QString elements = hiddenInputs(size - 2);
    elements += u"<input id=\"login\" name=\"login\">\n<input id=\"passwd\" name=\"passwd\" type=\"password\">\n"_s;
    return pageAround(u"fill"_s, elements);
}

// Other inputs, the submit input last. A plain button: its click submits nothing, so the page
// stays, and the work up to the click is that of a real submit input.
QByteArray submitPage(int size)
{
    QString elements = hiddenInputs(size - 1);
    elements += u"<input type=\"button\" name=\"submit\" value=\"Войти\">\n"_s;
    return pageAround(u"submit"_s, elements);
}

// Every link asks for a new window, so every link is rewritten.
QByteArray retargetPage(int size)
{
    QString elements;
    for (int i = 1; i <= size; ++i)
        elements += u"<a href=\"/vacancy/%1\" target=\"_blank\">Vacancy %1</a>\n"_s.arg(i);
    return pageAround(u"retarget"_s, elements);
}

struct StepCase
{
    QString label;      // as printed in the table
    QString scriptName; // the program's step body
    QJsonObject args;   // what the program passes to it
    QString bareBody;
    QByteArray (*page)(int size);
    std::function<bool(const QVariant&, int size)> answeredRight;
};

std::vector<StepCase> stepCases(const QUrl& site)
{
    // The same arguments the sign-in steps and the link rewrite pass; the site the credentials
    // may go to is this local one, as when the URL field names it.
    const QJsonObject fillArgs{
        {u"login"_s, u"bench-user"_s},
        {u"password"_s, u"bench-password"_s},
        {u"site"_s, orvika::signin::Site(site).toJson()},
    };
    const QJsonObject retargetArgs{
        {u"search"_s, u"target=\"_blank\""_s},
        {u"replacement"_s, u" target=\"_self\" "_s},
    };
    const auto isTrue = [](const QVariant& value, int) { return value.toBool(); };
    return {
        {u"entry link"_s,
         u"click_first_marked"_s,
         {{u"tag"_s, u"a"_s}, {u"marker"_s, u"Вход"_s}},
         kBareClickFirstMarked,
         &entryLinkPage,
         isTrue},
        {u"fill"_s, u"fill_credentials"_s, fillArgs, kBareFill, &fillPage, isTrue},
        {u"submit"_s,
         u"click_first_marked"_s,
         {{u"tag"_s, u"input"_s}, {u"marker"_s, u"name=\"submit\""_s}},
         kBareClickFirstMarked,
         &submitPage,
         isTrue},
        {u"retargeting"_s, u"retarget_links"_s, retargetArgs, kBareRetarget, &retargetPage,
         [](const QVariant& value, int size) { return value.toInt() == size; }},
    };
}

// Spins the event loop until `finished` is called, without polling, so a result is taken the
// moment it arrives. Throws when nothing comes in time.
void waitUntil(const std::function<void(std::function<void()> finished)>& start, const char* what)
{
    QEventLoop loop;
    bool done = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(kTimeoutMs);
    start([&done, &loop] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    if (!done)
        throw std::runtime_error(std::string(what) + " did not finish in time");
}

class StepBench
{
public:
    StepBench()
        : m_profile(std::make_unique<QWebEngineProfile>())
        , m_window(std::make_unique<QWidget>())
    {
        m_pane = new BrowserPane(m_profile.get(), m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_pane);
        m_window->resize(1000, 700);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            throw std::runtime_error("the window was never shown");
        if (!m_site.start())
            throw std::runtime_error("the local site could not listen on 127.0.0.1");
    }

    ~StepBench()
    {
        m_window.reset();
        m_profile.reset();
    }

    StepBench(const StepBench&) = delete;
    StepBench& operator=(const StepBench&) = delete;

    // Runs the steps named (by their labels, blanks as dashes), or all of them.
    int run(const QStringList& only)
    {
        m_clock.start();
        std::vector<StepCase> cases = stepCases(m_site.url());
        if (!only.isEmpty()) {
            std::erase_if(cases, [&only](const StepCase& step) {
                return !only.contains(QString(step.label).replace(u' ', u'-'));
            });
            if (cases.empty())
                throw std::runtime_error("no step by those names: entry-link, fill, submit, retargeting");
        }
        for (const StepCase& step : cases) {
            for (int size : kSizes)
                m_site.setPage(pagePath(step, size), step.page(size));
        }

        // One untimed round first: the engine compiles every variant's script and warms up.
        for (const StepCase& step : cases) {
            for (Variant variant : variantsOf(step))
                measure(step, variant, kSizes[0]);
        }
        m_roundTrip.clear();

        for (int size : kSizes) {
            std::vector<std::pair<const StepCase*, Variant>> planned;
            for (const StepCase& step : cases) {
                for (Variant variant : variantsOf(step)) {
                    const double projected = projectedMs(step, variant, size);
                    if (projected > kLongestRunMs)
                        m_skipped[{step.label, size, variant}] = projected;
                    else
                        planned.emplace_back(&step, variant);
                }
            }
            const int repetitions = repetitionsFor(size);
            for (int turn = 0; turn < repetitions; ++turn) {
                std::fprintf(stderr, "%d elements, turn %d of %d (%.0f s so far)\n", size, turn + 1, repetitions,
                             m_clock.elapsed() / 1000.0);
                for (const StepCase& step : cases) {
                    std::vector<Variant> order;
                    for (const auto& [plannedStep, variant] : planned) {
                        if (plannedStep == &step)
                            order.push_back(variant);
                    }
                    // Take turns at going first, so no variant always finds the engine fresher
                    // than the others.
                    if (!order.empty())
                        std::rotate(order.begin(), order.begin() + turn % order.size(), order.end());
                    for (Variant variant : order) {
                        const double elapsed = measure(step, variant, size);
                        m_samples[{step.label, size, variant}].push_back(elapsed);
                        std::fprintf(stderr, "  %-12s %-22s %10.2f ms\n", qPrintable(step.label),
                                     qPrintable(variantName(variant)), elapsed);
                    }
                }
            }
        }

        printReport(cases);
        return 0;
    }

private:
    enum class Variant { Program, Bare };
    using CellKey = std::tuple<QString, int, Variant>;

    static std::vector<Variant> variantsOf(const StepCase&) { return {Variant::Program, Variant::Bare}; }

    static QString variantName(Variant variant)
    {
        switch (variant) {
        case Variant::Program:
            return u"program"_s;
        case Variant::Bare:
            return u"bare loop"_s;
        }
        return {};
    }

    std::optional<double> medianOf(const StepCase& step, Variant variant, int size) const
    {
        const auto found = m_samples.find({step.label, size, variant});
        if (found == m_samples.end() || found->second.empty())
            return std::nullopt;
        return median(found->second);
    }

    // How long one run at this size would take, from how the time grew over the two sizes
    // below it (never assumed better than linear); 0 for the smallest size.
    double projectedMs(const StepCase& step, Variant variant, int size) const
    {
        const auto* at = std::find(std::begin(kSizes), std::end(kSizes), size);
        if (at == std::begin(kSizes))
            return 0;
        const int previous = *(at - 1);
        const std::optional<double> last = medianOf(step, variant, previous);
        if (!last)
            return std::numeric_limits<double>::infinity();
        double exponent = 1;
        if (at - 1 != std::begin(kSizes)) {
            const int before = *(at - 2);
            if (const std::optional<double> first = medianOf(step, variant, before))
                exponent = std::max(1.0, std::log(*last / *first) / std::log(double(previous) / before));
        }
        return *last * std::pow(double(size) / previous, exponent);
    }

    double measure(const StepCase& step, Variant variant, int size)
    {
        loadFresh(step, size);
        switch (variant) {
        case Variant::Program:
            return measureStep(step, orvika::browser::stepBody(step.scriptName), size);
        case Variant::Bare:
            // The empty script goes first, on the same settled page: what it costs is the floor
            // under every figure of this size.
            m_roundTrip[size].push_back(measureRoundTrip());
            return measureBare(step, size);
        }
        return 0;
    }

    // One page per step and size; steps may share a script, so the path follows the label.
    static QString pagePath(const StepCase& step, int size)
    {
        return u"/%1/%2"_s.arg(QString(step.label).replace(u' ', u'-')).arg(size);
    }

    // A fresh copy of the page, laid out, so every measurement starts from the same state and
    // the first layout of a large page is not charged to whichever step comes first.
    void loadFresh(const StepCase& step, int size)
    {
        const QUrl url = m_site.url(pagePath(step, size));
        waitUntil(
            [this, &url](std::function<void()> finished) {
                auto connection = std::make_shared<QMetaObject::Connection>();
                *connection = QObject::connect(m_pane, &QWebEngineView::loadFinished, m_pane,
                                               [connection, finished](bool) {
                                                   QObject::disconnect(*connection);
                                                   finished();
                                               });
                m_pane->navigate(url.toString());
            },
            "loading a page");
        if (!m_pane->isDocumentComplete() || m_pane->url() != url)
            throw std::runtime_error("a bench page did not load");

        // Lay the page out, then wait for two frames to be drawn: the engine is done painting
        // the new page and no longer competes with the step for the two cores.
        const QString ready = u"ready %1"_s.arg(++m_loads);
        waitUntil(
            [this, &ready](std::function<void()> finished) {
                auto connection = std::make_shared<QMetaObject::Connection>();
                *connection = QObject::connect(m_pane, &QWebEngineView::titleChanged, m_pane,
                                               [connection, finished, ready](const QString& title) {
                                                   if (title != ready)
                                                       return;
                                                   QObject::disconnect(*connection);
                                                   finished();
                                               });
                m_pane->page()->runJavaScript(bareScript(uR"js(
document.body.getBoundingClientRect();
requestAnimationFrame(() => requestAnimationFrame(() => { document.title = args.ready; }));)js"_s,
                                                         {{u"ready"_s, ready}}),
                                              QWebEngineScript::ApplicationWorld);
            },
            "waiting for the page to be drawn");
    }

    QVariant runBare(const QString& body, const QJsonObject& args, double* elapsedMs = nullptr)
    {
        const QString script = bareScript(body, args);
        QVariant answer;
        QElapsedTimer clock;
        waitUntil(
            [&](std::function<void()> finished) {
                clock.start();
                m_pane->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                              [&, finished](const QVariant& result) {
                                                  if (elapsedMs)
                                                      *elapsedMs = clock.nsecsElapsed() / 1e6;
                                                  answer = result;
                                                  finished();
                                              });
            },
            "a bare loop");
        return answer;
    }

    double measureStep(const StepCase& step, const QString& body, int size)
    {
        std::optional<StepOutcome> outcome;
        double elapsedMs = 0;
        QElapsedTimer clock;
        waitUntil(
            [&](std::function<void()> finished) {
                clock.start();
                m_pane->runStep(body, step.args, m_pane, [&, finished](const StepOutcome& result) {
                    elapsedMs = clock.nsecsElapsed() / 1e6;
                    outcome = result;
                    finished();
                });
            },
            "a program step");
        if (!outcome->ok || !step.answeredRight(outcome->value, size)) {
            throw std::runtime_error(u"the %1 step answered %2 %3 on %4 elements"_s
                                         .arg(step.label, outcome->value.toString(), outcome->error)
                                         .arg(size)
                                         .toStdString());
        }
        return elapsedMs;
    }

    double measureBare(const StepCase& step, int size)
    {
        double elapsedMs = 0;
        const QVariant answer = runBare(step.bareBody, step.args, &elapsedMs);
        if (!step.answeredRight(answer, size)) {
            throw std::runtime_error(u"the bare %1 loop answered %2 on %3 elements"_s.arg(step.label, answer.toString())
                                         .arg(size)
                                         .toStdString());
        }
        return elapsedMs;
    }

    // What a script that does nothing costs from the call to its answer.
    double measureRoundTrip()
    {
        double elapsedMs = 0;
        runBare(u"return true;"_s, {}, &elapsedMs);
        return elapsedMs;
    }

    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    static QString thousands(int value)
    {
        QString digits = QString::number(value);
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, u'\u00a0');
        return digits;
    }

    static void print(const QString& text)
    {
        std::fputs(text.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
    }

    static QString ms(double value) { return QString::number(value, 'f', value < 10 ? 2 : 1); }

    QString cell(const StepCase& step, Variant variant, int size, double scale = 1) const
    {
        if (const std::optional<double> value = medianOf(step, variant, size))
            return ms(*value * scale);
        const auto skipped = m_skipped.find({step.label, size, variant});
        if (skipped != m_skipped.end() && scale == 1)
            return u"not run (\u2248 %1 s projected)"_s.arg(std::round(skipped->second / 1000));
        return u"\u2014"_s;
    }

    void printReport(const std::vector<StepCase>& cases) const
    {
        print(u"Page steps: the program's step (BrowserPane::runStep) beside a bare in-page loop, "
              "median milliseconds from the call to its answer."_s);
        print(u"%1, %2 cores, Qt %3; turns per cell: %4 / %5 / %6 at %7 / %8 / %9 elements.\n"_s
                  .arg(QDateTime::currentDateTime().toString(u"yyyy-MM-dd"_s))
                  .arg(QThread::idealThreadCount())
                  .arg(QString::fromLatin1(qVersion()))
                  .arg(repetitionsFor(kSizes[0]))
                  .arg(repetitionsFor(kSizes[1]))
                  .arg(repetitionsFor(kSizes[2]))
                  .arg(thousands(kSizes[0]), thousands(kSizes[1]), thousands(kSizes[2])));
        print(
            u"| step | elements | program (ms) | bare loop (ms) | ratio | program per 1 000 (ms) | bare per 1 000 (ms) |"_s);
        print(u"|---|---:|---:|---:|---:|---:|---:|"_s);
        for (const StepCase& step : cases) {
            for (int size : kSizes) {
                const std::optional<double> p = medianOf(step, Variant::Program, size);
                const std::optional<double> b = medianOf(step, Variant::Bare, size);
                const double perThousand = 1000.0 / size;
                print(u"| %1 | %2 | %3 | %4 | %5 | %6 | %7 |"_s.arg(
                    step.label, thousands(size), cell(step, Variant::Program, size), cell(step, Variant::Bare, size),
                    p && b ? QString::number(*p / *b, 'f', 2) : u"\u2014"_s,
                    cell(step, Variant::Program, size, perThousand), cell(step, Variant::Bare, size, perThousand)));
            }
        }
        QStringList floor;
        for (int size : kSizes)
            floor << ms(median(m_roundTrip.at(size)));
        print(u"\nAn empty script's round trip on the same settled pages: %1 ms at %2 / %3 / %4 elements; "
              "the whole run took %5 s."_s
                  .arg(floor.join(u" / "_s), thousands(kSizes[0]), thousands(kSizes[1]), thousands(kSizes[2]))
                  .arg(std::round(m_clock.elapsed() / 1000.0)));

        print(u"\nTargets:"_s);
        const int middle = kSizes[1];
        for (const StepCase& step : cases) {
            const std::optional<double> p = medianOf(step, Variant::Program, middle);
            const std::optional<double> b = medianOf(step, Variant::Bare, middle);
            const double ratio = *p / *b;
            print(u"- %1, within 1.5\u00d7 of the bare loop at %2 elements: %3\u00d7, %4"_s.arg(
                step.label, thousands(middle), QString::number(ratio, 'f', 2), ratio <= 1.5 ? u"met"_s : u"NOT met"_s));
        }
        // Linear growth keeps the cost per element flat; growing by more than half again from
        // one size to the next, ten times larger, counts as worse than linear. The two largest
        // sizes that ran are compared: the smallest pages carry the fixed round trip.
        for (const StepCase& step : cases) {
            for (Variant variant : variantsOf(step)) {
                if (variant == Variant::Bare)
                    continue;
                std::vector<int> ran;
                for (int size : kSizes) {
                    if (medianOf(step, variant, size))
                        ran.push_back(size);
                }
                const int small = ran.at(ran.size() - 2);
                const int large = ran.back();
                const double growth = (*medianOf(step, variant, large) / large)
                    / (*medianOf(step, variant, small) / small);
                QString verdict = growth <= 1.5 ? u"met"_s : u"NOT met"_s;
                if (large != kSizes[2])
                    verdict += u" (%1 elements not run)"_s.arg(thousands(kSizes[2]));
                print(u"- %1%2, cost growing linearly: per-element cost at %3 \u00f7 at %4 elements = %5, %6"_s.arg(
                    step.label, variant == Variant::Program ? QString() : u" with the links listed"_s, thousands(large),
                    thousands(small), QString::number(growth, 'f', 2), verdict));
            }
        }
        std::fflush(stdout);
    }

    LocalTestSite m_site;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWidget> m_window;
    BrowserPane* m_pane = nullptr;
    int m_loads = 0;
    QElapsedTimer m_clock;
    std::map<CellKey, std::vector<double>> m_samples;
    std::map<CellKey, double> m_skipped; // projected milliseconds of a run left out
    std::map<int, std::vector<double>> m_roundTrip;
};

} // namespace

int main(int argc, char* argv[])
{
    // Keep the engine from reaching out to the network while it is being measured.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-background-networking --disable-component-update");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    try {
        orvika::browser::ensureBrowserEngineAvailable();
        StepBench bench;
        return bench.run(QApplication::arguments().mid(1));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvika_step_bench: %s\n", error.what());
        return 1;
    }
}
