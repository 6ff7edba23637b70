/*
 * Checks where links with target="_blank" open: those of the site's notification page in the
 * browser pane, those of other pages in separate windows. One data-driven test brings the
 * notification page into the pane in seven ways through reach(), then clicks a link that was there
 * from the start and one that a script adds later. The other test loads pages that resemble the
 * notification page in content or address and expects a popup. Two local sites run throughout,
 * while the form is new for each data row.
 */
#include "form_fixture.h"
#include "gui_test_main.h"
#include <app/program_parts.h>
#include <browser/popup_window.h>
#include <signin/link_retargeting.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWebEngineHistory>

using namespace Qt::StringLiterals;
using orvika::signin::LinkRetargeting;
using orvika::testing::FormFixture;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;
using orvika::testing::Request;
using orvika::testing::Response;

namespace {

// The notification page of the sample exchange: links that ask for a new window, and a script
// that adds one more when the page hears "later".
const QByteArray kNotificationPage = R"(<div id="list">
    <a href="/jobs/1" target="_blank">Заказ №1</a><a href="/jobs/2" target="_blank">Заказ №2</a></div>
    <script>
    document.addEventListener('later', () => {
        const link = document.createElement('a');
        link.href = '/jobs/3';
        link.target = '_blank';
        link.textContent = 'Заказ №3';
        document.getElementById('list').append(link);
    });
    </script>)";

// How the notification page came into the pane.
enum class Way { Chain, SiteLink, Back, Forward, Reload, UrlField, Navigate };

} // namespace

// Lets a Way travel through QVariant, as addColumn and QFETCH need. The macro has to stand at
// global scope, so it follows the unnamed namespace.
Q_DECLARE_METATYPE(Way)

