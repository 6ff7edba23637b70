/*
 * Drives the program's form and its browser pane against a local test site, and checks the
 * language of texts and requests, the keyboard shortcuts and the address line. Tests that depend
 * on focus start from openOn(), which returns a fixture only once its window is active and its
 * page has loaded. The shortcut test is driven by rows of control, key and expected effect, and
 * the effect's name picks the check. The site object is shared by the tests, while forms and panes
 * are made anew in each.
 */
#include "form_fixture.h"
#include <browser/address_field.h>
#include <browser/browser_pane.h>
#include <browser/find_box.h>
#include <browser/russian_language.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpServer>
#include <QWebEnginePage>

#include <memory>

using namespace Qt::StringLiterals;
using orvika::browser::BrowserPane;
using orvika::browser::FindBox;
using orvika::testing::FormFixture;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;

namespace {

bool hasCyrillic(const QString& text)
{
    // The letters ё and Ё lie outside the ranges а-я and А-Я in Unicode, so they are listed
    // separately.
    static const QRegularExpression cyrillic(u"[а-яёА-ЯЁ]"_s);
    return text.contains(cyrillic);
}

// Where the focus is on the browser tab when a key is pressed.
enum class Control {
    SiteButton,
    PatchButton,
    AddressLine,
    Page,
};

} // namespace

// The browser tab as the program shows it: Qt and the engine speak Russian, the browser's
// keys work wherever the focus is on the tab, and the header's address line follows the pane.
class BrowserTabTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;

    // A window on the browser tab, shown and active, with the pane on a loaded page.
    std::unique_ptr<FormFixture> openOn(const QString& path)
    {
        auto fixture = std::make_unique<FormFixture>(m_site);
        TaForm1* form = fixture->form.get();
        form->PageControl1->setCurrentWidget(form->TabSheet1);
        form->show();
        // A null result stands for a window that did not appear, a page that did not load or an
        // activation that did not come; callers verify the pointer before they use it.
        if (!QTest::qWaitForWindowExposed(form) || !loadAndWait(*form->wb, m_site.url(path)))
            return nullptr;
        form->activateWindow(); // after the load, which may take the activation along under Xvfb
        // A unique_ptr cannot be copied, and inside a conditional expression the local is not
        // moved by itself, hence the explicit move.
        return QTest::qWaitForWindowActive(form) ? std::move(fixture) : nullptr;
    }

    static bool focusPage(TaForm1* form)
    {
        form->wb->setFocus(Qt::OtherFocusReason);
        // The focus may settle on an inner widget of the pane, and not at once, so the wait
        // accepts a descendant of the pane. The find box is a descendant too and is excluded, or a
        // focused search line would pass for the page.
        return QTest::qWaitFor(
            [form] {
                QWidget* focus = QApplication::focusWidget();
                return focus && form->wb->isAncestorOf(focus) && !form->wb->findChild<FindBox*>()->isAncestorOf(focus);
            },
            kPageTimeoutMs);
    }

