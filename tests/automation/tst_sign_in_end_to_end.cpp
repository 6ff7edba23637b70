/*
 * Plays the sign-in chain against a small local site: open the home page, follow the entry link,
 * post the form, open the notification page and rewrite its links. The window's buttons, slots and
 * timers drive the steps; the tests follow them through the requests the site recorded, the
 * signals of the sign-in and retargeting objects, and scripts that read the page. Other tests cut
 * the chain short, enter it halfway, have the password rejected, or click an announcement. init()
 * builds a fresh window and sets the global login and password before each test.
 */
#include "credentials.h"
#include "form_fixture.h"
#include "gui_test_main.h"
#include "notification_watcher.h"
#include "notification_wiring.h"
#include "sign_in_lock.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using orvika::automation::LinkRetargeting;
using orvika::automation::SignInSequence;
using orvika::testing::FormFixture;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;
using orvika::testing::Request;
using orvika::testing::Response;
using Step = SignInSequence::Step;

// The whole road from "Сайт" to the rewritten notification page, on a small job exchange
// served by the local test site.
class SignInEndToEndTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    std::unique_ptr<FormFixture> m_fixture;
    // Borrowed from m_fixture, so it has to be set again whenever the fixture is replaced and is
    // not to be used after cleanup().
    TaForm1* m_form = nullptr;

    // Gives entries such as "GET /login/" in the order of arrival. The icon is left out because
    // the engine asks for it by itself, at a moment of its own, which would upset exact
    // comparisons.
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const Request& request : m_site.requests()) {
            if (request.path != u"/favicon.ico"_s)
                paths << QString::fromLatin1(request.method) + u' ' + request.path;
        }
        return paths;
    }

    // To be called right after the action that starts the chain: the spy is created here, and
    // nothing may run the event loop in between. A failed check leaves only this helper; the
    // caller goes on, with the test marked as failed.
    void waitForRewrite()
    {
        QSignalSpy rewritten(m_form->linkRetargeting(), &LinkRetargeting::linksRetargeted);
        QVERIFY(rewritten.wait(orvika::testing::kPageTimeoutMs));
        // The signal carries the number of links changed: two of the three on the notification
        // page have target="_blank".
        QCOMPARE(rewritten.constFirst().constFirst().toInt(), 2);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        m_site.setPage(u"/"_s, "<h1>Биржа</h1><a href=\"/login/\">Вход</a>");
        // Same link, other words: the entry step looks for "Вход", so on this page it finds
        // nothing to click although /login/ is there.
        m_site.setPage(u"/plain/"_s, "<h1>Биржа</h1><a href=\"/login/\">Sign in</a>");
        m_site.setPage(u"/login/"_s, R"(<form action="/signin" method="post">
            <input id="login" name="login"><input id="passwd" name="passwd" type="password">
            <input type="submit" name="submit" value="Войти"></form>)");
        // A handler rather than a fixed page, because the answer needs a header: the cookie by
        // which a later request shows that it belongs to the same session.
        m_site.setHandler(u"/signin"_s, [](const Request&) {
            Response response = Response::html("<p>Добро пожаловать</p>");
            response.headers.emplaceBack("Set-Cookie", "sid=abc; Path=/");
            return response;
        });
        m_site.setPage(u"/refusing/"_s, R"(<form action="/refuse" method="post">
            <input id="login" name="login"><input id="passwd" name="passwd" type="password">
            <input type="submit" name="submit" value="Войти"></form>)");
        // A rejected password answers with the form once more, under a message. The form matters:
        // it leaves something that a second automatic submit could send.
        m_site.setPage(u"/refuse"_s, R"(<p>Неверный пароль</p><form action="/refuse" method="post">
            <input id="login" name="login"><input id="passwd" name="passwd" type="password">
            <input type="submit" name="submit" value="Войти"></form>)");
        // The middle link has no target and must come through unchanged. The last one's Japanese
        // text and tick sign show whether rewriting keeps characters outside the Cyrillic and
        // Latin ranges.
        m_site.setPage(u"/notification/"_s, R"(<a href="/job/1" target="_blank">Заказ №1</a>
            <a href="/help">help</a><a href="/job/2" target="_blank">日本語 ✓</a>)");
    }

    void init()
    {
        m_fixture = std::make_unique<FormFixture>(m_site);
        m_form = m_fixture->form.get();
        // The credentials are globals and outlive the window, so they are set anew for each test.
        // The space and the Cyrillic letters in the password put the form encoding to the test.
        cur_login = u"bob"_s;
        cur_passwd = u"s3cret пароль"_s;
        m_site.clearRequests();
    }

    void cleanup() { m_fixture.reset(); }

    void automaticSignIn_runsFromTheSiteToTheRewrittenNotificationPage()
    {
        m_form->chbx_auto->setChecked(true);
        m_form->BitBtn2->click();
        waitForRewrite();

        // The whole list is compared, so a repeated step, a second submit for instance, fails as
        // surely as a missing one.
        QCOMPARE(requestedPaths(), QStringList({u"GET /"_s, u"GET /login/"_s, u"POST /signin"_s,
                                                u"GET /notification/"_s}));
        const QUrlQuery posted = m_site.requestsFor(u"/signin"_s).constFirst().form();
        QCOMPARE(posted.queryItemValue(u"login"_s, QUrl::FullyDecoded), u"bob"_s);
        QCOMPARE(posted.queryItemValue(u"passwd"_s, QUrl::FullyDecoded), u"s3cret пароль"_s);
        // The cookie was set by the answer to the POST, so its presence here proves that the page
        // was asked for after that answer and within the same profile.
        QCOMPARE(m_site.requestsFor(u"/notification/"_s).constFirst().cookie(u"sid"_s), u"abc"_s);

        // outerHTML shows all of each link: both targets turned from _blank to _self, and "help"
        // did not gain one.
        QCOMPARE(m_fixture->read(u"return Array.from(document.links, a => a.outerHTML);"_s).toStringList(),
                 QStringList({u"<a href=\"/job/1\" target=\"_self\">Заказ №1</a>"_s, u"<a href=\"/help\">help</a>"_s,
                              u"<a href=\"/job/2\" target=\"_self\">日本語 ✓</a>"_s}));
        // A timer still armed after the rewrite would press its button again later and start part
        // of the chain a second time.
        for (auto* timer : {m_form->Timer_vhod, m_form->Timer_login, m_form->Timer_login2, m_form->Timer_work1,
                            m_form->Timer_patch})
            QVERIFY2(!timer->isArmed(), qPrintable(timer->objectName()));
    }

    void automaticSignIn_stopsAtAPageWithoutTheEntryLink()
    {
        // The old window goes before the new one is built. Assigning directly would build the
        // second while the first still exists.
        m_fixture.reset();
        m_fixture = std::make_unique<FormFixture>(m_site, u"/plain/"_s);
        m_form = m_fixture->form.get();
        m_form->chbx_auto->setChecked(true);
        QSignalSpy steps(m_form->signIn(), &SignInSequence::stepFinished);

        m_form->BitBtn2->click();
        QVERIFY(m_form->BitBtn4->isEnabled());
        // The entry step reports failure because no link reads "Вход". The checks after it show
        // that a failed step neither enables the next button nor arms the next timer.
        QCOMPARE(FormFixture::waitForStep(steps, Step::EntryLink), false);
        QVERIFY(!m_form->BitBtn3->isEnabled());
        QVERIFY(!m_form->Timer_vhod->isArmed());
        QVERIFY(!m_form->Timer_login->isArmed());
        QCOMPARE(requestedPaths(), QStringList({u"GET /plain/"_s}));
    }

    // The counterpart of the full run: the same button without the tick loads the home page and
    // enables BitBtn4, but leaves going further to the user.
    void openSite_withoutAutomaticSignIn_armsNothing()
    {
        m_form->BitBtn2->click();
        QVERIFY(m_form->BitBtn4->isEnabled());
        QVERIFY(!m_form->Timer_vhod->isArmed());
        QTRY_COMPARE(requestedPaths(), QStringList({u"GET /"_s}));
    }

    void submitByHand_withoutAutomaticSignIn_stillLeadsToTheNotificationPage()
    {
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/login/"_s)));
        // Forgets the GET of the login page made by hand, so that the list below starts with the
        // submit.
        m_site.clearRequests();
        QVERIFY(!m_form->BitBtn5->isEnabled());

        m_form->BitBtn5Click(); // pressed from code, as a timer would, though the button is disabled
        waitForRewrite();
        // Submitting leads on to the notification page even though automatic sign-in is off: the
        // tick decides about the start of the chain, not about this last stretch.
        QCOMPARE(requestedPaths(), QStringList({u"POST /signin"_s, u"GET /notification/"_s}));
    }

    // Keyboard focus arriving in the pane from a button counts as entering it and submits the form
    // shown. It takes real focus changes, hence the visible, active window and the browser tab in
    // front.
    void enteringThePaneFromAButton_submitsTheForm()
    {
        m_form->PageControl1->setCurrentWidget(m_form->TabSheet1);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/login/"_s)));
        m_site.clearRequests();
        m_form->activateWindow(); // after the load, which may take the activation along under Xvfb
        QVERIFY(QTest::qWaitForWindowActive(m_form));

        m_form->BitBtn2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m_form->BitBtn2, Qt::Key_Tab); // "патчим ссылки"; the later buttons are disabled
        QTest::keyClick(m_form->btn_patch, Qt::Key_Tab);
        // value(0) gives an empty string while nothing has been requested, so polling can begin at
        // once. Only the first entry is compared, since the notification page may follow.
        QTRY_COMPARE(requestedPaths().value(0), u"POST /signin"_s);
        QVERIFY(m_form->Timer_work1->isArmed());
    }

    // After a rejection, entering the pane must not send the same password again by itself. The
    // test goes through the rejection, the hold, what leaves the hold in place and what lifts it.
    void rejectedSignIn_isAnnouncedAndHoldsBackTheSubmitOnEnteringThePane()
    {
        QStringList announced;
        orvika::app::setAnnouncementEcho(
            [&announced](const QString&, const QString& text, const std::function<void()>&) { announced << text; });
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/refusing/"_s)));
        m_form->BitBtn5Click();
        QTRY_COMPARE_WITH_TIMEOUT(announced, QStringList{orvika::automation::SignInLock::kRejectedText.toString()},
                                  orvika::testing::kPageTimeoutMs);
        // One POST means that the rejected password was not tried a second time while the test
        // waited for the announcement.
        QCOMPARE(m_site.requestsFor(u"/refuse"_s).size(), 1);
        QVERIFY(m_form->notificationWiring()->holdsAutomaticSubmit());

        // Entering the pane submits nothing now: steps answer in order, so a submit would
        // have answered before this read does.
        QSignalSpy steps(m_form->signIn(), &SignInSequence::stepFinished);
        m_form->wbEnter();
        // Besides taking its turn behind a possible submit, the read confirms that the password
        // field is still there, so nothing having been sent is not for want of a form.
        QCOMPARE(m_fixture->read(u"return document.getElementById('passwd') !== null;"_s), QVariant(true));
        QCOMPARE(steps.size(), 0);

        // The user's own click on a sign-in button lifts the hold; a timer's press does not.
        m_form->Timer_vhodTimer();
        QVERIFY(m_form->notificationWiring()->holdsAutomaticSubmit());
        // The same opening of the site as the timer's, but by click(): the hold tells who pressed,
        // not what was pressed.
        m_form->BitBtn2->click();
        QVERIFY(!m_form->notificationWiring()->holdsAutomaticSubmit());
        orvika::app::setAnnouncementEcho({});
    }

    // The echo hands over the function that a click on the desktop's notification would run, so
    // the test can "click" without any notification service.
    void clickOnAnAnnouncement_bringsTheLinkIntoThePaneOnTheBrowserTab()
    {
        QList<std::pair<QString, std::function<void()>>> announced;
        orvika::app::setAnnouncementEcho(
            [&announced](const QString&, const QString& text, const std::function<void()>& onClick) {
                announced.append({text, onClick});
            });
        orvika::automation::NotificationWatcher* watcher = m_form->notificationWiring()->watcher();
        // The hour between checks is far longer than the test, so the one started by hand on the
        // next line is the only one that announces anything.
        watcher->configure(true, std::chrono::minutes(60));
        watcher->check()->start();
        // Three links are on the page and two are announced: "help", the one without
        // target="_blank", is not.
        QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 2, orvika::testing::kPageTimeoutMs);
        QCOMPARE(announced.constLast().first, u"日本語 ✓"_s);
        QCOMPARE(m_form->PageControl1->currentWidget(), m_form->TabSheet2);

        QSignalSpy loaded(m_form->wb, &QWebEngineView::loadFinished);
        // Runs the stored click. The tab has to change at once, while the load is waited for with
        // the spy set up before.
        announced.constLast().second();
        QCOMPARE(m_form->PageControl1->currentWidget(), m_form->TabSheet1);
        QVERIFY(loaded.wait(orvika::testing::kPageTimeoutMs));
        // The site has no page set for /job/2, so the address is what counts here and not the
        // content.
        QCOMPARE(m_form->wb->url(), m_site.url(u"/job/2"_s));
        orvika::app::setAnnouncementEcho({});
    }
};

ORVIKA_GUI_TEST_MAIN(SignInEndToEndTest)
#include "tst_sign_in_end_to_end.moc"
