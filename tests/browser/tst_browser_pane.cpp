/*
 * Drives a real BrowserPane in a visible window against a local web site and checks loading,
 * scripted steps, separate windows, focus, crash recovery and downloads. Most tests register their
 * pages with the site, load one with loadAndWait(), and then run a script body through
 * runStepAndWait(), which hands back ok, value and error. Inside such a body, dom offers the
 * operations under test and args carries the values passed from C++. Effects that arrive later,
 * such as a request, a title or a signal, are waited for before they are compared. The site is
 * shared by the whole class, while init() and cleanup() build and drop the profile and the window
 * around each test.
 */
#include "gui_test_main.h"
#include "local_test_site.h"
#include "pane_waits.h"
#include <browser/browser_engine.h>
#include <browser/browser_pane.h>
#include <browser/crashed_page.h>
#include <browser/download_name.h>
#include <browser/popup_window.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEngineProfile>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#endif

using namespace Qt::StringLiterals;
using orvika::browser::BrowserPane;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;
using orvika::testing::Response;
using orvika::testing::runStepAndWait;

namespace {

// Everything the engine or Qt prints while a test runs, to prove the pages stay quiet.
QStringList g_messages;

// Collects messages instead of printing them. A Qt message handler is a plain function without a
// context pointer, which is why the list it fills is a global.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

// Ends a process without giving it a chance to clean up, as a crash would. The result only says
// that the request was accepted, so callers still have to wait for the consequences to show.
bool killProcess(qint64 pid)
{
#ifdef Q_OS_WIN
    // Asks for the right to terminate and nothing more; the handle is null if the process cannot
    // be opened.
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    // The null test comes first, so a failed open gives false without calling TerminateProcess.
    const bool killed = process && TerminateProcess(process, 1);
    if (process)
        CloseHandle(process);
    return killed;
#else
    // SIGKILL cannot be caught or ignored, so no handler in the renderer can turn it into an
    // orderly exit.
    return ::kill(pid_t(pid), SIGKILL) == 0;
#endif
}

} // namespace

// Holds one window per test with a button above the pane, so that the focus can come from another
// control. The site starts once and keeps its routes between tests unless they are replaced or
// removed.
class BrowserPaneTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    // Must outlive every page that uses it. It is declared before m_window, so even plain member
    // destruction, which runs in reverse order, takes the window first.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWidget> m_window;
    // Both raw pointers are children of m_window, which deletes them; they are valid only from
    // init() to cleanup().
    QPushButton* m_button = nullptr;
    BrowserPane* m_pane = nullptr;

    // Takes a literal up to its terminating null, so it suits HTML text. Binary content such as
    // the PDF goes to m_site.setPage() directly, with its content type.
    void setPage(const QString& path, const char* html) { m_site.setPage(path, QByteArray(html)); }