private slots:
    void initTestCase() { QVERIFY(m_site.start()); }

    // The site outlives the single test, so its request log is emptied to let each test count from
    // zero.
    void init() { m_site.clearRequests(); }

    void pages_areAskedForInRussianFirst_thenEnglish()
    {
        m_site.setPage(u"/language"_s, "<p>язык</p>");
        FormFixture fixture(m_site);
        QVERIFY(loadAndWait(*fixture.form->wb, m_site.url(u"/language"_s)));

        const QList<orvika::testing::Request> requests = m_site.requestsFor(u"/language"_s);
        QCOMPARE(requests.size(), 1);
        // The header carries the order as falling weights, and an entry without one counts as 1;
        // navigator.languages below has to list the same three without weights.
        QCOMPARE(requests.constFirst().header("accept-language"), QByteArray("ru-RU,ru;q=0.9,en;q=0.8"));
        QCOMPARE(fixture.read(u"return navigator.languages.join(' ');"_s).toString(), u"ru-RU ru en"_s);
    }

    void enginesOwnErrorPage_isInRussian()
    {
        // A port that nobody listens on, in a bare pane: no site rule, no habits.
        QTcpServer probe;
        // Without a port argument listen() takes a free one; once the probe closes, a connection
        // to that number finds no listener.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        QWebEngineProfile profile;
        auto pane = std::make_unique<BrowserPane>(&profile);
        pane->resize(800, 600);
        pane->show();
        // The spy is set up before navigate(), so that even a quick failure is recorded.
        QSignalSpy finished(pane.get(), &QWebEngineView::loadFinished);
        pane->navigate(u"http://127.0.0.1:%1/"_s.arg(closedPort));
        QVERIFY(finished.wait(kPageTimeoutMs));
        // The load has to fail, because the text under test is what the engine shows in place of
        // the page.
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);

        // Each read answers later, perhaps after the test has moved on: it writes to a shared
        // string, never to one on the stack.
        const auto shown = std::make_shared<QString>();
        const auto readShown = [&pane, shown] {
            pane->page()->runJavaScript(u"document.documentElement.lang + '|' + document.body.innerText"_s,
                                        [shown](const QVariant& text) { *shown = text.toString(); });
            // This judges the answer to an earlier read, since the script runs asynchronously. The
            // first call sees an empty string and gives false, and the retrying check below calls
            // again until an answer has arrived.
            return shown->startsWith(u"ru|"_s) && hasCyrillic(*shown);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(readShown(), qPrintable(*shown), kPageTimeoutMs);
        // The pane goes first because its page uses the profile, which must outlive it.
        pane.reset();
    }

    void qtsOwnTexts_areInRussian_data()
    {
        QTest::addColumn<QStringList>("texts");
        QLineEdit edit;
        // The caller owns the menu that createStandardContextMenu() returns, so it is held in a
        // unique_ptr.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList menuTexts;
        for (const QAction* action : menu->actions()) {
            // A separator has no text and would fail the check for Cyrillic letters.
            if (!action->isSeparator())
                menuTexts << action->text();
        }
        // The rows hold copies of the texts, so the widgets and the page may be destroyed before
        // the test body runs.
        QTest::newRow("a line's context menu") << menuTexts;
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        QTest::newRow("a box's buttons") << QStringList{box.button(QMessageBox::Cancel)->text()};
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        QStringList engineTexts;
        for (QWebEnginePage::WebAction action :
             {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload, QWebEnginePage::Copy,
              QWebEnginePage::Paste, QWebEnginePage::SelectAll, QWebEnginePage::SavePage})
            engineTexts << page.action(action)->text();
        QTest::newRow("the engine's context menu") << engineTexts;
    }

    void qtsOwnTexts_areInRussian()
    {
        QFETCH(QStringList, texts);
        // With an empty list the loop below would check nothing and the test would pass.
        QVERIFY(!texts.isEmpty());
        for (const QString& text : texts)
            QVERIFY2(hasCyrillic(text), qPrintable(text));
    }

    void laidOutTexts_stayAsTheyAre()
    {
        FormFixture fixture(m_site);
        TaForm1* form = fixture.form.get();
        // These are the form's own texts, Latin ones such as "Login" and "url" among them; they
        // have to read exactly so even though main() has switched Qt and the engine to Russian.
        QCOMPARE(form->windowTitle(), u"orvika"_s);
        QCOMPARE(form->PageControl1->tabText(0), u"Браузер"_s);
        QCOMPARE(form->PageControl1->tabText(1), u"Опции"_s);
        QCOMPARE(form->grp2->title(), u"Login"_s);
        QCOMPARE(form->btn_patch->text(), u"патчим ссылки"_s);
        QCOMPARE(form->BitBtn2->text(), u"Сайт"_s);
        QCOMPARE(form->Label3->text(), u"url"_s);
        QCOMPARE(form->grp8->title(), u"Задержка таймера (ms)"_s);
    }

    void browserKeys_workWhateverControlOnTheTabHasTheFocus_data()
    {
        // The control travels as an int and is cast back to the enum in the test body.
        QTest::addColumn<int>("control");
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("effect");
        QTest::newRow("F5 on \"Сайт\"") << int(Control::SiteButton) << QKeyCombination(Qt::Key_F5) << u"reload"_s;
        QTest::newRow("Ctrl+F on \"патчим ссылки\"")
            << int(Control::PatchButton) << QKeyCombination(Qt::CTRL | Qt::Key_F) << u"find"_s;
        QTest::newRow("Ctrl+R in the address line")
            << int(Control::AddressLine) << QKeyCombination(Qt::CTRL | Qt::Key_R) << u"reload"_s;
        QTest::newRow("Ctrl+L on \"Сайт\"")
            << int(Control::SiteButton) << QKeyCombination(Qt::CTRL | Qt::Key_L) << u"address"_s;
        QTest::newRow("Ctrl+L in the page")
            << int(Control::Page) << QKeyCombination(Qt::CTRL | Qt::Key_L) << u"address"_s;
        QTest::newRow("Ctrl+plus on \"Сайт\"")
            << int(Control::SiteButton) << QKeyCombination(Qt::CTRL | Qt::Key_Plus) << u"zoom"_s;
    }

    void browserKeys_workWhateverControlOnTheTabHasTheFocus()
    {
        QFETCH(int, control);
        QFETCH(QKeyCombination, key);
        QFETCH(QString, effect);
        m_site.setPage(u"/tab"_s, "<p>apple</p>");
        const auto fixture = openOn(u"/tab"_s);
        QVERIFY(fixture);
        TaForm1* form = fixture->form.get();
        switch (Control(control)) {
        case Control::SiteButton:
            form->BitBtn2->setFocus(Qt::OtherFocusReason);
            break;
        case Control::PatchButton:
            form->btn_patch->setFocus(Qt::OtherFocusReason);
            break;
        case Control::AddressLine:
            form->e_address->setFocus(Qt::OtherFocusReason);
            break;
        case Control::Page:
            // The page needs the waiting helper, whereas the form's own widgets take the focus
            // directly.
            QVERIFY(focusPage(form));
            break;
        }
        // The key goes to the widget that really holds the focus; for the page that is a widget
        // inside the pane, not the pane itself.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && form->TabSheet1->isAncestorOf(focus));

        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
        if (effect == u"reload") {
            // The load in openOn() made the first request, so a second one proves the reload. It
            // arrives over the network, hence the wait.
            QTRY_COMPARE_WITH_TIMEOUT(m_site.requestsFor(u"/tab"_s).size(), 2, kPageTimeoutMs);
        } else if (effect == u"find") {
            auto* box = form->wb->findChild<FindBox*>();
            // Being visible is not enough: the focus must have moved into the box, so that the
            // user can type at once.
            QVERIFY(box->isVisible() && box->isAncestorOf(QApplication::focusWidget()));
        } else if (effect == u"address") {
            QCOMPARE(QApplication::focusWidget(), form->e_address);
            QCOMPARE(form->e_address->text(), m_site.url(u"/tab"_s).toString());
            // The whole address is selected, so that typing replaces it.
            QCOMPARE(form->e_address->selectedText(), form->e_address->text());
        } else if (effect == u"zoom") {
            // One press takes the zoom from the default 1.0 to 1.1; the comparison of doubles is
            // approximate, so rounding does not matter.
            QTRY_COMPARE(form->wb->zoomFactor(), 1.1);
        } else {
            QFAIL("no such effect");
        }
    }

    void optionsTab_keepsItsOwnKeys()
    {
        m_site.setPage(u"/options"_s, "<p>options</p>");
        const auto fixture = openOn(u"/options"_s);
        QVERIFY(fixture);
        TaForm1* form = fixture->form.get();
        form->PageControl1->setCurrentWidget(form->TabSheet2);
        form->e_login->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), form->e_login);

        // Had one of these keys acted on the browser, a reload, an open find box or a moved focus
        // would show up in the checks that follow.
        for (const QKeyCombination key : {QKeyCombination(Qt::Key_F5), Qt::CTRL | Qt::Key_F, Qt::CTRL | Qt::Key_L})
            QTest::keyClick(form->e_login, key.key(), key.keyboardModifiers());
        // Typing after the shortcuts shows that the field still takes input, and the exact text
        // below that they left no characters in it.
        QTest::keyClicks(form->e_login, u"user"_s);
        QCOMPARE(QApplication::focusWidget(), form->e_login);
        QCOMPARE(form->e_login->text(), u"user"_s);
        QVERIFY(!form->wb->findChild<FindBox*>()->isVisible());

        // Back on the browser tab F5 reloads, once: the press on the options tab did not.
        form->PageControl1->setCurrentWidget(form->TabSheet1);
        form->BitBtn2->setFocus(Qt::OtherFocusReason);
        QSignalSpy loaded(form->wb, &QWebEngineView::loadFinished);
        QTest::keyClick(form->BitBtn2, Qt::Key_F5);
        QVERIFY(loaded.wait(kPageTimeoutMs));
        // One request comes from openOn() and one from the F5 just pressed; a reload started from
        // the options tab would make it three.
        QCOMPARE(m_site.requestsFor(u"/options"_s).size(), 2);
    }

    void addressLine_showsThePanesAddress_shortenedWhileItHasNoFocus()
    {
        // Twelve segments of 18 characters after "/a/" give a path of 219 characters, meant to be
        // too long for the line.
        const QString path = u"/a/"_s + u"long-path-segment/"_s.repeated(12);
        m_site.setPage(path, "<p>far</p>");
        const auto fixture = openOn(path);
        QVERIFY(fixture);
        TaForm1* form = fixture->form.get();
        // The focus is put on a button because the line shortens its text only while it is not
        // focused.
        form->BitBtn2->setFocus(Qt::OtherFocusReason);
        const QString whole = m_site.url(path).toString();

        // address() keeps the full address while text() is what the line displays, so the two
        // differ here.
        QTRY_COMPARE(form->e_address->address(), whole);
        QVERIFY2(form->e_address->text().endsWith(u"…"_s), qPrintable(form->e_address->text()));
        // Without its last character, the ellipsis, the shown text must be a prefix of the
        // address: it is cut at the end, not in the middle.
        QVERIFY(whole.startsWith(form->e_address->text().chopped(1)));
        // The header's lines keep their place.
        QCOMPARE(form->e_address->geometry().topLeft(), QPoint(775, 38));

        // The shortcut is sent to the button, and the focus it moves to the line brings back the
        // full text, selected.
        QTest::keyClick(form->BitBtn2, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), form->e_address);
        QCOMPARE(form->e_address->text(), whole);
        QCOMPARE(form->e_address->selectedText(), whole);
    }
};

// As the program does, Russian before the engine starts.
int main(int argc, char* argv[])
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute takes effect only if set before
    // the application object is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Test mode points QStandardPaths at separate folders for written data, so a run does not
    // touch the user's own profile there.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    orvika::browser::useRussianLanguage();
    BrowserTabTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser_tab.moc"
