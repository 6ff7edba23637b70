/*
 * Presses keys at a browser view while the focus is in different places and checks what each key
 * does, then checks where Esc in the find box puts the focus. The key test runs from a table of
 * place, key and effect: it loads pages from a local site, searches the page for a word, moves the
 * focus to the row's place, sends the key with xdotool and waits for the effect. The site is
 * shared by both tests and also counts requests, which is how a reload is recognised. The search
 * has to come before the focus is placed, because opening the find box takes the focus.
 */
#include "browser_fixture.h"
#include "gui_test_main.h"
#include <browser/address_field.h>
#include <browser/address_line.h>
#include <browser/popup_window.h>

#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;
using orvika::browser::AddressField;
using orvika::browser::FindBox;
using orvika::testing::Browser;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;
using orvika::testing::runStepAndWait;

namespace {

// Where the focus is when a key is pressed.
enum class Place {
    Button,
    Page,
    FindBox,
    SeparateWindow,
};

} // namespace

// The browser's keys around a view: wherever the focus is beside it, in it or in its find
// box, and in a separate window; and where Esc in the find box gives the focus back.
class PaneKeysTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;

private slots:
    // QtTest runs none of the tests if this fails, so they can take a running site for granted.
    void initTestCase() { QVERIFY(m_site.start()); }

    // QtTest calls this before each data row. Without it the requests for /keys from earlier rows
    // would add up, and the counts of 1 and 2 in the key test would be wrong.
    void init() { m_site.clearRequests(); }

    void keys_workWhereverTheFocusIsAroundTheView_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("keys"); // as xdotool names them: the X server's own key path
        QTest::addColumn<QString>("effect");
        const auto row = [](Place place, const char* keys, const char* effect) {
            // Indexed by the number of the Place, so the order must follow the enum:
            // Place::FindBox is 2 and gives "in the find box". A new place needs a name here too.
            static const char* const where[] = {"on a button", "in the page", "in the find box",
                                                "in a separate window"};
            QTest::addRow("%s, %s", where[int(place)], keys)
                << int(place) << QString::fromLatin1(keys) << QString::fromLatin1(effect);
        };
        // The effect words are matched by the chain of comparisons at the end of the test; a word
        // not known there fails the row.
        row(Place::Button, "F5", "reload");
        row(Place::Button, "alt+Left", "back");
        row(Place::Button, "ctrl+f", "find");
        row(Place::Button, "F3", "found");
        row(Place::Button, "ctrl+plus", "zoom in");
        row(Place::Button, "ctrl+KP_Add", "zoom in");
        row(Place::Button, "ctrl+minus", "zoom out");
        row(Place::Button, "ctrl+l", "address");
        row(Place::Page, "ctrl+r", "reload");
        row(Place::Page, "shift+F3", "found");
        row(Place::Page, "ctrl+plus", "zoom in");
        row(Place::Page, "ctrl+KP_Add", "zoom in");
        // On a US layout plus is Shift with the equal key, so this row is Ctrl with that key
        // unshifted.
        row(Place::Page, "ctrl+equal", "zoom in");
        row(Place::Page, "ctrl+l", "address");
        row(Place::FindBox, "F5", "reload");
        row(Place::FindBox, "alt+Left", "back");
        row(Place::FindBox, "F3", "next");
        row(Place::FindBox, "shift+F3", "previous");
        row(Place::FindBox, "ctrl+plus", "zoom in");
        row(Place::FindBox, "ctrl+l", "address");
        row(Place::SeparateWindow, "F5", "reload");
        row(Place::SeparateWindow, "ctrl+f", "find");
        row(Place::SeparateWindow, "ctrl+plus", "zoom in");
        row(Place::SeparateWindow, "ctrl+l", "address");
        row(Place::SeparateWindow, "ctrl+w", "close");
    }

    void keys_workWhereverTheFocusIsAroundTheView()
    {
        QFETCH(int, place);
        QFETCH(QString, keys);
        QFETCH(QString, effect);
        // xdotool talks to an X server, so under another platform plugin its keys would not reach
        // these windows.
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("the keys go through the X server");
        m_site.setPage(u"/first"_s, "<p>first</p>");
        // The word "apple" stands here three times, twice in the first paragraph and once in the
        // second; the statuses expected below count on it.
        m_site.setPage(u"/keys"_s, "<p>apple pear apple</p><p>plum apple</p>");
        m_site.setPage(u"/opener"_s, "<a href=/keys target=_blank>open</a>");
        Browser browser(m_site);
        // These three stand for the main window unless the row asks for a separate one, which
        // replaces them below. The rest of the test uses them without asking which window it has.
        QWebEngineView* view = browser.pane;
        QWidget* window = &browser.window;
        AddressField* address = browser.address;
        // Turns null when the window is deleted, which is what the "close" effect waits for.
        QPointer<orvika::browser::PopupWindow> popup;
        if (Place(place) == Place::SeparateWindow) {
            // Watched from the moment it opens, before it starts loading.
            std::unique_ptr<QSignalSpy> loaded;
            connect(browser.pane, &orvika::browser::BrowserPane::popupOpened, this,
                    [&loaded](orvika::browser::PopupWindow* opened) {
                        loaded = std::make_unique<QSignalSpy>(opened->view(), &QWebEngineView::loadFinished);
                    });
            QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/opener"_s)));
            QVERIFY(runStepAndWait(*browser.pane, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);
            // The spy does not exist until popupOpened has been emitted, so the pointer is tested
            // before the spy is asked.
            QTRY_VERIFY_WITH_TIMEOUT(loaded && !loaded->isEmpty(), kPageTimeoutMs);
            popup = browser.pane->popupWindows().constFirst();
            view = popup->view();
            window = popup;
            address = popup->addressLine()->field();
        } else {
            // Two loads, so that /first lies behind /keys in the history and "back" has somewhere
            // to go.
            QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/first"_s)));
            QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/keys"_s)));
        }
        QCOMPARE(view->url(), m_site.url(u"/keys"_s));
        // The starting point for "reload": one request so far, so a second one can only come after
        // the key.
        QCOMPARE(m_site.requestsFor(u"/keys"_s).size(), 1);
        window->activateWindow();
        // xdotool is given no window, so the X server hands the key to whichever window has the
        // input focus.
        QVERIFY(QTest::qWaitForWindowActive(window));

        // The find box holds a word the page has three times.
        auto* box = view->findChild<FindBox*>();
        QVERIFY(box);
        box->open();
        QTest::keyClicks(box->findChild<QLineEdit*>(), u"apple"_s);
        // Each row starts from the first match. From here "next" gives 2, and "previous" wraps
        // round from 1 to 3.
        QTRY_COMPARE_WITH_TIMEOUT(box->status(), u"1 из 3"_s, kPageTimeoutMs);
        if (Place(place) != Place::FindBox)
            box->dismiss();
        switch (Place(place)) {
        case Place::Button:
            browser.button->setFocus(Qt::OtherFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), browser.button);
            break;
        case Place::FindBox:
            // Nothing is focused by hand here: opening the box has already put the focus in its
            // field.
            QTRY_COMPARE(QApplication::focusWidget(), box->findChild<QLineEdit*>());
            break;
        case Place::Page:
        case Place::SeparateWindow: {
            view->setFocus(Qt::OtherFocusReason);
            // The find box is itself a child of the view, so being inside the view is not enough:
            // focus in the box has to be ruled out as well.
            const auto inPage = [view] {
                QWidget* focus = QApplication::focusWidget();
                return focus && view->isAncestorOf(focus) && !view->findChild<FindBox*>()->isAncestorOf(focus);
            };
            QTRY_VERIFY_WITH_TIMEOUT(inPage(), kPageTimeoutMs);
            break;
        }
        }

        // Waits for xdotool to end and gives its exit code. If it cannot be started the result is
        // negative, so a missing xdotool fails here and not later as a key without effect.
        QCOMPARE(QProcess::execute(u"xdotool"_s, {u"key"_s, keys}), 0);
        if (effect == u"reload") {
            QTRY_COMPARE_WITH_TIMEOUT(m_site.requestsFor(u"/keys"_s).size(), 2, kPageTimeoutMs);
        } else if (effect == u"back") {
            QTRY_COMPARE_WITH_TIMEOUT(view->url(), m_site.url(u"/first"_s), kPageTimeoutMs);
        } else if (effect == u"find") {
            QTRY_VERIFY(box->isVisible() && QApplication::focusWidget() == box->findChild<QLineEdit*>());
        } else if (effect == u"found") {
            // The box was dismissed before the key in these rows, so it must show again. Only the
            // total is checked, not which match is current: "2 из 3" passes as well as "1 из 3".
            QTRY_VERIFY_WITH_TIMEOUT(box->isVisible() && box->status().endsWith(u" из 3"_s), kPageTimeoutMs);
        } else if (effect == u"next") {
            QTRY_COMPARE_WITH_TIMEOUT(box->status(), u"2 из 3"_s, kPageTimeoutMs);
        } else if (effect == u"previous") {
            QTRY_COMPARE_WITH_TIMEOUT(box->status(), u"3 из 3"_s, kPageTimeoutMs);
        } else if (effect == u"zoom in") {
            // QCOMPARE compares floating-point numbers with a tolerance, so the factor need not
            // equal 1.1 to the last bit.
            QTRY_COMPARE(view->zoomFactor(), 1.1);
        } else if (effect == u"zoom out") {
            QTRY_COMPARE(view->zoomFactor(), 0.9);
        } else if (effect == u"address") {
            QTRY_COMPARE(QApplication::focusWidget(), address);
            QCOMPARE(address->text(), m_site.url(u"/keys"_s).toString());
            // The whole address must be selected, so that typing replaces it.
            QCOMPARE(address->selectedText(), address->text());
        } else if (effect == u"close") {
            // Hiding the window would not do: the pointer turns null only when it is deleted. In
            // the other places it is null from the start, so "close" has a meaning only for a
            // separate window.
            QTRY_VERIFY(!popup);
            QVERIFY(browser.window.isVisible());
        } else {
            QFAIL("no such effect");
        }
    }

    void findBoxEsc_givesTheFocusBackToWhereItWas_data()
    {
        QTest::addColumn<bool>("fromButton");
        QTest::newRow("a button beside the page") << true;
        QTest::newRow("the page, with its own focused field") << false;
    }

    void findBoxEsc_givesTheFocusBackToWhereItWas()
    {
        QFETCH(bool, fromButton);
        m_site.setPage(u"/esc"_s, "<input id=field> <p>apple</p> <a id=link href=/elsewhere>link</a>");
        Browser browser(m_site);
        QVERIFY(loadAndWait(*browser.pane, m_site.url(u"/esc"_s)));
        QVERIFY(browser.focusPage());
        QVERIFY(runStepAndWait(*browser.pane, u"document.getElementById('field').focus();"_s).ok);
        if (fromButton)
            browser.button->setFocus(Qt::OtherFocusReason);
        // With the button this is the button; otherwise it is the widget that takes the page's
        // input. Esc must bring back this very widget.
        QWidget* before = QApplication::focusWidget();
        QVERIFY(before);

        // QTest hands the key straight to the widget, without the X server, so this test needs
        // neither xdotool nor the xcb platform.
        QTest::keyClick(before, Qt::Key_F, Qt::ControlModifier);
        auto* field = browser.findBox()->findChild<QLineEdit*>();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // Its clear button is made as the box first opens, not with the pane.
        QVERIFY(field->isClearButtonEnabled());
        QTest::keyClicks(field, u"apple"_s);
        QTRY_COMPARE_WITH_TIMEOUT(browser.findBox()->status(), u"1 из 1"_s, kPageTimeoutMs);
        // Finding takes the page's focus off its field, as in every browser. Closing the box
        // leaves it so: a Tab into the page would put it on the page's first field or link,
        // where the next Enter would act. The engine moves it, if at all, as the page gets
        // the focus back.
        const QString focusedInPage = u"const e = document.activeElement; return e.tagName + '#' + e.id;"_s;
        // Read after the search and before Esc, so the last check compares with what finding left,
        // not with the field focused at the start.
        const QString focusedBefore = browser.read(focusedInPage).toString();
        QTest::keyClick(field, Qt::Key_Escape);

        QTRY_COMPARE(QApplication::focusWidget(), before);
        QVERIFY(!browser.findBox()->isVisible());
        // The widget can have the focus before the page's document knows of it. Waiting for the
        // document lets any move of the focus inside the page happen before it is compared. With
        // the button the page does not get the focus, so there is nothing to wait for.
        if (!fromButton)
            QTRY_VERIFY_WITH_TIMEOUT(browser.read(u"return document.hasFocus();"_s).toBool(), kPageTimeoutMs);
        QCOMPARE(browser.read(focusedInPage).toString(), focusedBefore);
    }
};

ORVIKA_GUI_TEST_MAIN(PaneKeysTest)
#include "tst_pane_keys.moc"