private slots:
    // If the site does not start, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_site.start()); }

    // Runs before every test function and again for every data row, so rows do not share a pane
    // either.
    void init()
    {
        // A fresh profile for every test, so no cookie carries over.
        m_profile = std::make_unique<QWebEngineProfile>();
        m_window = std::make_unique<QWidget>();
        // Created before the pane, because the default tab order follows creation: Tab from the
        // button then leads into the pane.
        m_button = new QPushButton(u"button"_s, m_window.get());
        m_pane = new BrowserPane(m_profile.get(), m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->addWidget(m_button);
        layout->addWidget(m_pane);
        m_window->resize(800, 600);
        m_window->show();
        // Focus and mouse events need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Tests compare exact request counts, so what an earlier test asked for has to be
        // forgotten.
        m_site.clearRequests();
    }

    void cleanup()
    {
        // The window goes first and takes the pane and its page with it; a profile must not be
        // destroyed while a page still uses it.
        m_window.reset();
        m_profile.reset();
    }

    // Checks both outcomes: the real setup passes, and a path to a helper that does not exist
    // gives an error that names this path.
    void engineCheck_namesTheMissingHelperProcess()
    {
        // Stands outside the try block, so an exception with the untouched environment fails the
        // test instead of being mistaken for the expected one.
        orvika::browser::ensureBrowserEngineAvailable();
        const QByteArray previous = qgetenv("QTWEBENGINEPROCESS_PATH");
        qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
        // Stays empty if nothing is thrown, and the final check then fails as well.
        QString message;
        try {
            orvika::browser::ensureBrowserEngineAvailable();
        } catch (const std::runtime_error& error) {
            message = QString::fromUtf8(error.what());
        }
        // Done before the check, since a failing QVERIFY2 returns at once and the bad path would
        // stay for the tests that follow.
        qputenv("QTWEBENGINEPROCESS_PATH", previous);
        QVERIFY2(message.contains(u"/nonexistent/QtWebEngineProcess"_s), qPrintable(message));
    }

    // Samples the flag at three moments: before any load, when loadStarted arrives, and after the
    // load has finished.
    void documentComplete_followsTheLoadSignals()
    {
        QVERIFY(!m_pane->isDocumentComplete());
        setPage(u"/"_s, "<p>home</p>");

        // Starts as true, the wrong answer, so the test also fails if loadStarted never comes.
        bool completeWhileLoading = true;
        connect(m_pane, &QWebEngineView::loadStarted, this,
                [&] { completeWhileLoading = m_pane->isDocumentComplete(); });
        QVERIFY(loadAndWait(*m_pane, m_site.url()));
        QVERIFY(!completeWhileLoading);
        QVERIFY(m_pane->isDocumentComplete());
    }

    // Rows that must be refused: text without a scheme, and schemes that would run a script, show
    // inline content or open something local.
    void navigate_refusesTextThatIsNoAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << u"   "_s;
        QTest::newRow("relative") << u"notification/"_s;
        QTest::newRow("javascript:") << u"javascript:document.title='ran'"_s;
        QTest::newRow("data:") << u"data:text/html,<p>page</p>"_s;
        QTest::newRow("file:") << u"file:///etc/hostname"_s;
        QTest::newRow("about:") << u"about:blank"_s;
    }

    // Both overloads are tried, because a caller that already holds a QUrl does not pass through
    // the text one.
    void navigate_refusesTextThatIsNoAddress()
    {
        QFETCH(QString, address);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_pane->navigate(address));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_pane->navigate(QUrl(address)));
    }

    // The expected order is document order: b sits inside a div and still comes between a and c.
    // The input in the iframe has to be absent, as it belongs to another document.
    void scan_visitsTheTopDocumentsElementsInOrder()
    {
        setPage(u"/frame.html"_s, "<input id=framed>");
        setPage(u"/"_s, "<input id=a><div><input id=b></div><iframe src=/frame.html></iframe><input id=c>");
        QVERIFY(loadAndWait(*m_pane, m_site.url()));

        const auto outcome = runStepAndWait(*m_pane, uR"(
            const inputs = dom.elements(args.tag);
            const count = inputs.length;
            const ids = [];
            for (let i = 0; i < count; ++i) ids.push(dom.id(dom.item(inputs, i)));
            return ids;)"_s,
                                            {{u"tag"_s, u"input"_s}});
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(outcome.value.toStringList(), QStringList({u"a"_s, u"b"_s, u"c"_s}));
    }

    // The list of links has to follow the document. After the replacement, item 0 of the same list
    // must be the new element, and the length must still be 2; a fixed list would return the
    // detached old link with _blank.
    void outerHTML_readsAndReplacesTheElementInPlace()
    {
        setPage(u"/"_s, "<a href=/x target=\"_blank\">Вход</a><a href=/y>two</a>");
        QVERIFY(loadAndWait(*m_pane, m_site.url()));

        const auto outcome = runStepAndWait(*m_pane, uR"(
            const links = dom.elements('a');
            const before = dom.outerHTML(dom.item(links, 0));
            dom.setOuterHTML(dom.item(links, 0), args.markup);
            return [before, dom.outerHTML(dom.item(links, 0)), links.length];)"_s,
                                            {{u"markup"_s, u"<a href=\"/x\"  target=\"_self\" >Вход</a>"_s}});
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        const QVariantList values = outcome.value.toList();
        // The markup is serialized from the element, not copied from the source: href=/x comes
        // back with quotes, and the extra blanks of the replacement are gone in the next value.
        QCOMPARE(values.at(0).toString(), u"<a href=\"/x\" target=\"_blank\">Вход</a>"_s);
        QCOMPARE(values.at(1).toString(), u"<a href=\"/x\" target=\"_self\">Вход</a>"_s);
        QCOMPARE(values.at(2).toInt(), 2);
    }

    // Follows one awkward text all the way: typed by the step, seen by the page's own input
    // listener, and posted with the form. Its quotes and closing script tag would break a step
    // that pasted the text into script source instead of passing it in args.
    void typedValue_reachesThePageScriptsAndTheFormPost()
    {
        // A control named submit hides the form's own submit() method, so this form is sent by
        // clicking its button.
        setPage(u"/"_s, R"(<form method=post action=/signin>
            <input id=login name=login><input name="submit" type=submit value=go></form>
            <script>document.getElementById('login').addEventListener('input',
                e => document.title = 'typed ' + e.target.value);</script>)");
        setPage(u"/signin"_s, "<p>signed in</p>");
        QVERIFY(loadAndWait(*m_pane, m_site.url()));

        const auto typed = runStepAndWait(*m_pane, uR"(
            const input = dom.item(dom.elements('input'), 0);
            dom.focus(input);
            dom.typeValue(input, args.text);)"_s,
                                          {{u"text"_s, u"Иван \"O'Neil\" </script>"_s}});
        QVERIFY2(typed.ok, qPrintable(typed.error));
        // The title changes only if typing raises an input event and the page's script can read
        // the new value.
        QTRY_COMPARE(m_pane->title(), u"typed Иван \"O'Neil\" </script>"_s);

        // Index 1 is the submit button; index 0 is the login field.
        QVERIFY(runStepAndWait(*m_pane, u"dom.click(dom.item(dom.elements('input'), 1));"_s).ok);
        QTRY_COMPARE(m_site.requestsFor(u"/signin"_s).size(), 1);
        const auto post = m_site.requestsFor(u"/signin"_s).constFirst();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.form().queryItemValue(u"login"_s, QUrl::FullyDecoded), u"Иван \"O'Neil\" </script>"_s);
    }

    void click_followsALink()
    {
        setPage(u"/"_s, "<a href=/next>next</a>");
        setPage(u"/next"_s, "<p>next</p>");
        QVERIFY(loadAndWait(*m_pane, m_site.url()));

        // Created after the first load and before the click, so it counts the navigation that the
        // click starts and cannot miss it.
        QSignalSpy finished(m_pane, &QWebEngineView::loadFinished);
        QVERIFY(runStepAndWait(*m_pane, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);
        QVERIFY(finished.wait(orvika::testing::kPageTimeoutMs));
        QCOMPARE(m_pane->url(), m_site.url(u"/next"_s));
    }

    // The cookie set by the first page must arrive with the popup's request, which shows that both
    // windows use the same profile. The pane itself has to stay at its address.
    void newWindowRequest_opensASeparateWindowThatSharesTheCookies()
    {
        m_site.setHandler(u"/"_s, [](const orvika::testing::Request&) {
            Response response = Response::html("<a href=/popup target=\"_blank\">new window</a>");
            response.headers.emplaceBack("Set-Cookie", "sid=42; Path=/");
            return response;
        });
        setPage(u"/popup"_s, "<p>popup</p>");
        QVERIFY(loadAndWait(*m_pane, m_site.url()));

        QVERIFY(runStepAndWait(*m_pane, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);
        // The popup loads a page of its own, hence the page timeout rather than the short default
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(m_site.requestsFor(u"/popup"_s).size(), 1, orvika::testing::kPageTimeoutMs);
        QCOMPARE(m_site.requestsFor(u"/popup"_s).constFirst().cookie(u"sid"_s), u"42"_s);
        QCOMPARE(m_pane->popupWindows().size(), 1);
        QVERIFY(m_pane->popupWindows().constFirst()->isWindow());
        QVERIFY(m_pane->popupWindows().constFirst()->isVisible());
        QCOMPARE(m_pane->url(), m_site.url());
        // The site outlives this test, so the handler that sets the cookie is taken off again.
        m_site.removeRoute(u"/"_s);
    }

    // Each body fails at a different point: inside an operation, in the step's own code, or
    // already in parsing, where no line of it ever runs.
    void failingOperation_isReportedAsAnError_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("no element at the index") << u"dom.item(dom.elements('input'), 5);"_s;
        QTest::newRow("outerHTML of a detached element")
            << u"dom.setOuterHTML(document.createElement('a'), '<b></b>');"_s;
        QTest::newRow("value of an element without one") << u"dom.typeValue(document.body, 'x');"_s;
        QTest::newRow("thrown by the step") << u"throw new Error('boom');"_s;
        QTest::newRow("a script that does not parse") << u"return (;"_s;
    }

    // A failure has to come back as an answer with a text. The page has no input, so index 5 is
    // beyond the end of an empty list.
    void failingOperation_isReportedAsAnError()
    {
        QFETCH(QString, body);
        setPage(u"/"_s, "<p>no inputs</p>");
        QVERIFY(loadAndWait(*m_pane, m_site.url()));
        const auto outcome = runStepAndWait(*m_pane, body);
        QVERIFY(!outcome.ok);
        QVERIFY(!outcome.error.isEmpty());
    }

    // The page replaces getters and methods on the DOM prototypes while it loads, before the step
    // runs. Correct markup, id and click afterwards show that the operations do not go through the
    // page's versions, each of which would throw.
    void hostilePageScripts_cannotReachTheOperations()
    {
        setPage(u"/"_s, R"(<a href=/next>Вход</a><input id=login>
            <script>
              for (const name of ['id', 'outerHTML', 'value'])
                Object.defineProperty(Element.prototype, name, { get() { throw new Error('no'); } });
              HTMLElement.prototype.click = () => { throw new Error('no'); };
              Document.prototype.getElementsByTagName = () => { throw new Error('no'); };
            </script>)");
        setPage(u"/next"_s, "<p>next</p>");
        QVERIFY(loadAndWait(*m_pane, m_site.url()));

        // The click comes last because it starts leaving the page; what was read before it must
        // still be returned.
        const auto outcome = runStepAndWait(*m_pane, uR"(
            const link = dom.item(dom.elements('a'), 0);
            const markup = dom.outerHTML(link);
            const id = dom.id(dom.item(dom.elements('input'), 0));
            dom.click(link);
            return [markup, id];)"_s);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(outcome.value.toStringList(), QStringList({u"<a href=\"/next\">Вход</a>"_s, u"login"_s}));
        QTRY_COMPARE(m_site.requestsFor(u"/next"_s).size(), 1);
    }

    // Covers both sources of noise: console calls, and an uncaught error from calling a function
    // that does not exist.
    void scriptErrorsAndConsoleMessages_stayQuiet()
    {
        setPage(u"/"_s, R"(<script>console.log('noisy page'); console.error('noisy error');
            undefinedFunction();</script><p>page</p>)");
        g_messages.clear();
        // Both results below are kept in variables and checked later. A failing QVERIFY here would
        // return with recordMessage still installed and hide the messages of the following tests.
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        const bool loaded = loadAndWait(*m_pane, m_site.url());
        // One step's round trip after the load, so that late messages had their chance.
        const bool answered = runStepAndWait(*m_pane, u"return 1;"_s).ok;
        qInstallMessageHandler(previous);

        QVERIFY(loaded);
        QVERIFY(answered);
        // Looks only for the page's own words, so unrelated output of the engine does not fail the
        // test.
        QVERIFY2(g_messages.filter(u"noisy"_s).isEmpty(), qPrintable(g_messages.join(u'\n')));
        QVERIFY2(g_messages.filter(u"undefinedFunction"_s).isEmpty(), qPrintable(g_messages.join(u'\n')));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // Follows the running count of entered: 1 after Tab, still 1 after a window switch and a
    // handover by code, 2 after Backtab, 3 after a click, and still 3 after moves between the pane
    // and its own box.
    void enteredEvent_comesOnlyWithTheUsersTabOrClickFromAnotherControl()
    {
        setPage(u"/"_s, "<input id=a>");
        QVERIFY(loadAndWait(*m_pane, m_site.url()));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QSignalSpy entered(m_pane, &BrowserPane::entered);
        // The focus may sit in a widget inside the pane rather than in the pane itself, so both
        // cases count.
        const auto paneHasFocus = [this] {
            return m_pane->hasFocus() || m_pane->isAncestorOf(QApplication::focusWidget());
        };

        m_button->setFocus(Qt::TabFocusReason);
        QCOMPARE(entered.size(), 0);
        QTest::keyClick(m_button, Qt::Key_Tab);
        QTRY_VERIFY(paneHasFocus());
        QCOMPARE(entered.size(), 1);

        // Away to another window and back: the pane keeps the focus, and that is no entry.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_VERIFY(paneHasFocus());
        QCOMPARE(entered.size(), 1);

        // Handed over by code (a tab switch, a page script): no entry.
        m_button->setFocus(Qt::OtherFocusReason);
        m_pane->setFocus(Qt::OtherFocusReason);
        QVERIFY(paneHasFocus());
        QCOMPARE(entered.size(), 1);

        // Backtab from the control after the pane, and a click from the button: entries.
        auto* after = new QPushButton(u"after"_s, m_window.get());
        after->show();
        // Puts the new button directly behind the pane, so that Backtab from it leads into the
        // pane.
        QWidget::setTabOrder(m_pane, after);
        after->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(after, Qt::Key_Backtab);
        QTRY_VERIFY(paneHasFocus());
        QCOMPARE(entered.size(), 2);
        m_button->setFocus(Qt::OtherFocusReason);
        // The engine takes input in an inner widget, which the view names as its focus proxy; a
        // click sent to the view itself would not reach the page.
        QWidget* page = m_pane->focusProxy() ? m_pane->focusProxy() : m_pane;
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        QTRY_VERIFY(paneHasFocus());
        QCOMPARE(entered.size(), 3);

        // A box that belongs to the pane (a find box over it): in and out of it is no entry.
        auto* box = new QLineEdit(m_pane);
        box->setGeometry(10, 10, 120, 24);
        box->show();
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QTRY_VERIFY(box->hasFocus());
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        // The box is a child of the pane, so paneHasFocus() is true for it too; the second
        // condition proves that the focus has left it.
        QTRY_VERIFY(paneHasFocus() && !box->hasFocus());
        // Uses the Tab reason on purpose: it counts as an entry from the button, but must not
        // between the pane and its own child.
        box->setFocus(Qt::TabFocusReason);
        m_pane->setFocus(Qt::TabFocusReason);
        QCOMPARE(entered.size(), 3);
    }

    // One load and one reload make two requests for the page, and the new renderer must have
    // another process id.
    void crashedRenderer_isReloaded()
    {
        setPage(u"/"_s, "<p>page</p>");
        QVERIFY(loadAndWait(*m_pane, m_site.url()));
        const qint64 renderer = m_pane->page()->renderProcessPid();
        // Also guards the kill: on POSIX systems, pid 0 would signal the test's whole process
        // group.
        QVERIFY(renderer > 0);

        QSignalSpy finished(m_pane, &QWebEngineView::loadFinished);
        QVERIFY(killProcess(renderer));
        QTRY_COMPARE_WITH_TIMEOUT(m_site.requestsFor(u"/"_s).size(), 2, orvika::testing::kPageTimeoutMs);
        QTRY_VERIFY(m_pane->isDocumentComplete());
        QVERIFY(m_pane->page()->renderProcessPid() != renderer);
    }

    void rendererThatKeepsCrashing_isReloadedAFewTimes_thenOurPageOffersToTryAgain()
    {
        // A page that ends its renderer as soon as it has loaded, every time.
        setPage(u"/crash"_s, "<p>crashing</p>");
        const QUrl crashing = m_site.url(u"/crash"_s);
        // Kills the renderer after each successful load of this address; loads at other addresses
        // are left alone. With m_pane as the context, the connection ends with the pane.
        connect(m_pane, &QWebEngineView::loadFinished, m_pane, [this, crashing](bool ok) {
            if (ok && m_pane->url() == crashing)
                killProcess(m_pane->page()->renderProcessPid());
        });
        QSignalSpy shown(m_pane->findChild<orvika::browser::CrashedPage*>(), &orvika::browser::CrashedPage::shown);
        m_pane->navigate(crashing);
        // Several loads and crashes happen before the signal, so it gets twice the usual time.
        QVERIFY(shown.wait(orvika::testing::kPageTimeoutMs * 2));
        QCOMPARE(shown.constFirst().constFirst().toUrl(), crashing);
        // The first load plus the automatic reloads. The retry further down adds exactly one
        // request, which gives 2 + kReloads.
        QCOMPARE(m_site.requestsFor(u"/crash"_s).size(), 1 + orvika::browser::CrashedPage::kReloads);
        QTRY_COMPARE_WITH_TIMEOUT(m_pane->title(), orvika::browser::CrashedPage::kHeading.toString(),
                                  orvika::testing::kPageTimeoutMs);
        QTRY_VERIFY(m_pane->isDocumentComplete());

        // Trying again loads the page once more; crashing again so soon, it is not reloaded.
        QVERIFY(runStepAndWait(*m_pane, u"dom.click(document.getElementById('retry'));"_s).ok);
        QVERIFY(shown.wait(orvika::testing::kPageTimeoutMs));
        QCOMPARE(m_site.requestsFor(u"/crash"_s).size(), 2 + orvika::browser::CrashedPage::kReloads);
        QTRY_COMPARE_WITH_TIMEOUT(m_pane->title(), orvika::browser::CrashedPage::kHeading.toString(),
                                  orvika::testing::kPageTimeoutMs);
    }

    void download_isOfferedInTheDownloadsFolder_andSavedWhereTheUserChooses_data()
    {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("the offered place in the Downloads folder") << false;
        QTest::newRow("another folder the user chose") << true;
    }

    // The offer is the same in both rows, the Downloads folder with the server's file name; only
    // the chooser's answer differs, and the file has to end up there.
    void download_isOfferedInTheDownloadsFolder_andSavedWhereTheUserChooses()
    {
        QFETCH(bool, elsewhere);
        // A home of its own, without a Downloads folder yet.
        QTemporaryDir home;
        const QByteArray previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // A guard rather than a last line, because a failing check returns from the middle of the
        // test.
        const auto restoreHome = qScopeGuard([&previousHome] { qputenv("HOME", previousHome); });
        const QDir downloads(home.filePath(u"Downloads"_s));

        m_site.setHandler(u"/report.txt"_s, [](const orvika::testing::Request&) {
            Response response;
            response.headers.emplaceBack("Content-Type", "text/plain");
            response.headers.emplaceBack("Content-Disposition", "attachment; filename=\"report.txt\"");
            response.body = "the report";
            return response;
        });
        setPage(u"/"_s, "<a href=/report.txt>report</a>");
        QVERIFY(loadAndWait(*m_pane, m_site.url()));

        QTemporaryDir other;
        const QString target = elsewhere ? other.filePath(u"saved.txt"_s) : downloads.filePath(u"report.txt"_s);
        QString suggested;
        // Stands in for the save dialog: it records the offered path and answers with the row's
        // target.
        m_pane->setSaveLocationChooser([&](const QString& path) {
            suggested = path;
            return target;
        });
        QSignalSpy progress(m_pane, &BrowserPane::downloadProgress);
        QSignalSpy finished(m_pane, &BrowserPane::downloadFinished);
        QVERIFY(runStepAndWait(*m_pane, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);

        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, orvika::testing::kPageTimeoutMs);
        QCOMPARE(suggested, downloads.filePath(u"report.txt"_s));
        // The folder did not exist at the start and must now exist in both rows, even when the
        // file is saved elsewhere.
        QVERIFY(downloads.exists());
        QCOMPARE(finished.constFirst(), (QVariantList{target, true}));
        QVERIFY(!progress.isEmpty());
        // Progress names the file as saved, so the second row expects saved.txt and not
        // report.txt; the last report must be 100.
        QCOMPARE(progress.constLast(), (QVariantList{QFileInfo(target).fileName(), 100}));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("the report"));
        QCOMPARE(m_pane->url(), m_site.url());
    }

    void hostileFileName_isOfferedSafe_andSavedUnderIt_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("offered");
        // %E2%80%AE encodes U+202E, which makes the text after it display backwards, so that
        // fdp.exe looks like exe.pdf. Dropping it shows the real ending.
        QTest::newRow("a right-to-left override")
            << QByteArray("attachment; filename*=UTF-8''%D1%81%D1%87%D1%91%D1%82%E2%80%AEfdp.exe") << u"счётfdp.exe"_s;
        QTest::newRow("a hidden file") << QByteArray("attachment; filename=\".bashrc\"") << u"bashrc"_s;
        // The stem is cut to the limit less the 4 bytes of .txt, so the extension survives.
        QTest::newRow("300 characters") << QByteArray("attachment; filename=\"" + QByteArray(300, 'a') + ".txt\"")
                                        << QString(orvika::browser::kDownloadNameBytes - 4, u'a') + u".txt"_s;
        QTest::newRow("a line break") << QByteArray("attachment; filename*=UTF-8''two%0A%E2%80%A8lines.txt")
                                      << u"twolines.txt"_s;
    }

    // The chooser keeps the offered name but moves it to a temporary folder, so the test sees both
    // what was offered and what was written.
    void hostileFileName_isOfferedSafe_andSavedUnderIt()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, offered);
        m_site.setHandler(u"/file"_s, [disposition](const orvika::testing::Request&) {
            Response response;
            response.headers.emplaceBack("Content-Type", "application/octet-stream");
            response.headers.emplaceBack("Content-Disposition", disposition);
            response.body = "content";
            return response;
        });
        setPage(u"/"_s, "<a href=/file>file</a>");
        QVERIFY(loadAndWait(*m_pane, m_site.url()));
        QTemporaryDir folder;
        QString suggested;
        m_pane->setSaveLocationChooser([&](const QString& path) {
            suggested = path;
            return folder.filePath(QFileInfo(path).fileName());
        });
        QSignalSpy finished(m_pane, &BrowserPane::downloadFinished);
        QVERIFY(runStepAndWait(*m_pane, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, orvika::testing::kPageTimeoutMs);
        QCOMPARE(QFileInfo(suggested).fileName(), offered);
        QCOMPARE(finished.constFirst(), (QVariantList{folder.filePath(offered), true}));
        // Lists hidden files too, so a dot file or a leftover partial download beside the expected
        // file would fail the test.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{offered});
    }

    // Two signs tell viewing from downloading: the shown page embeds a PDF, and the profile never
    // asks for a download.
    void pdf_opensInTheEnginesViewer_notAsADownload()
    {
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        {
            // The inner block matters: the painter ends first, then the writer, and only then is
            // the document in the buffer complete.
            QPdfWriter writer(&pdf);
            QPainter painter(&writer);
            painter.drawText(QPointF(100, 100), u"the report"_s);
        }
        m_site.setPage(u"/report.pdf"_s, pdf.data(), "application/pdf");
        QSignalSpy downloads(m_profile.get(), &QWebEngineProfile::downloadRequested);
        m_pane->setSaveLocationChooser([](const QString&) { return QString(); });

        QVERIFY(loadAndWait(*m_pane, m_site.url(u"/report.pdf"_s)));
        QCOMPARE(m_pane->url(), m_site.url(u"/report.pdf"_s));
        // The viewer is a page of the engine's own that embeds the document.
        const auto embedded = runStepAndWait(*m_pane, uR"(
            const embed = document.querySelector('embed');
            return embed ? embed.type : '';)"_s);
        QVERIFY2(embedded.ok, qPrintable(embedded.error));
        QCOMPARE(embedded.value.toString(), u"application/pdf"_s);
        QCOMPARE(downloads.size(), 0);
    }
};

ORVIKA_GUI_TEST_MAIN(BrowserPaneTest)
#include "tst_browser_pane.moc"
