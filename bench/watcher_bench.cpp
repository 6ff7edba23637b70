// orvika_watcher_bench: what the notification watcher costs. On a notification page of 100
// links served by the local test site, with the page open in a shown pane as the user has it:
// the memory (PSS) of this process and the engine's helpers with the watcher off, then
// between two checks with it on; the processor time of one check (the process tree, from the
// check's start until its hidden page is discarded again); and the processor time of the
// whole tree over a minute, with the watcher off and between checks with it on. Then the same
// with five watched lists of 100 projects each besides the notification page, checked every
// minute: the memory between rounds, the processor time of one page's check (a round's over
// its six pages), the idle share between rounds, and the share of one core over three
// minutes with a round every minute. Figures go to standard output as a Markdown table,
// progress to standard error.

#include "local_test_site.h"
#include "process_tree.h"
#include <browser/browser_pane.h>
#include <signin/credentials.h>
#include <signin/sign_in_chain.h>
#include <signin/site.h>
#include <watcher/background_page.h>
#include <watcher/notification_watcher.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>
#include <QWebEngineProfile>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using orvika::watcher::NotificationWatcher;
using orvika::bench::treeCpuSince;
using orvika::bench::treeCpuSnapshot;
using orvika::bench::treePssMiB;

namespace {

constexpr int kLinks = 100;
constexpr int kChecks = 7;
constexpr int kSettleMs = 5000;
constexpr int kIdleMs = 60000;
constexpr int kLists = 5;
constexpr int kRounds = 5;
constexpr int kListedMs = 3 * 60000;

QByteArray notificationPage()
{
    QByteArray body = "<!doctype html><html><body><h1>Уведомления</h1>";
    for (int i = 1; i <= kLinks; ++i) {
        body += "<p><a href=\"/job/" + QByteArray::number(i) + "\" target=\"_blank\">Уведомление "
            + QByteArray::number(i) + "</a></p>";
    }
    return body + "</body></html>";
}

// A list of new projects as a job exchange shows them: a title link, a summary and the
// client's link in each item.
QByteArray listPage(int list)
{
    QByteArray body = "<!doctype html><html><body><h1>Новые заказы</h1><div id=\"projects\">";
    for (int i = 1; i <= kLinks; ++i) {
        const QByteArray n = QByteArray::number(list * 1000 + i);
        body += "<article class=\"project\"><h3><a href=\"/project/" + n + "\">Заказ " + n
            + ": логотип и фирменный стиль</a></h3><p>Описание заказа " + n
            + ", две строки текста о том, что нужно сделать.</p><a href=\"/client/" + n + "\">Заказчик</a></article>";
    }
    return body + "</div></body></html>";
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void progress(const QString& text)
{
    QTextStream(stderr) << text << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    orvika::testing::LocalTestSite site;
    if (!site.start())
        return 1;
    site.setPage(u"/notification/"_s, notificationPage());

    QWebEngineProfile profile;
    orvika::browser::BrowserPane pane(&profile);
    pane.resize(1200, 700);
    pane.show();
    QSignalSpy loaded(&pane, &QWebEngineView::loadFinished);
    pane.navigate(site.url(u"/notification/"_s).toString());
    if (!loaded.wait(30000))
        return 1;

    orvika::signin::Credentials credentials; // the watcher never signs in here
    const auto sampleSite = std::make_shared<orvika::signin::Site>(site.url());
    orvika::signin::SignInSetup chainSetup;
    chainSetup.pane = &pane;
    chainSetup.site = sampleSite;
    chainSetup.credentials = &credentials;
    chainSetup.siteAddressText = [&site] { return site.url().toString(); };
    chainSetup.isAutomatic = [] { return false; };
    const orvika::signin::SignInChain idleChain(std::move(chainSetup));
    orvika::watcher::WatcherSetup setup;
    setup.profile = &profile;
    setup.pane = &pane;
    setup.site = sampleSite;
    setup.chain = &idleChain;
    setup.automaticSignIn = [] { return false; };
    setup.credentials = &credentials;
    NotificationWatcher watcher(setup);
    const pid_t self = ::getpid();

    progress(u"Watcher off: letting the pane settle"_s);
    QTest::qWait(kSettleMs);
    const double pssOff = treePssMiB(self);
    const auto idleShare = [self] {
        progress(u"Idle for a minute"_s);
        const auto before = treeCpuSnapshot(self);
        QElapsedTimer idle;
        idle.start();
        QTest::qWait(kIdleMs);
        return treeCpuSince(self, before) / double(idle.elapsed()) * 100.0;
    };
    const double idleOff = idleShare();

    watcher.configure(true, 60min); // the checks below are started by hand
    const auto oneCheck = [&watcher]() {
        QSignalSpy finished(&watcher, &NotificationWatcher::checkFinished);
        const auto before = treeCpuSnapshot(::getpid());
        watcher.check()->start();
        if (!finished.wait(60000))
            return -1.0;
        [[maybe_unused]] const bool discarded = QTest::qWaitFor(
            [&watcher] {
                return watcher.check()->page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
            },
            30000);
        return treeCpuSince(::getpid(), before);
    };
    QList<double> checkCpu;
    for (int i = 0; i < kChecks; ++i) {
        checkCpu << oneCheck();
        progress(u"Check %1: %2 ms of processor time"_s.arg(i + 1).arg(checkCpu.constLast(), 0, 'f', 1));
    }

    progress(u"Watcher on: letting the discarded page settle"_s);
    QTest::qWait(kSettleMs);
    const double pssOn = treePssMiB(self);

    const double idleOn = idleShare();

    // An outage and its end: the site goes away, a check fails, the site comes back and a
    // page of it loads in the pane; the next check's request is timed from that load.
    progress(u"Outage: the site stops, a check fails, the site comes back"_s);
    const quint16 port = site.port();
    site.stop();
    watcher.configure(true, 10min);
    {
        QSignalSpy finished(&watcher, &NotificationWatcher::checkFinished);
        watcher.check()->start();
        finished.wait(60000);
    }
    site.start(port);
    site.setPage(u"/back"_s, "<p>back</p>");
    QElapsedTimer sinceBack;
    QSignalSpy paneLoaded(&pane, &QWebEngineView::loadFinished);
    pane.navigate(site.url(u"/back"_s).toString());
    paneLoaded.wait(30000);
    sinceBack.start();
    const qsizetype checksBefore = site.requestsFor(u"/notification/"_s).size();
    const bool checked = QTest::qWaitFor(
        [&site, checksBefore] { return site.requestsFor(u"/notification/"_s).size() > checksBefore; }, 120000);
    const qint64 comeBackMs = checked ? sinceBack.elapsed() : -1;

    // Five watched lists besides the notification page, looked at one after another.
    progress(u"Watched lists: %1 of %2 projects each"_s.arg(kLists).arg(kLinks));
    watcher.configure(true, 60min);
    watcher.setWordsForEveryList(orvika::watcher::WordFilter(u"логотип, баннер"_s, u"срочно"_s));
    for (int list = 1; list <= kLists; ++list) {
        const QString path = u"/list/%1"_s.arg(list);
        site.setPage(path, listPage(list));
        watcher.lists()->add(site.url(path), u"Список %1"_s.arg(list),
                             {u"#projects > article.project"_s, u"#projects > article.project h3 > a"_s}, kLinks);
    }
    QList<double> roundCpu;
    for (int i = 0; i < kRounds; ++i) {
        QSignalSpy finished(&watcher, &NotificationWatcher::checkFinished);
        const auto before = treeCpuSnapshot(self);
        watcher.checkNow();
        finished.wait(120000);
        [[maybe_unused]] const bool discarded = QTest::qWaitFor(
            [&watcher] {
                return watcher.check()->page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
            },
            30000);
        roundCpu << treeCpuSince(self, before);
        progress(u"Round %1: %2 ms of processor time"_s.arg(i + 1).arg(roundCpu.constLast(), 0, 'f', 1));
    }
    QTest::qWait(kSettleMs);
    const double pssLists = treePssMiB(self);
    const double idleLists = idleShare();
    progress(u"Every minute for three minutes"_s);
    watcher.configure(true, 1min);
    QSignalSpy rounds(&watcher, &NotificationWatcher::checkFinished);
    QElapsedTimer listed;
    listed.start();
    QTest::qWait(kListedMs);
    // A renderer that has gone by the end takes its processor time with it, so the rounds are
    // counted at what one costs, measured above.
    const double listedShare = idleLists + double(rounds.size()) * median(roundCpu) / double(listed.elapsed()) * 100.0;

    QTextStream out(stdout);
    out << "| what | figure | target |\n|---|---:|---|\n";
    out << "| PSS of the process tree, watcher off | " << QString::number(pssOff, 'f', 1) << " MiB | |\n";
    out << "| PSS of the process tree between checks, watcher on | " << QString::number(pssOn, 'f', 1) << " MiB ("
        << QString::number(pssOn / pssOff, 'f', 3) << "×) | within 1.10× |\n";
    out << "| processor time of one check, " << kLinks << " links (median of " << kChecks << ") | "
        << QString::number(median(checkCpu), 'f', 1) << " ms | printed |\n";
    out << "| processor time of the idle tree over " << kIdleMs / 1000 << " s, watcher off | "
        << QString::number(idleOff, 'f', 3) << " % of one core | |\n";
    out << "| the same between checks, watcher on | " << QString::number(idleOn, 'f', 3)
        << " % of one core (the watcher's share: " << QString::number(idleOn - idleOff, 'f', 3)
        << " %) | under 0.2% |\n";
    out << "| next check after the site is back (a page of it loaded in the pane), the wait doubled to 20 min | "
        << comeBackMs << " ms | a few seconds |\n";
    out << "| PSS between rounds, the notification page and " << kLists << " lists of " << kLinks << " | "
        << QString::number(pssLists, 'f', 1) << " MiB (" << QString::number(pssLists / pssOff, 'f', 3)
        << "× the watcher off) | within 1.10× |\n";
    out << "| processor time of one page's check in a round of " << kLists + 1 << " (median of " << kRounds
        << " rounds) | " << QString::number(median(roundCpu) / (kLists + 1), 'f', 1) << " ms | printed |\n";
    out << "| the idle tree between rounds, with the lists | " << QString::number(idleLists, 'f', 3)
        << " % of one core (the watcher's share: " << QString::number(idleLists - idleOff, 'f', 3)
        << " %) | under 0.5% |\n";
    out << "| share of one core over " << kListedMs / 60000 << " min, a round every minute (" << rounds.size()
        << " rounds at the median's cost, over the idle tree) | " << QString::number(listedShare, 'f', 3)
        << " % (the watcher's share: " << QString::number(listedShare - idleOff, 'f', 3) << " %) | printed |\n";
    return 0;
}