// Links of the site's notification page open in the pane however the page was reached;
// links of every other page keep opening separate windows.
class NotificationLinksInPaneTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    LocalTestSite m_elsewhere; // the same host on another port: another origin
    std::unique_ptr<FormFixture> m_fixture;
    // Borrowed from m_fixture: init() sets it anew, and it must not be used after cleanup() has
    // destroyed the form.
    TaForm1* m_form = nullptr;

    QUrl notificationPage() const { return m_site.url(u"/notification/"_s); }

    // Clicks the page's link to this path, as a user's click would.
    void clickLink(const QString& path)
    {
        // getAttribute gives the href as written, not resolved to a full address, so "/jobs/1"
        // finds the link on either site.
        const orvika::browser::StepOutcome clicked = orvika::testing::runStepAndWait(
            *m_form->wb,
            u"const link = Array.from(dom.elements('a')).find(a => a.getAttribute('href') === args.path);"
            u"dom.click(link); return true;"_s,
            {{u"path"_s, path}});
        QVERIFY2(clicked.ok, qPrintable(clicked.error));
    }

    // Some cases only set the navigation going; the wait after the switch serves them all. A
    // failed check returns from this helper alone, so the caller has to ask currentTestFailed().
    void reach(Way way)
    {
        switch (way) {
        case Way::Chain: {
            // Connected before the click that starts the chain, so the signal cannot be missed.
            // Waiting for the rewrite, not just the page, ensures that the link added later comes
            // after it.
            QSignalSpy rewritten(m_form->parts().chain()->retargeting(), &LinkRetargeting::linksRetargeted);
            m_form->chbx_auto->setChecked(true);
            m_form->BitBtn2->click();
            QVERIFY(rewritten.wait(orvika::testing::kPageTimeoutMs));
            // Two links are in the page's markup; the third exists only after the "later" event.
            QCOMPARE(rewritten.constFirst().constFirst().toInt(), 2);
            break;
        }
        case Way::SiteLink:
            QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/"_s)));
            // This link has no target of its own, so the click moves the pane itself.
            clickLink(u"/notification/"_s);
            break;
        case Way::Back:
            QVERIFY(loadAndWait(*m_form->wb, notificationPage()));
            QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/other/"_s)));
            QVERIFY(orvika::testing::pageActionAndWait(*m_form->wb, QWebEnginePage::Back, notificationPage()));
            break;
        case Way::Forward:
            QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/other/"_s)));
            QVERIFY(loadAndWait(*m_form->wb, notificationPage()));
            // Forward needs an entry ahead in the history, so the pane first goes back from the
            // notification page to /other/.
            QVERIFY(orvika::testing::pageActionAndWait(*m_form->wb, QWebEnginePage::Back, m_site.url(u"/other/"_s)));
            QVERIFY(orvika::testing::pageActionAndWait(*m_form->wb, QWebEnginePage::Forward, notificationPage()));
            break;
        case Way::Reload:
            QVERIFY(loadAndWait(*m_form->wb, notificationPage()));
            QVERIFY(orvika::testing::pageActionAndWait(*m_form->wb, QWebEnginePage::Reload, notificationPage()));
            break;
        case Way::UrlField:
            // The same button as in the Chain case, but chbx_auto is not ticked here.
            m_form->e_url->setText(notificationPage().toString());
            m_form->BitBtn2->click();
            break;
        case Way::Navigate:
            m_form->wb->navigate(notificationPage());
            break;
        }
        QVERIFY(orvika::testing::waitForPageAt(*m_form->wb, notificationPage()));
    }

    // Clicks the link and sees its page come into the pane, with no separate window.
    void clickOpensInThePane(const QString& path)
    {
        // Counted relative to earlier requests. Exactly one more means that the page was fetched
        // for the pane and not a second time for another window.
        const int before = int(m_site.requestsFor(path).size());
        clickLink(path);
        QVERIFY(orvika::testing::waitForPageAt(*m_form->wb, m_site.url(path)));
        QCOMPARE(m_site.requestsFor(path).size(), before + 1);
        QVERIFY(m_form->wb->popupWindows().isEmpty());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        QVERIFY(m_elsewhere.start());
        m_site.setPage(u"/"_s, "<h1>Биржа</h1><a href=\"/login/\">Вход</a> <a href=\"/notification/\">Уведомления</a>");
        // The form that the sign-in chain fills in and posts to /signin, whose answer sets a
        // session cookie.
        m_site.setPage(u"/login/"_s, R"(<form action="/signin" method="post">
            <input id="login" name="login"><input id="passwd" name="passwd" type="password">
            <input type="submit" name="submit" value="Войти"></form>)");
        m_site.setHandler(u"/signin"_s, [](const Request&) {
            Response response = Response::html("<p>Добро пожаловать</p>");
            response.headers.emplaceBack("Set-Cookie", "sid=abc; Path=/");
            return response;
        });
        // The same markup is served here, at /notification/archive and on the other origin, so
        // only the address can make the links behave differently.
        m_site.setPage(u"/notification/"_s, kNotificationPage);
        m_site.setPage(u"/notification/archive"_s, kNotificationPage);
        m_site.setPage(u"/other/"_s, "<a href=\"/jobs/1\" target=\"_blank\">Заказ №1</a>");
        m_elsewhere.setPage(u"/notification/"_s, kNotificationPage);
        // Both sites have the job pages, because a relative link leads to the origin of the page
        // it stands on.
        for (const QString& job : {u"1"_s, u"2"_s, u"3"_s}) {
            m_site.setPage(u"/jobs/"_s + job, "<p>Заказ " + job.toUtf8() + "</p>");
            m_elsewhere.setPage(u"/jobs/"_s + job, "<p>Заказ " + job.toUtf8() + "</p>");
        }
    }

    void init()
    {
        m_fixture = std::make_unique<FormFixture>(m_site);
        m_form = m_fixture->form.get();
        // Set directly, without an options file; the Chain case signs in with them.
        m_form->parts().credentials().cur_login = u"bob"_s;
        m_form->parts().credentials().cur_passwd = u"secret"_s;
        // Drops what the form's start and earlier rows requested.
        m_site.clearRequests();
        m_elsewhere.clearRequests();
    }

    void cleanup() { m_fixture.reset(); }

    void notificationLinks_openInThePaneHoweverThePageWasReached_data()
    {
        QTest::addColumn<Way>("way");
        QTest::newRow("the sign-in chain") << Way::Chain;
        QTest::newRow("the site's own link") << Way::SiteLink;
        QTest::newRow("Back") << Way::Back;
        QTest::newRow("Forward") << Way::Forward;
        QTest::newRow("reload") << Way::Reload;
        QTest::newRow("the URL field") << Way::UrlField;
        QTest::newRow("the program's navigate") << Way::Navigate;
    }

    void notificationLinks_openInThePaneHoweverThePageWasReached()
    {
        QFETCH(Way, way);
        reach(way);
        // A QVERIFY that fails inside reach() ends only reach(); without this test the click would
        // go to whatever page is in the pane.
        if (QTest::currentTestFailed())
            return;
        clickOpensInThePane(u"/jobs/2"_s);
        if (QTest::currentTestFailed())
            return;

        // Back on the notification page, the page's own script adds a link later, after the
        // chain's rewrite if there was one. A script's click carries no user activation, so
        // the engine's Back would pass over the page that it left: the test goes to that
        // page's own entry.
        QWebEngineHistory* history = m_form->wb->history();
        history->goToItem(history->backItem());
        QVERIFY(orvika::testing::waitForPageAt(*m_form->wb, notificationPage()));
        // The listener belongs to the notification page, so the event is sent only after that page
        // is back in the pane.
        QVERIFY(orvika::testing::runStepAndWait(*m_form->wb, u"document.dispatchEvent(new Event('later'));"_s).ok);
        // The new link still asks for a new window. If it opens in the pane all the same, that is
        // not because its target was rewritten.
        QCOMPARE(m_fixture->read(u"return document.querySelector('a[href=\"/jobs/3\"]').target;"_s),
                 QVariant(u"_blank"_s));
        clickOpensInThePane(u"/jobs/3"_s);
    }

    // Each row rules out a looser rule: the second fails if the path is matched by its beginning,
    // the third if the origin is ignored. The addresses exist by now, since initTestCase() runs
    // before the data functions.
    void linksOfOtherPages_stillOpenSeparateWindows_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<QUrl>("opened");
        QTest::newRow("another page of the site") << m_site.url(u"/other/"_s) << m_site.url(u"/jobs/1"_s);
        QTest::newRow("a page below the notification page")
            << m_site.url(u"/notification/archive"_s) << m_site.url(u"/jobs/1"_s);
        QTest::newRow("the notification path of another origin")
            << m_elsewhere.url(u"/notification/"_s) << m_elsewhere.url(u"/jobs/1"_s);
    }

    void linksOfOtherPages_stillOpenSeparateWindows()
    {
        QFETCH(QUrl, page);
        QFETCH(QUrl, opened);
        QVERIFY(loadAndWait(*m_form->wb, page));

        clickLink(u"/jobs/1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_form->wb->popupWindows().size(), 1, orvika::testing::kPageTimeoutMs);
        orvika::browser::PopupWindow* window = m_form->wb->popupWindows().constFirst();
        // The window can be listed before its page has arrived, so its address gets a wait of its
        // own.
        QTRY_COMPARE_WITH_TIMEOUT(window->page()->url(), opened, orvika::testing::kPageTimeoutMs);
        // The pane must have stayed where it was: the link opened in the window instead of the
        // pane, not in both.
        QCOMPARE(m_form->wb->url(), page);
    }
};

ORVIKA_GUI_TEST_MAIN(NotificationLinksInPaneTest)
#include "tst_notification_links_in_pane.moc"
