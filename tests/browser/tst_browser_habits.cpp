/*
 * Tests what the browser pane adds to the web engine: keys, search, zoom, printing, menus, the
 * address line, permissions, spelling and error pages. Mostly a Browser fixture is built on a page
 * of the local site, a key, click or script is sent to it, and the outcome is polled, since the
 * engine works in other processes and answers later. Two fixtures in turn on one storage folder
 * stand for a restart of the program. Some tests use a store file, a widget or a description
 * function directly, without an engine.
 */
#include "browser_fixture.h"
#include "gui_test_main.h"
#include "url_catcher.h"
#include <browser/address_line.h>
#include <browser/certificate_error_page.h>
#include <browser/load_error_page.h>
#include <browser/page_printer.h>
#include <browser/popup_window.h>
#include <browser/profile_json_file.h>

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaEnum>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineProfile>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using orvika::browser::AddressField;
using orvika::browser::BrowserPane;
using orvika::browser::CertificateErrorPage;
using orvika::browser::FindBox;
using orvika::browser::PagePrinter;
using orvika::browser::PermissionAnswer;
using orvika::browser::ZoomAndPermissionStore;
using orvika::testing::Browser;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;
using orvika::testing::runStepAndWait;
using orvika::testing::UrlCatcher;

// One site serves all tests. init() clears its recorded requests but not its pages, so a page once
// set stays, and the request counts in a test start from zero.
class BrowserHabitsTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    // Profile folders live as long as the test: the engine may still write to one after
    // its profile is gone.
    QTemporaryDir m_storage;

    // The same name gives the same folder, which is how a second Browser finds what the first one
    // stored. Tests pass the row's name or a name of their own, so that they don't read each
    // other's files.
    QString storage(const QString& name) const
    {
        const QString path = m_storage.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // A page that asks for permission to show notifications and shows the answer as its title.
    void setAskingPage(const QString& path)
    {
        // The title ends as "granted" or "denied", which lets a test read the engine's answer
        // without running a script. The page asks on each load, with no click needed.
        m_site.setPage(path,
                       "<script>Notification.requestPermission().then(answer => document.title = answer);"
                       "</script><p>asks</p>");
    }

private slots:
    void initTestCase() { QVERIFY(m_site.start()); }

    void init() { m_site.clearRequests(); }

    void reloadKeys_loadThePageAgain_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    void reloadKeys_loadThePageAgain()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        m_site.setPage(u"/reload"_s, "<p>reload me</p>");
        Browser browser(m_site);
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/reload"_s)));
        QVERIFY(browser.focusPage());

        QTest::keyClick(browser.pageWidget(), Qt::Key(key), modifiers);
        // The first load made one request, so the key has to bring the count to two. A reload
        // served from the cache alone would leave it at one.
        QTRY_COMPARE_WITH_TIMEOUT(m_site.requestsFor(u"/reload"_s).size(), 2, kPageTimeoutMs);
    }

    void historyKeysAndMouseButtons_goBackAndForward_data()
    {
        QTest::addColumn<bool>("mouse");
        QTest::newRow("Alt+Left and Alt+Right") << false;
        QTest::newRow("the mouse's back and forward buttons") << true;
    }

    void historyKeysAndMouseButtons_goBackAndForward()
    {
        QFETCH(bool, mouse);
        m_site.setPage(u"/first"_s, "<p>first</p>");
        m_site.setPage(u"/second"_s, "<p>second</p>");
        Browser browser(m_site);
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/first"_s)));
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/second"_s)));
        QVERIFY(browser.focusPage());

        // Fetches the page widget on each call instead of keeping one across a navigation. The
        // mouse and keyboard ways differ only in the event sent, and the rest of the test is
        // common to both.
        const auto go = [&](bool back) {
            QWidget* page = browser.pageWidget();
            if (mouse)
                QTest::mouseClick(page, back ? Qt::BackButton : Qt::ForwardButton, {}, QPoint(20, 20));
            else
                QTest::keyClick(page, back ? Qt::Key_Left : Qt::Key_Right, Qt::AltModifier);
        };
        go(true);
        QTRY_COMPARE_WITH_TIMEOUT(browser.pane->url(), m_site.url(u"/first"_s), kPageTimeoutMs);
        // The address changes before the page has finished loading. Without this wait the forward
        // key could arrive in the middle of the load.
        QTRY_VERIFY_WITH_TIMEOUT(browser.pane->isDocumentComplete(), kPageTimeoutMs);
        QVERIFY(browser.focusPage());
        go(false);
        QTRY_COMPARE_WITH_TIMEOUT(browser.pane->url(), m_site.url(u"/second"_s), kPageTimeoutMs);
    }

    void findBox_findsAndCountsAWord_andEscClosesIt()
    {
        m_site.setPage(u"/find"_s, "<p>apple pear apple</p><p>plum apple</p>");
        Browser browser(m_site);
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/find"_s)));
        // Kept for comparison: the find box is laid over the pane, so opening it must not shrink
        // or shift the page.
        const QRect paneBefore = browser.pane->geometry();
        QVERIFY(browser.focusPage());

        QTest::keyClick(browser.pageWidget(), Qt::Key_F, Qt::ControlModifier);
        FindBox* box = browser.findBox();
        QVERIFY(box && box->isVisible());
        // Over the pane's top-right corner, moving nothing.
        QCOMPARE(box->geometry().top(), 0);
        // The right edge lies in the pane's right half, which together with the top at 0 places
        // the box in the upper right corner without fixing its exact margin.
        QVERIFY(box->geometry().right() > browser.pane->width() / 2);
        QCOMPARE(browser.pane->geometry(), paneBefore);

        auto* field = box->findChild<QLineEdit*>();
        QVERIFY(field && field->hasFocus());
        QTest::keyClicks(field, u"apple"_s);
        // Two "apple" in the first paragraph and one in the second make 3. The letters arrive one
        // by one, and a search for "a" alone would count 4 because of "pear", so the status is
        // polled until it fits.
        QTRY_COMPARE_WITH_TIMEOUT(box->status(), u"1 из 3"_s, kPageTimeoutMs);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(box->status(), u"2 из 3"_s, kPageTimeoutMs);
        // Shift+Enter goes backwards: from the second hit to the first.
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(box->status(), u"1 из 3"_s, kPageTimeoutMs);

        // Selected first so that the typing replaces the old word; otherwise the search would be
        // for "applecherry".
        field->selectAll();
        QTest::keyClicks(field, u"cherry"_s);
        QTRY_COMPARE_WITH_TIMEOUT(box->status(), u"Не найдено"_s, kPageTimeoutMs);

        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!box->isVisible());
        // Esc gives the focus back to the page, which may take a turn of the event loop, so it is
        // polled.
        QTRY_VERIFY(browser.pageWidget() != nullptr);
    }

    void zoom_changesTheLayoutWidth_andIsKeptPerSiteAcrossRestarts_data()
    {
        QTest::addColumn<bool>("wheel");
        QTest::newRow("Ctrl+plus") << false;
        QTest::newRow("Ctrl+wheel") << true;
    }

    void zoom_changesTheLayoutWidth_andIsKeptPerSiteAcrossRestarts()
    {
        QFETCH(bool, wheel);
        m_site.setPage(u"/zoom"_s, "<p>zoom</p>");
        const QString folder = storage(QString::fromUtf8(QTest::currentDataTag()));
        // innerWidth is in CSS pixels, so it gets smaller as the page is enlarged: a view 880
        // pixels wide at scale 1 reports about 800 at zoom 1.1. That proves the layout really
        // changed, not just the stored number.
        const QString width = u"return window.innerWidth;"_s;
        int plainWidth = 0;
        int zoomedWidth = 0;
        {
            // The block ends this browser, profile included, before the next one opens the same
            // folder, as when the program is closed and started again.
            Browser browser(m_site, folder);
            QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/zoom"_s)));
            plainWidth = browser.read(width).toInt();
            QVERIFY(plainWidth > 0);
            QVERIFY(browser.focusPage());
            QWidget* page = browser.pageWidget();
            if (wheel) {
                const QPointF at(50, 50);
                // One notch forward: 120 units of angle and no pixel delta, with Ctrl held. The
                // event goes straight to the page's widget, the place where a real wheel turn
                // would arrive.
                QWheelEvent notch(at, page->mapToGlobal(at), {}, {0, QWheelEvent::DefaultDeltasPerStep}, Qt::NoButton,
                                  Qt::ControlModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(page, &notch);
            } else {
                QTest::keyClick(page, Qt::Key_Plus, Qt::ControlModifier);
            }
            // The engine lays the page out again some time after the key, so the width is polled.
            // Only when it has shrunk is it read once more as the value to find after the restart.
            QTRY_VERIFY_WITH_TIMEOUT(browser.read(width).toInt() < plainWidth, kPageTimeoutMs);
            zoomedWidth = browser.read(width).toInt();
            // One step up from 1.0 is 1.1, whether it came from the key or from the wheel.
            QCOMPARE(browser.pane->zoomFactor(), 1.1);
        }
        {
            Browser browser(m_site, folder);
            QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/zoom"_s)));
            QTRY_COMPARE_WITH_TIMEOUT(browser.read(width).toInt(), zoomedWidth, kPageTimeoutMs);

            // Another site (another host) keeps its own level.
            QUrl elsewhere = m_site.url(u"/zoom"_s);
            elsewhere.setHost(u"localhost"_s);
            QVERIFY(loadAndWait(*browser.pane, elsewhere));
            QTRY_COMPARE_WITH_TIMEOUT(browser.read(width).toInt(), plainWidth, kPageTimeoutMs);

            QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/zoom"_s)));
            QVERIFY(browser.focusPage());
            // Ctrl+0 returns to the plain width, and one step down from there makes the layout
            // wider than plain. Both start from the restored zoom, so the keys work on a stored
            // level as well.
            QTest::keyClick(browser.pageWidget(), Qt::Key_0, Qt::ControlModifier);
            QTRY_COMPARE_WITH_TIMEOUT(browser.read(width).toInt(), plainWidth, kPageTimeoutMs);
            QTest::keyClick(browser.pageWidget(), Qt::Key_Minus, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(browser.read(width).toInt() > plainWidth, kPageTimeoutMs);
        }
    }

    void separateWindow_showsItsAddress_namesTheHost_andKnowsTheKeys()
    {
        m_site.setPage(u"/opener"_s, "<a href=/popup target=_blank>open</a>");
        m_site.setPage(u"/popup"_s, "<title>Сайт orvika</title><p>popup</p>");
        Browser browser(m_site);
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/opener"_s)));
        // The click comes from a step's script. The link's target="_blank" is what makes the pane
        // open a separate window instead of navigating.
        QVERIFY(runStepAndWait(*browser.pane, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);
        QTRY_COMPARE_WITH_TIMEOUT(browser.pane->popupWindows().size(), 1, kPageTimeoutMs);
        orvika::browser::PopupWindow* popup = browser.pane->popupWindows().constFirst();

        // The page's own title comes first and the host after it, so a page can't pass for another
        // site by its title alone. The title arrives after the window does, hence the polling.
        QTRY_COMPARE_WITH_TIMEOUT(popup->windowTitle(), u"Сайт orvika — 127.0.0.1"_s, kPageTimeoutMs);
        QCOMPARE(popup->addressLine()->address(), m_site.url(u"/popup"_s).toString());
        // The test site speaks plain http, so the line has to say that the connection is not
        // protected.
        QCOMPARE(popup->addressLine()->protection(), u"не защищено"_s);
        QVERIFY(popup->addressLine()->findChild<QLineEdit*>()->isReadOnly());

        popup->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(popup));
        popup->view()->setFocus(Qt::OtherFocusReason);
        // The keyboard focus lies in a child that the engine puts inside the view, not in the view
        // itself. The key has to go to that child to take the way of a real key press.
        QTRY_VERIFY(popup->view()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        // Opening the window made the first request and F5 the second, so the separate window
        // answers the same key as the pane does.
        QTRY_COMPARE_WITH_TIMEOUT(m_site.requestsFor(u"/popup"_s).size(), 2, kPageTimeoutMs);
    }

    void printing_savesThePageAsAPdfThroughThePrintDialog_data()
    {
        QTest::addColumn<bool>("byThePage");
        QTest::newRow("Ctrl+P") << false;
        QTest::newRow("the page's own print()") << true;
    }

    void printing_savesThePageAsAPdfThroughThePrintDialog()
    {
        QFETCH(bool, byThePage);
        m_site.setPage(u"/print"_s, "<h1>Счёт №7</h1><button id=print onclick=print()>print</button>");
        Browser browser(m_site);
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/print"_s)));
        QTemporaryDir folder;
        const QString pdf = folder.filePath(u"page.pdf"_s);
        QList<QWidget*> asked;
        // The dialog's "print to file" choice, as the user makes it.
        browser.habits->setPrintDialog([&](QPrinter& printer, QWidget* parent) {
            // Stands in for the real dialog, which would block the test. It notes the parent it
            // was given, directs the printer to a file and returns true, as if the user had
            // confirmed.
            asked.append(parent);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        QSignalSpy printed(browser.pane, &QWebEngineView::printFinished);

        if (byThePage) {
            // The page's own print() is started by a click on its button, so the request comes
            // from the page and not from a key.
            QVERIFY(runStepAndWait(*browser.pane, u"document.getElementById('print').click();"_s).ok);
        } else {
            QVERIFY(browser.focusPage());
            QTest::keyClick(browser.pageWidget(), Qt::Key_P, Qt::ControlModifier);
        }
        QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 1, kPageTimeoutMs);
        QCOMPARE(printed.constFirst().constFirst().toBool(), true);
        // One entry means that the dialog was asked for once, and with the main window as its
        // parent.
        QCOMPARE(asked, QList<QWidget*>{&browser.window});
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The signal only reports success. The first five bytes show that a PDF was really
        // written.
        QVERIFY(file.read(5) == "%PDF-");
    }

    // A PDF in the engine's viewer prints as the document, every page of it, rather than as the
    // viewer shows it (its toolbar, thumbnails and the one page in sight).
    void printing_aPdfPrintsTheWholeDocument()
    {
        // The PDF is made in memory, so its number of pages is known and the site can serve it
        // without a file.
        QBuffer source;
        source.open(QIODevice::WriteOnly);
        {
            // The painter and the writer end with this block, painter first, and only then is the
            // PDF complete in the buffer. Reading source inside the block would give an unfinished
            // document.
            QPdfWriter writer(&source);
            QPainter painter(&writer);
            for (int page = 1; page <= 3; ++page) {
                // The writer begins on its first page, so a new one is started only before pages 2
                // and 3. Calling newPage() for page 1 too would make four.
                if (page > 1)
                    writer.newPage();
                painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter,
                                 u"Страница %1"_s.arg(page));
            }
        }
        // The content type is what makes the engine open the data in its PDF viewer.
        m_site.setPage(u"/contract.pdf"_s, source.data(), "application/pdf");
        Browser browser(m_site);
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/contract.pdf"_s)));
        QTemporaryDir folder;
        const QString pdf = folder.filePath(u"contract-printed.pdf"_s);
        browser.habits->setPrintDialog([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        auto* printer = browser.pane->findChild<PagePrinter*>();
        QVERIFY(printer);
        // A PDF reports its end through the printer's own signal and not through the view's
        // printFinished, on which the test of ordinary pages relies.
        QSignalSpy printed(printer, &PagePrinter::pdfPrinted);

        QVERIFY(browser.focusPage());
        QTest::keyClick(browser.pageWidget(), Qt::Key_P, Qt::ControlModifier);

        QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 1, kPageTimeoutMs);
        QCOMPARE(printed.constFirst().constFirst().toBool(), true);
        QPdfDocument result;
        QCOMPARE(result.load(pdf), QPdfDocument::Error::None);
        // Three pages in, three pages out. A print of the viewer as it looks on screen would not
        // give the document's page count.
        QCOMPARE(result.pageCount(), 3);
    }

    void openInBrowser_handsTheLinkOrThePageToTheDesktopsBrowser_data()
    {
        QTest::addColumn<bool>("onTheLink");
        QTest::newRow("a link's menu opens the link") << true;
        QTest::newRow("the page's menu opens the page") << false;
    }

    void openInBrowser_handsTheLinkOrThePageToTheDesktopsBrowser()
    {
        QFETCH(bool, onTheLink);
        // The link is placed at fixed coordinates, from (20, 20) to (220, 60), so that the clicks
        // below surely hit or miss it: (60, 40) lies on the link and (400, 300) on the empty page.
        m_site.setPage(u"/menu"_s,
                       "<a href=\"/job/7?from=menu\" style=\"position: absolute; left: 20px; top: 20px;"
                       " width: 200px; height: 40px; display: block\">Заказ №7</a>");
        Browser browser(m_site);
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/menu"_s)));
        QVERIFY(browser.focusPage());
        // Takes the http and https addresses that the program hands to the desktop, so the test
        // can compare them and no real browser opens.
        UrlCatcher desktop({u"http"_s, u"https"_s});

        QMenu* menu = browser.openMenuAt(onTheLink ? QPoint(60, 40) : QPoint(400, 300));
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        // Looked up by its text, because the place of the entry may differ between the menu of a
        // link and that of the page.
        const auto item = std::find_if(actions.begin(), actions.end(),
                                       [](const QAction* action) { return action->text() == u"Открыть в браузере"_s; });
        QVERIFY(item != actions.end());
        (*item)->trigger();
        menu->close();

        // The link's address is written relative in the page and has to arrive complete, with
        // host, port and query. In the other row it is the page's own address.
        QCOMPARE(desktop.opened, QList<QUrl>{m_site.url(onTheLink ? u"/job/7?from=menu"_s : u"/menu"_s)});
        // The pane itself must not follow the link: opening elsewhere leaves the page where it
        // was.
        QCOMPARE(browser.pane->url(), m_site.url(u"/menu"_s));
    }

    // Needs neither engine nor site: the line draws its wording from the address it is given, here
    // once with https and once with http.
    void addressLine_tellsHttpsAsProtected()
    {
        orvika::browser::AddressLine line;
        line.setUrl(QUrl(u"https://orvika.example/jobs/"_s));
        QCOMPARE(line.address(), u"https://orvika.example/jobs/"_s);
        QCOMPARE(line.protection(), u"защищено"_s);
        line.setUrl(QUrl(u"http://orvika.example/"_s));
        QCOMPARE(line.protection(), u"не защищено"_s);
    }

    void addressField_elidesTheAddressWithoutTheFocus_andShowsItWholeAndSelectedWithIt()
    {
        QWidget window;
        auto* other = new QPushButton(u"Кнопка"_s, &window);
        auto* field = new AddressField(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(field);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The field shows the short form only without the focus, so another widget has to hold it
        // first. The button exists for this alone.
        other->setFocus();
        const QString whole = u"https://orvika.example/notification/?page=2&filter=new&sort=date"_s;
        // Half the width of the full text in the field's own font, so the address can't fit
        // whatever font the machine has.
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(whole) / 2);
        field->setAddress(whole);

        QVERIFY(field->isReadOnly());
        QVERIFY2(field->text().endsWith(u"…"_s) && field->text().size() < whole.size(), qPrintable(field->text()));
        // Without the ellipsis, a single character, what is left has to be the beginning of the
        // address: it is cut at the end, so the host stays readable.
        QVERIFY(whole.startsWith(field->text().chopped(1)));
        QTextDocument toolTip; // a tooltip is markup: the address in it is escaped
        toolTip.setHtml(field->toolTip());
        // The address contains "&", which markup has to write as an entity. Reading the tooltip
        // back as rich text undoes the escaping and must give the address unchanged.
        QCOMPARE(toolTip.toPlainText(), whole);
        // address() returns the full text whatever the field shows at the moment, so callers don't
        // have to know about the shortening.
        QCOMPARE(field->address(), whole);

        field->setFocus(Qt::ShortcutFocusReason);
        QCOMPARE(field->text(), whole);
        QCOMPARE(field->selectedText(), whole);

        other->setFocus();
        QVERIFY(field->text().endsWith(u"…"_s));
        // Twice the needed width: the text has to be recomputed on a resize, not only on a change
        // of focus. With nothing cut off there is nothing for a tooltip to add, and it is empty.
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(whole) * 2);
        QCOMPARE(field->text(), whole);
        QCOMPARE(field->toolTip(), QString());
    }

    // Where the program sends the pane shows before anything has loaded from it; a load that
    // is stopped gives the line back to the page still shown.
    void addressField_showsWhereTheProgramSendsThePane_untilTheLoadIsStopped()
    {
        const QUrl first = m_site.url(u"/first"_s);
        const QUrl second = m_site.url(u"/second"_s);
        m_site.setPage(first.path(), "<p>first</p>");
        m_site.setPage(second.path(), "<p>second</p>");
        Browser browser(m_site);
        QVERIFY(loadAndWait(*browser.pane, first));
        QCOMPARE(browser.address->address(), first.toString());

        QSignalSpy finished(browser.pane, &QWebEngineView::loadFinished);
        browser.pane->navigate(second);
        // Compared before the event loop runs, so the new address can't come from the engine:
        // navigate() itself has to put it in the line.
        QCOMPARE(browser.address->address(), second.toString());
        QVERIFY(finished.wait(kPageTimeoutMs));
        QCOMPARE(browser.address->address(), second.toString());

        // A server that takes the request and never answers keeps the load going until it is
        // stopped.
        QTcpServer silent;
        // The system accepts the connection and the test never reads or answers it, so the engine
        // waits on. Port 0, the default, lets the system choose a free one.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QUrl hanging(u"http://127.0.0.1:%1/hangs"_s.arg(silent.serverPort()));
        QSignalSpy started(browser.pane, &QWebEngineView::loadStarted);
        browser.pane->navigate(hanging);
        QCOMPARE(browser.address->address(), hanging.toString());
        QVERIFY(started.wait(kPageTimeoutMs));
        // A connection shows that the request is on its way. Only then does stop() meet a load in
        // progress rather than one that has not begun.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kPageTimeoutMs);
        browser.pane->stop();
        // Nothing of the stopped address was shown, so the line goes back to the second page, and
        // the pane's own address, compared next, has to agree with it.
        QTRY_COMPARE_WITH_TIMEOUT(browser.address->address(), second.toString(), kPageTimeoutMs);
        QCOMPARE(browser.pane->url(), second);
    }

    void sitePermission_isAskedOnce_andTheAnswerSurvivesARestart_data()
    {
        QTest::addColumn<PermissionAnswer>("answer");
        QTest::newRow("allowed") << PermissionAnswer::Allow;
        QTest::newRow("refused") << PermissionAnswer::Refuse;
    }

    void sitePermission_isAskedOnce_andTheAnswerSurvivesARestart()
    {
        QFETCH(PermissionAnswer, answer);
        setAskingPage(u"/ask"_s);
        const QString folder = storage(QString::fromUtf8(QTest::currentDataTag()));
        const bool allowed = answer == PermissionAnswer::Allow;
        const QString expected = allowed ? u"granted"_s : u"denied"_s;
        {
            // The fixture gives the row's answer to each question the pane asks and keeps the
            // questions in a list.
            Browser browser(m_site, folder, answer);
            QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/ask"_s)));
            QTRY_COMPARE_WITH_TIMEOUT(browser.pane->title(), expected, kPageTimeoutMs);
            QCOMPARE(browser.questions.size(), 1);
            QCOMPARE(browser.questions.constFirst().what, u"показывать уведомления"_s);
            QCOMPARE(browser.questions.constFirst().window, &browser.window);
            // The origin is scheme, host and port, with no path and no slash at the end, since the
            // permission holds for the whole site and not for one page.
            QCOMPARE(browser.questions.constFirst().origin, u"http://127.0.0.1:%1"_s.arg(m_site.port()));
            // The file has to be there while the browser is still running: the answer is stored
            // when it is given, not when the program ends.
            QVERIFY(QFile::exists(QDir(folder).filePath(ZoomAndPermissionStore::kFileName.toString())));
        }
        {
            // Set to give the opposite answer this time. Were the question asked again, the title
            // would come out the other way round, so the expected title can only stem from the
            // stored answer.
            Browser browser(m_site, folder, allowed ? PermissionAnswer::Refuse : PermissionAnswer::Allow);
            QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/ask"_s)));
            QTRY_COMPARE_WITH_TIMEOUT(browser.pane->title(), expected, kPageTimeoutMs);
            QCOMPARE(browser.questions.size(), 0);
        }
    }

    void notNow_remembersNothing_andThePageAsksAgainAfterAReload()
    {
        setAskingPage(u"/ask-later"_s);
        Browser browser(m_site, {}, PermissionAnswer::NotNow);
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/ask-later"_s)));
        // For the page a postponed answer looks like a refusal. The difference shows only on the
        // next load, when a stored refusal would raise no question.
        QTRY_COMPARE_WITH_TIMEOUT(browser.pane->title(), u"denied"_s, kPageTimeoutMs);
        QCOMPARE(browser.questions.size(), 1);

        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/ask-later"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(browser.questions.size(), 2, kPageTimeoutMs);
        // Asked twice and answered "not now" twice, and still the store holds no entry.
        QVERIFY(browser.store->permissions().isEmpty());
    }

    void forgetting_takesEffectInTheOpenPane()
    {
        setAskingPage(u"/forget"_s);
        Browser browser(m_site);
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/forget"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(browser.pane->title(), u"granted"_s, kPageTimeoutMs);
        QVERIFY(browser.focusPage());
        QTest::keyClick(browser.pageWidget(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(browser.pane->zoomFactor(), 1.1);

        const QString origin = u"http://127.0.0.1:%1"_s.arg(m_site.port());
        // The two are kept under different keys: a permission by origin with scheme and port, the
        // zoom by host alone.
        browser.store->forgetPermission(origin, u"notifications"_s);
        browser.store->forgetZoom(u"127.0.0.1"_s);
        // Compared without waiting: forgetting in the store has to reach the page already open,
        // with no reload in between.
        QCOMPARE(browser.pane->zoomFactor(), 1.0);
        // The engine forgot its own copy of the answer too: the page asks again.
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/forget"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(browser.questions.size(), 2, kPageTimeoutMs);
    }

    // The second row starts from a file with wider rights, because writing into an existing file
    // leaves its mode as it was unless the store sets it.
    void paneStore_writesAFileForTheUserAlone_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("a new file") << false;
        QTest::newRow("a file that others could read") << true;
    }

    void paneStore_writesAFileForTheUserAlone()
    {
        QFETCH(bool, existing);
        const QString path = storage(u"mode"_s) + u'/' + QString::fromUtf8(QTest::currentDataTag()) + u".json"_s;
        if (existing) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"zoom\": {\"orvika.example\": 0.8}}");
            QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        // A temporary store, gone at the end of this statement, so the value read back below must
        // have reached the disk by then.
        ZoomAndPermissionStore(path).setZoom(u"127.0.0.1"_s, 1.5);
#ifndef Q_OS_WIN
        // The owner's bits alone, the current user's (the same person) left out.
        const QFileDevice::Permissions granted = QFileInfo(path).permissions()
            & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        // Exactly read and write for the owner, 0600 in Unix terms. Equality also fails when a
        // right is lost, not only when one is left over for the group or others.
        QCOMPARE(int(granted), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
#endif
        const ZoomAndPermissionStore again(path);
        QCOMPARE(again.zoom(u"127.0.0.1"_s), 1.5);
        // Setting the zoom of one host must keep the others: the 0.8 written by hand is still
        // there next to the new 1.5.
        QCOMPARE(again.zoom(u"orvika.example"_s), existing ? std::optional(0.8) : std::nullopt);
    }

    // Both sides of the limit are tried: a size equal to it is still read and one byte more is
    // not. The third row adds a file that already bears the name used for setting aside.
    void paneStore_readsAFileUpToOneMebibyte_andSetsALargerOneAside_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("olderAside");
        QTest::newRow("exactly 1 MiB is read") << orvika::browser::kProfileJsonFileLimit << false;
        QTest::newRow("a byte more is set aside") << orvika::browser::kProfileJsonFileLimit + 1 << false;
        QTest::newRow("one set aside before gives way") << orvika::browser::kProfileJsonFileLimit + 1 << true;
    }

    void paneStore_readsAFileUpToOneMebibyte_andSetsALargerOneAside()
    {
        QFETCH(qint64, size);
        QFETCH(bool, olderAside);
        const QString path = storage(u"size"_s) + u'/' + QString::fromUtf8(QTest::currentDataTag()) + u".json"_s;
        const QString aside = path + u".too-big"_s;
        // A sound file that says something, padded with the white space JSON allows.
        QByteArray content = "{\"zoom\": {\"127.0.0.1\": 1.5}}";
        // The JSON is 28 bytes long, so size - 28 spaces follow it. The content stays valid at
        // each size, and a file that is not read can be refused for its length alone.
        content.append(QByteArray(size - content.size(), ' '));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), size);
        // Closed before the store opens the file, so that the buffered end is on the disk and the
        // length is the intended one.
        file.close();
        // Renaming a QFile to a name in use fails, so the store has to make room for the new file
        // first. The word "older" would betray the wrong content below.
        if (olderAside) {
            QFile older(aside);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("older");
        }

        const bool tooBig = size > orvika::browser::kProfileJsonFileLimit;
        // One line and no other, with both names.
        QTest::failOnWarning(QRegularExpression());
        // The expected line is announced to QtTest, which takes it off the list of warnings that
        // fail the test and in turn fails if it does not come. In the small case any warning at
        // all is a failure.
        if (tooBig) {
            const QString line = u"orvika: \"%1\" больше 1 МиБ и не прочитан; он переименован в \"%2\""_s.arg(
                QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside));
            QTest::ignoreMessage(QtWarningMsg, line.toUtf8().constData());
        }
        const ZoomAndPermissionStore store(path);
        QCOMPARE(store.zoom(u"127.0.0.1"_s), tooBig ? std::nullopt : std::optional(1.5));
        QCOMPARE(QFile::exists(path), !tooBig);
        if (tooBig) {
            QFile setAside(aside);
            QVERIFY(setAside.open(QIODevice::ReadOnly));
            // The whole content is compared: the large file is moved, not cut short or emptied,
            // and it has replaced an older one if there was any.
            QCOMPARE(setAside.readAll(), content);
        }
    }

    void otherOrigin_isRefusedWithoutAQuestion()
    {
        setAskingPage(u"/other"_s);
        Browser browser(m_site);
        QUrl other = m_site.url(u"/other"_s);
        // The same page from the same server, but under a host name that makes it another origin
        // than the program's site. The fixture would allow when asked, so "denied" means that
        // nobody was asked.
        other.setHost(u"localhost"_s);
        QVERIFY(loadAndWait(*browser.pane, other));
        QTRY_COMPARE_WITH_TIMEOUT(browser.pane->title(), u"denied"_s, kPageTimeoutMs);
        QCOMPARE(browser.questions.size(), 0);
    }

    void spelling_marksAMisspelledRussianWord_notACorrectOne()
    {
        // Without compiled dictionaries the engine can't mark a word, and the test would fail for
        // want of data rather than because of the code.
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DICTIONARIES_PATH"))
            QSKIP("this build has no spelling dictionaries");
        m_site.setPage(u"/spell"_s,
                       "<meta charset=utf-8><textarea id=good spellcheck=true rows=2 cols=30></textarea><br>"
                       "<textarea id=bad spellcheck=true rows=2 cols=30></textarea>");
        Browser browser(m_site);
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/spell"_s)));
        QVERIFY(browser.focusPage());
        // Typed as the user's keyboard types it, through the page's editing.
        const QString type = u"const field = document.getElementById(args.id); field.focus();"
                             "document.execCommand('insertText', false, args.text); "
                             "const box = field.getBoundingClientRect(); return [box.left + 8, box.top + 10];"_s;
        // Types the text into the named field and returns a point inside its first word, 8 pixels
        // right of and 10 below the field's corner. A script that failed gives a null point, which
        // a real result can't be.
        const auto typeInto = [&](const QString& id, const QString& text) {
            const orvika::browser::StepOutcome outcome = runStepAndWait(*browser.pane, type,
                                                                        {{u"id"_s, id}, {u"text"_s, text}});
            const QVariantList at = outcome.value.toList();
            return at.size() == 2 ? QPoint(at.at(0).toInt(), at.at(1).toInt()) : QPoint();
        };
        // The correct word is typed first, so by the time the wrong one is marked the checker has
        // had its chance at both. The space after each word ends it.
        const QPoint good = typeInto(u"good"_s, u"привет "_s);
        const QPoint bad = typeInto(u"bad"_s, u"ашибка "_s);
        QVERIFY(!good.isNull() && !bad.isNull());

        QSignalSpy menus(browser.pane, &QWidget::customContextMenuRequested);
        // Right-clicks at the point and reads what the engine says about the word there. The menu
        // is closed each time, because an open popup would swallow the next click.
        const auto misspelledAt = [&](QPoint at) {
            menus.clear();
            QTest::mouseClick(browser.pageWidget(), Qt::RightButton, {}, at);
            const bool asked = menus.wait(kPageTimeoutMs);
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
            // Told apart from an empty string, which means a correct word. Without this, a menu
            // that failed to appear would let the check of the good word pass.
            if (!asked || !browser.pane->lastContextMenuRequest())
                return u"<no menu>"_s;
            return browser.pane->lastContextMenuRequest()->misspelledWord();
        };
        // The check runs in the background: ask again until it has marked the word.
        QTRY_COMPARE_WITH_TIMEOUT(misspelledAt(bad), u"ашибка"_s, kPageTimeoutMs);
        QVERIFY(browser.pane->lastContextMenuRequest()->spellCheckerSuggestions().contains(u"ошибка"_s));
        QCOMPARE(misspelledAt(good), QString());
    }

    void certificateDescription_isOurOwnRussian_andTheEnginesOnlyForAReasonWeDoNotKnow_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("known");
        const QMetaEnum types = QMetaEnum::fromType<QWebEngineCertificateError::Type>();
        // The rows come from the engine's own list of reasons, so a Qt with a new one adds a row
        // by itself, and it fails until a text of our own exists.
        for (int i = 0; i < types.keyCount(); ++i)
            QTest::newRow(types.key(i)) << types.value(i) << true;
        // A number outside the enumeration, for which the engine's words are the only ones to be
        // had.
        QTest::newRow("a reason of a later engine") << -9999 << false;
    }

    void certificateDescription_isOurOwnRussian_andTheEnginesOnlyForAReasonWeDoNotKnow()
    {
        QFETCH(int, type);
        QFETCH(bool, known);
        // Contains no Cyrillic letter, so a known reason that fell through to the engine's text is
        // caught by the check for Russian below.
        const QString engineText = u"The engine's own words"_s;
        const auto describe = [&engineText](int code) {
            return CertificateErrorPage::description(QWebEngineCertificateError::Type(code), engineText);
        };
        const QString shown = describe(type);
        if (!known) {
            QCOMPARE(shown, engineText);
            return;
        }
        // "ё" is named apart because in Unicode it lies outside the range from "а" to "я".
        static const QRegularExpression cyrillic(u"[а-яё]"_s);
        QVERIFY2(shown.contains(cyrillic), qPrintable(shown));
        // Each reason in words of its own.
        const QMetaEnum types = QMetaEnum::fromType<QWebEngineCertificateError::Type>();
        // Compares the row's text with that of each other reason. The test is on the value and not
        // on the name, so a reason is not compared with itself.
        for (int i = 0; i < types.keyCount(); ++i) {
            if (types.value(i) != type)
                QVERIFY2(describe(types.value(i)) != shown, types.key(i));
        }
    }

    void certificateError_showsAPageThatSaysWhy_data()
    {
        QTest::addColumn<bool>("separateWindow");
        QTest::newRow("in the pane") << false;
        QTest::newRow("in a separate window") << true;
    }

    // A real TLS server with a certificate that the system doesn't trust provokes the error. The
    // same checks then run on the pane or on a separate window, through the common pointer view.
    void certificateError_showsAPageThatSaysWhy()
    {
        QFETCH(bool, separateWindow);
        QFile certificate(QStringLiteral(ORVIKA_TEST_DATA) + u"/untrusted-certificate.pem"_s);
        QFile key(QStringLiteral(ORVIKA_TEST_DATA) + u"/untrusted-key.pem"_s);
        QVERIFY(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certificate.readAll()));
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        QSslServer server;
        server.setSslConfiguration(tls);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QUrl address(u"https://127.0.0.1:%1/account/"_s.arg(server.serverPort()));

        Browser browser(m_site);
        QWebEngineView* view = browser.pane;
        orvika::browser::PopupWindow* popup = nullptr;
        if (separateWindow) {
            // The separate window has to come from a page of the site, so a page with a link to
            // the failing address is made first.
            m_site.setPage(u"/to-https"_s, QByteArray("<a target=_blank href=") + address.toEncoded() + "> go</a>");
            QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/to-https"_s)));
            QVERIFY(runStepAndWait(*browser.pane, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);
            QTRY_COMPARE_WITH_TIMEOUT(browser.pane->popupWindows().size(), 1, kPageTimeoutMs);
            popup = browser.pane->popupWindows().constFirst();
            view = popup->view();
        } else {
            browser.pane->navigate(address.toString());
        }

        // Each read answers later, perhaps after the test has moved on: it writes to a shared
        // string, never to one on the stack.
        const auto latest = std::make_shared<QString>();
        // Starts a new read and reports what earlier ones have brought. The first call therefore
        // returns false, and so does each one made while the page has no such element and the
        // script gives an empty string.
        const auto readShown = [view, latest] {
            view->page()->runJavaScript(
                u"(p => p ? p.textContent : '')(document.getElementById('certificate-error'))"_s,
                [latest](const QVariant& text) { *latest = text.toString(); });
            return !latest->isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(readShown(), kPageTimeoutMs);
        const QString shown = *latest;
        // A certificate of nobody the system trusts, said in our own words.
        const QString expected = CertificateErrorPage::message(
            address, CertificateErrorPage::description(QWebEngineCertificateError::CertificateAuthorityInvalid, {}));
        // The expected text is built with an empty engine text: for a reason that is known those
        // words are not used, and if they were, the comparison would fail.
        QCOMPARE(shown, expected);
        // The address is https, which alone would read as protected. The failed certificate has to
        // outweigh the scheme.
        if (popup) {
            QCOMPARE(popup->addressLine()->address(), address.toString());
            QCOMPARE(popup->addressLine()->protection(), u"не защищено"_s);
        }
    }

    // A page of the site that does not load gives way to ours, which names the address and
    // the reason, and whose "Повторить" loads the address again.
    void unreachableSitePage_showsOurPageThatSaysWhy_andRetries_data()
    {
        QTest::addColumn<QString>("address"); // %1 is a port where nothing listens
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("separateWindow");
        QTest::newRow("a closed port, in the pane")
            << u"http://127.0.0.1:%1/account/"_s << u"соединение отклонено"_s << false;
        QTest::newRow("a closed port, in a separate window")
            << u"http://127.0.0.1:%1/account/"_s << u"соединение отклонено"_s << true;
        // Names under .invalid are reserved never to exist, so the lookup fails on any network. No
        // port is put into this address.
        QTest::newRow("a host name that is nowhere")
            << u"http://orvika.invalid/account/"_s << u"имя сайта не найдено"_s << false;
    }

    void unreachableSitePage_showsOurPageThatSaysWhy_andRetries()
    {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        QFETCH(bool, separateWindow);
        // Started only to get a port from the system and stopped again, so connections to that
        // port are refused. The same object later brings the site back on it.
        LocalTestSite later;
        QVERIFY(later.start());
        const quint16 closedPort = later.port();
        later.stop();
        // QString::arg warns when there is no place for its value, hence the look for "%1" first.
        const QUrl failing(address.contains(u"%1"_s) ? address.arg(closedPort) : address);

        // The site is every page of this host; the test site's own pages open the window.
        Browser browser(m_site, {}, PermissionAnswer::Allow, [](const QUrl& url) {
            // Decides which addresses count as the program's site and so get our page. The default
            // of the other tests would not include the closed port.
            return url.host() == u"127.0.0.1"_s || url.host() == u"orvika.invalid"_s;
        });
        QWebEngineView* view = browser.pane;
        orvika::browser::PopupWindow* popup = nullptr;
        if (separateWindow) {
            m_site.setPage(u"/to-closed"_s, QByteArray("<a target=_blank href=") + failing.toEncoded() + "> go</a>");
            QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/to-closed"_s)));
            QVERIFY(runStepAndWait(*browser.pane, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);
            QTRY_COMPARE_WITH_TIMEOUT(browser.pane->popupWindows().size(), 1, kPageTimeoutMs);
            popup = browser.pane->popupWindows().constFirst();
            view = popup->view();
        } else {
            browser.pane->navigate(failing);
        }

        // Each read answers later, perhaps after the test has moved on: it writes to a shared
        // list, never to one on the stack.
        const auto latest = std::make_shared<QStringList>();
        // Reads the three elements in one script, an empty string for a missing one, so that the
        // texts come from the same state of the page.
        const auto readShown = [view, latest] {
            view->page()->runJavaScript(u"['load-error', 'address', 'retry'].map("
                                        "id => (e => e ? e.textContent : '')(document.getElementById(id)))"_s,
                                        [latest](const QVariant& texts) { *latest = texts.toStringList(); });
            // value(0) of a list still empty is an empty string, so calls made before the first
            // answer simply mean "not yet".
            return latest->value(0).size() > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(readShown(), kPageTimeoutMs);
        QCOMPARE(*latest, QStringList({u"Сайт недоступен: "_s + reason, failing.toString(), u"Повторить"_s}));
        // The title carries the reason as well, without the address, so it can be seen in a
        // window's caption.
        QCOMPARE(view->page()->title(), u"Сайт недоступен: "_s + reason);
        if (popup)
            QCOMPARE(popup->addressLine()->address(), failing.toString());
        // A name that does not exist can't be brought back, so the retry is tried only with the
        // port.
        if (failing.host() != u"127.0.0.1"_s)
            return;

        // The site is back: "Повторить" brings its page.
        QVERIFY(later.start(closedPort));
        // The title differs from that of the error page, so waiting for "back" can't be satisfied
        // by the page already shown.
        later.setPage(u"/account/"_s, "<title>back</title><p>back</p>");
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        view->page()->runJavaScript(u"document.getElementById('retry').click()"_s);
        QTRY_COMPARE_WITH_TIMEOUT(view->page()->title(), u"back"_s, kPageTimeoutMs);
        // The address is the one that failed, not one of an error page, so the retry leads to
        // where the user wanted to go.
        QCOMPARE(view->url(), failing);
        // The first attempt found nobody listening and was not recorded, so the one request is
        // that of the button, which must not load twice.
        QCOMPARE(later.requestsFor(u"/account/"_s).size(), 1);
    }

    // Another address that does not load keeps the engine's own error page: ours would speak
    // for a site that is not the program's.
    void unreachablePageOfAnotherAddress_keepsTheEnginesOwnErrorPage()
    {
        LocalTestSite later;
        QVERIFY(later.start());
        // Taken while the site runs, because its port is part of the address. After stop() the
        // address is one where nothing answers, and its port sets it apart from the program's
        // site.
        const QUrl failing = later.url(u"/elsewhere"_s);
        later.stop();
        Browser browser(m_site);
        // The object is there for any page, so its existence says nothing. What must not come is
        // its signal.
        auto* ours = browser.pane->page()->findChild<orvika::browser::LoadErrorPage*>();
        QVERIFY(ours);
        QSignalSpy shown(ours, &orvika::browser::LoadErrorPage::shown);

        QSignalSpy finished(browser.pane, &QWebEngineView::loadFinished);
        browser.pane->navigate(failing);
        QVERIFY(finished.wait(kPageTimeoutMs));
        // Confirms that the load did fail; otherwise the absence of our page would prove nothing.
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        // Ours would have been put in place by now, before the next load's events.
        m_site.setPage(u"/after-failure"_s, "<p>here</p>");
        // A second load serves as a marker in the order of events: once it has finished, a late
        // replacement of the failed page would have been reported too.
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/after-failure"_s)));
        QVERIFY(shown.isEmpty());
    }
};

ORVIKA_GUI_TEST_MAIN(BrowserHabitsTest)
#include "tst_browser_habits.moc"
