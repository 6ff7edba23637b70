#include "form_fixture.h"
#include "gui_test_main.h"
#include "message_box_watcher.h"
#include "process_memory.h"
#include "site_requests.h"
#include <app/program_parts.h>
#include <app/window/elided_label.h>
#include <signin/credentials.h>
#include <signin/sign_in_lock.h>
#include <signin/sign_in_status.h>
#include <signin/step_timer.h>
#include <watcher/notification_watcher.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using orvika::signin::LinkRetargeting;
using orvika::signin::SignInSequence;
using orvika::signin::SignInStatus;
using orvika::signin::StepTimer;
using orvika::testing::FormFixture;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;
using orvika::testing::Request;
using orvika::testing::Response;
using Step = SignInSequence::Step;

namespace {

const QString kPassword = u"s3cret пароль"_s;
const QByteArray kSignInForm = R"(<form action="/signin" method="post">
    <input id="login" name="login"><input id="passwd" name="passwd" type="password">
    <input type="submit" name="submit" value="Войти"></form>)";
// The same form as the user has typed into it.
const QByteArray kFilledSignInForm = R"(<form action="/signin" method="post">
    <input id="login" name="login" value="bob"><input id="passwd" name="passwd" type="password" value="pw">
    <input type="submit" name="submit" value="Войти"></form>)";
const QColor kMaroon(128, 0, 0);
const QString kInputValues = u"return Array.from(document.querySelectorAll('input'), i => i.value);"_s;

} // namespace

// The whole road from "Сайт" to the rewritten notification page, on a small job exchange
// served by the local test site.
class SignInEndToEndTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    LocalTestSite m_elsewhere; // the same host on another port: another origin
    std::unique_ptr<FormFixture> m_fixture;
    TaForm1* m_form = nullptr;

    QStringList requestedPaths() const { return orvika::testing::requestLines(m_site.requests()); }

    void openForm(const QString& homePath)
    {
        m_fixture.reset();
        m_fixture = std::make_unique<FormFixture>(m_site, homePath);
        m_form = m_fixture->form.get();
        // The new window's settings loader set them from its (empty) settings file.
        m_form->parts().credentials().cur_login = u"bob"_s;
        m_form->parts().credentials().cur_passwd = kPassword;
    }

    // The window shown with the browser tab in front and a page in the pane.
    void showWithPage(const QUrl& url)
    {
        m_form->PageControl1->setCurrentWidget(m_form->TabSheet1);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        QVERIFY(loadAndWait(*m_form->wb, url));
        m_form->activateWindow(); // after the load, which may take the activation along under Xvfb
        QVERIFY(QTest::qWaitForWindowActive(m_form));
    }

    bool paneHasFocus() const
    {
        return m_form->wb->hasFocus() || m_form->wb->isAncestorOf(QApplication::focusWidget());
    }

    void clickIntoThePage()
    {
        QWidget* page = m_form->wb->focusProxy() ? m_form->wb->focusProxy() : m_form->wb;
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
    }

    QColor statusColour() const { return m_form->lbl_status->palette().color(QPalette::WindowText); }

    void waitForRewrite()
    {
        QSignalSpy rewritten(m_form->parts().chain()->retargeting(), &LinkRetargeting::linksRetargeted);
        QVERIFY(rewritten.wait(orvika::testing::kPageTimeoutMs));
        QCOMPARE(rewritten.constFirst().constFirst().toInt(), 2);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        QVERIFY(m_elsewhere.start());
        m_site.setPage(u"/"_s, "<h1>Биржа</h1><a href=\"/login/\">Вход</a>");
        m_site.setPage(u"/redirecting/"_s, "<a href=\"/login-elsewhere\">Вход</a>");
        m_site.setHandler(u"/login-elsewhere"_s, [this](const Request&) {
            return Response::redirect(m_elsewhere.url(u"/login/"_s).toString(), 302);
        });
        m_elsewhere.setPage(u"/login/"_s, kSignInForm);
        m_elsewhere.setPage(u"/signin"_s, "<p>thanks</p>");
        m_site.setHandler(u"/subdomain-link/"_s, [this](const Request&) {
            return Response::html("<a href=\"http://sub.exchange.test:" + QByteArray::number(m_site.port())
                                  + "/login/\">Вход</a>");
        });
        m_site.setPage(u"/plain/"_s, "<h1>Биржа</h1><a href=\"/login/\">Sign in</a>");
        m_site.setPage(u"/login/"_s, R"(<form action="/signin" method="post">
            <input id="login" name="login"><input id="passwd" name="passwd" type="password">
            <input type="submit" name="submit" value="Войти"></form>)");
        m_site.setHandler(u"/signin"_s, [](const Request&) {
            Response response = Response::html("<p>Добро пожаловать</p>");
            response.headers.emplaceBack("Set-Cookie", "sid=abc; Path=/");
            return response;
        });
        m_site.setPage(u"/refusing-home/"_s, "<a href=\"/refusing/\">Вход</a>");
        m_site.setPage(u"/refusing/"_s, R"(<form action="/refuse" method="post">
            <input id="login" name="login"><input id="passwd" name="passwd" type="password">
            <input type="submit" name="submit" value="Войти"></form>)");
        m_site.setPage(u"/refuse"_s, R"(<p>Неверный пароль</p><form action="/refuse" method="post">
            <input id="login" name="login"><input id="passwd" name="passwd" type="password">
            <input type="submit" name="submit" value="Войти"></form>)");
        m_site.setPage(u"/notification/"_s, R"(<a href="/job/1" target="_blank">Заказ №1</a>
            <a href="/help">help</a><a href="/job/2" target="_blank">日本語 ✓</a>)");
    }

    void init()
    {
        m_fixture = std::make_unique<FormFixture>(m_site);
        m_form = m_fixture->form.get();
        m_form->parts().credentials().cur_login = u"bob"_s;
        m_form->parts().credentials().cur_passwd = kPassword;
        m_site.clearRequests();
        m_elsewhere.clearRequests();
    }

    void cleanup() { m_fixture.reset(); }

    void automaticSignIn_runsFromTheSiteToTheRewrittenNotificationPage()
    {
        m_form->chbx_auto->setChecked(true);
        m_form->BitBtn2->click();
        waitForRewrite();

        QCOMPARE(requestedPaths(),
                 QStringList({u"GET /"_s, u"GET /login/"_s, u"POST /signin"_s, u"GET /notification/"_s}));
        const QUrlQuery posted = m_site.requestsFor(u"/signin"_s).constFirst().form();
        QCOMPARE(posted.queryItemValue(u"login"_s, QUrl::FullyDecoded), u"bob"_s);
        QCOMPARE(posted.queryItemValue(u"passwd"_s, QUrl::FullyDecoded), u"s3cret пароль"_s);
        QCOMPARE(m_site.requestsFor(u"/notification/"_s).constFirst().cookie(u"sid"_s), u"abc"_s);

        QCOMPARE(m_fixture->read(u"return Array.from(document.links, a => a.outerHTML);"_s).toStringList(),
                 QStringList({u"<a href=\"/job/1\" target=\"_self\">Заказ №1</a>"_s, u"<a href=\"/help\">help</a>"_s,
                              u"<a href=\"/job/2\" target=\"_self\">日本語 ✓</a>"_s}));
        for (auto* timer :
             {m_form->Timer_vhod, m_form->Timer_login, m_form->Timer_login2, m_form->Timer_work1, m_form->Timer_patch})
            QVERIFY2(!timer->isArmed(), qPrintable(timer->objectName()));
    }

    // The status line says each step while the chain runs, and how the sign-in ended once
    // it has run out.
    void automaticSignIn_saysEachStepInTheStatusLine()
    {
        m_form->chbx_auto->setChecked(true);
        QSignalSpy said(m_form->parts().status(), &SignInStatus::changed);
        m_form->BitBtn2->click();
        waitForRewrite();

        QStringList texts;
        for (const QList<QVariant>& change : std::as_const(said)) {
            texts << change.at(0).toString();
            QVERIFY2(!change.at(1).toBool(), qPrintable(texts.constLast()));
        }
        QCOMPARE(texts.size(), 7);
        const QString signedIn = texts.at(4);
        QVERIFY2(QRegularExpression(u"^Вход выполнен: bob, \\d\\d:\\d\\d$"_s).match(signedIn).hasMatch(),
                 qPrintable(signedIn));
        QCOMPARE(texts,
                 QStringList({u"Вход: открываю сайт…"_s, u"Вход: нажимаю «Вход»…"_s, u"Вход: ввожу логин и пароль…"_s,
                              u"Вход: отправляю форму…"_s, signedIn, u"Открываю уведомления…"_s, signedIn}));
        QCOMPARE(m_form->lbl_status->fullText(), signedIn);
        QCOMPARE(statusColour(), m_form->grp1->palette().color(QPalette::WindowText));
        QVERIFY(statusColour() != kMaroon);
    }

    // The site shows its sign-in form again after the submit: the chain ends there, with the
    // form in front, the notification page never opened, and the status line saying why.
    void automaticSignIn_turnedDown_endsWithTheFormInFrontAndSaysWhy()
    {
        openForm(u"/refusing-home/"_s);
        m_form->chbx_auto->setChecked(true);
        m_form->BitBtn2->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_form->lbl_status->fullText(),
                                  u"Вход не удался: сайт снова показывает форму входа"_s,
                                  orvika::testing::kPageTimeoutMs);
        QCOMPARE(statusColour(), kMaroon);
        for (auto* timer :
             {m_form->Timer_vhod, m_form->Timer_login, m_form->Timer_login2, m_form->Timer_work1, m_form->Timer_patch})
            QVERIFY2(!timer->isArmed(), qPrintable(timer->objectName()));
        QCOMPARE(requestedPaths(), QStringList({u"GET /refusing-home/"_s, u"GET /refusing/"_s, u"POST /refuse"_s}));
        QCOMPARE(m_form->wb->url(), m_site.url(u"/refuse"_s));
    }

    // A page of the site that does not load is said in the status line, in maroon, and the
    // chain stops on the program's own page in the pane.
    void unreachableSite_isSaidInTheStatusLine()
    {
        LocalTestSite gone;
        QVERIFY(gone.start());
        const QString address = gone.url(u"/"_s).toString();
        gone.stop();
        m_form->e_url->setText(address);
        m_form->parts().site().setSiteAddress(address);
        m_form->chbx_auto->setChecked(true);
        QSignalSpy steps(m_form->parts().chain()->steps(), &SignInSequence::stepFinished);

        m_form->BitBtn2->click();
        QCOMPARE(orvika::testing::waitForStep(steps, Step::EntryLink), false);
        QCOMPARE(m_form->lbl_status->fullText(), u"Сайт недоступен: соединение отклонено"_s);
        QCOMPARE(statusColour(), kMaroon);
        // The program's own page comes in place of the failed one, loaded like any other.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_fixture->read(u"const e = document.getElementById('load-error'); return e && e.textContent;"_s)
                .toString(),
            u"Сайт недоступен: соединение отклонено"_s, orvika::testing::kPageTimeoutMs);
        QVERIFY(!m_form->Timer_login->isArmed());
    }

    void automaticSignIn_stopsAtAPageWithoutTheEntryLink()
    {
        m_fixture.reset();
        m_fixture = std::make_unique<FormFixture>(m_site, u"/plain/"_s);
        m_form = m_fixture->form.get();
        m_form->chbx_auto->setChecked(true);
        QSignalSpy steps(m_form->parts().chain()->steps(), &SignInSequence::stepFinished);

        m_form->BitBtn2->click();
        QVERIFY(m_form->BitBtn4->isEnabled());
        QCOMPARE(orvika::testing::waitForStep(steps, Step::EntryLink), false);
        QVERIFY(!m_form->BitBtn3->isEnabled());
        QVERIFY(!m_form->Timer_vhod->isArmed());
        QVERIFY(!m_form->Timer_login->isArmed());
        QCOMPARE(requestedPaths(), QStringList({u"GET /plain/"_s}));
    }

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
        m_site.clearRequests();
        QVERIFY(!m_form->BitBtn5->isEnabled());

        m_form->BitBtn5Click(); // pressed from code, as a timer would, though the button is disabled
        waitForRewrite();
        QCOMPARE(requestedPaths(), QStringList({u"POST /signin"_s, u"GET /notification/"_s}));
    }

    void enteringThePaneFromAButton_submitsTheForm()
    {
        m_form->PageControl1->setCurrentWidget(m_form->TabSheet1);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/login/"_s)));
        m_site.clearRequests();
        m_form->activateWindow(); // after the load, which may take the activation along under Xvfb
        QVERIFY(QTest::qWaitForWindowActive(m_form));
        QCOMPARE(m_fixture->read(u"document.getElementById('login').value = 'bob';"
                                 "document.getElementById('passwd').value = 'pw'; return true;"_s),
                 QVariant(true));

        m_form->BitBtn2->setFocus(Qt::TabFocusReason);
        QSignalSpy arming(m_form->Timer_work1, &StepTimer::armedChanged);
        QTest::keyClick(m_form->BitBtn2, Qt::Key_Tab); // "патчим ссылки"; the later buttons are disabled
        QTest::keyClick(m_form->btn_patch, Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(requestedPaths().value(0), u"POST /signin"_s, orvika::testing::kPageTimeoutMs);
        QVERIFY(orvika::testing::wasArmed(arming));
    }

    // The entry link leads to another origin: another port of the same host (by a redirect),
    // or a subdomain of the URL field's host. The credentials go nowhere: not into the
    // page, not into the script that page's renderer receives, not to its server.
    void automaticSignIn_givesNothingToAnotherOrigin_data()
    {
        QTest::addColumn<QString>("homePath");
        QTest::addColumn<QString>("urlField"); // as last loaded or saved; %1 is the site's port
        QTest::addColumn<QString>("foreignLogin");
        const QString port = QString::number(m_site.port());
        QTest::newRow("another port, by a redirect")
            << u"/redirecting/"_s << QString() << m_elsewhere.url(u"/login/"_s).toString();
        QTest::newRow("a subdomain of the URL field's host")
            << u"/"_s << u"http://exchange.test:%1/subdomain-link/"_s.arg(port)
            << u"http://sub.exchange.test:%1/login/"_s.arg(port);
    }

    void automaticSignIn_givesNothingToAnotherOrigin()
    {
        QFETCH(QString, homePath);
        QFETCH(QString, urlField);
        QFETCH(QString, foreignLogin);
        openForm(homePath);
        if (!urlField.isEmpty()) {
            m_form->e_url->setText(urlField);
            m_form->parts().site().setSiteAddress(urlField);
        }
        // The chain's click on a link to another site would hand it to the desktop's browser;
        // here the other origin's page comes into the pane, where the fill must refuse it.
        m_form->wb->setForeignSitesInProgram(true);
        m_form->chbx_auto->setChecked(true);
        QSignalSpy steps(m_form->parts().chain()->steps(), &SignInSequence::stepFinished);

        m_form->BitBtn2->click();
        QCOMPARE(orvika::testing::waitForStep(steps, Step::EntryLink), true);
        QCOMPARE(orvika::testing::waitForStep(steps, Step::Fill), false);
        QCOMPARE(m_form->wb->url(), QUrl(foreignLogin));

        // What the foreign origin's server received: the page, and nothing after it.
        const QUrl foreign(foreignLogin);
        QCOMPARE(orvika::testing::requestLines(m_site.requestsTo(foreign) + m_elsewhere.requestsTo(foreign)),
                 QStringList({u"GET /login/"_s}));
        QCOMPARE(m_fixture->read(kInputValues).toStringList(), QStringList({QString(), QString(), u"Войти"_s}));
        QVERIFY(!m_form->Timer_login2->isArmed());
        QVERIFY(!m_form->BitBtn5->isEnabled());

        // Nor does the foreign page's renderer hold the password anywhere; once the site's
        // own page has it, the same search finds it there.
        const std::optional<bool> foreignHolds = orvika::testing::processMemoryHolds(
            m_form->wb->page()->renderProcessPid(), orvika::testing::inMemoryForms(kPassword));
        if (!foreignHolds)
            QSKIP("the renderer's memory cannot be read here");
        QVERIFY(!*foreignHolds);
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/login/"_s)));
        m_form->BitBtn3Click();
        QTRY_COMPARE(steps.size(), 3);
        QCOMPARE(steps.last().at(1).toBool(), true);
        QCOMPARE(orvika::testing::processMemoryHolds(m_form->wb->page()->renderProcessPid(),
                                                     orvika::testing::inMemoryForms(kPassword)),
                 std::optional<bool>(true));
    }

    // Going Опции → Браузер hands the focus back to the pane; that is the tab switch's doing,
    // not the user's entering the pane, and submits nothing.
    void switchingTabsBackToThePane_submitsNothing()
    {
        showWithPage(m_site.url(u"/login/"_s));
        m_form->wb->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(paneHasFocus());
        QSignalSpy entered(m_form->wb, &orvika::browser::BrowserPane::entered);
        QSignalSpy steps(m_form->parts().chain()->steps(), &SignInSequence::stepFinished);

        QTabBar* tabs = m_form->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QTRY_VERIFY(m_form->TabSheet2->isAncestorOf(QApplication::focusWidget()));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QTRY_VERIFY(paneHasFocus());

        QCOMPARE(entered.size(), 0);
        QVERIFY(steps.isEmpty());
        QVERIFY(!m_form->Timer_work1->isArmed());
    }

    // A click from a button into the page submits the site's sign-in form once both its inputs
    // hold text, and nothing else: not a search form, not a form on another origin, and not an
    // empty sign-in form, which the user is about to type into.
    void clickingIntoThePane_submitsOnlyTheSitesSignInForm_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<QString>("posted");
        const QByteArray search = R"(<form action="/search" method="post"><input name="q" value="half-typed">
            <input type="submit" name="submit" value="Найти"></form>)";
        QTest::newRow("the sign-in form, filled in") << kFilledSignInForm << false << u"/signin"_s;
        QTest::newRow("the sign-in form, empty") << kSignInForm << false << QString();
        QTest::newRow("the sign-in form with the login only")
            << QByteArray(kFilledSignInForm).replace(R"(type="password" value="pw")", R"(type="password")") << false
            << QString();
        QTest::newRow("the sign-in form with the password only")
            << QByteArray(kFilledSignInForm).replace(R"(name="login" value="bob")", R"(name="login")") << false
            << QString();
        QTest::newRow("a search form, no password input") << search << false << QString();
        QTest::newRow("a search form before the sign-in form") << search + kFilledSignInForm << false << u"/signin"_s;
        QTest::newRow("a password input outside any form")
            << QByteArray("<input id=passwd value=pw>") + search << false << QString();
        QTest::newRow("the sign-in form on another port") << kFilledSignInForm << true << QString();
    }

    void clickingIntoThePane_submitsOnlyTheSitesSignInForm()
    {
        QFETCH(QByteArray, html);
        QFETCH(bool, elsewhere);
        QFETCH(QString, posted);
        LocalTestSite& server = elsewhere ? m_elsewhere : m_site;
        server.setPage(u"/entering"_s, html);
        showWithPage(server.url(u"/entering"_s));
        m_form->BitBtn2->setFocus(Qt::OtherFocusReason);
        QSignalSpy steps(m_form->parts().chain()->steps(), &SignInSequence::stepFinished);
        QSignalSpy arming(m_form->Timer_work1, &StepTimer::armedChanged);

        clickIntoThePage();
        QCOMPARE(orvika::testing::waitForStep(steps, Step::Submit), !posted.isEmpty());
        QCOMPARE(orvika::testing::wasArmed(arming), !posted.isEmpty());
        if (!posted.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(server.requestsFor(posted).size(), 1, orvika::testing::kPageTimeoutMs);
        else
            QVERIFY(server.requestsFor(u"/signin"_s).isEmpty());
        QVERIFY(server.requestsFor(u"/search"_s).isEmpty());
    }

    void openSite_opensOnlyHttpAndHttpsAddresses_data()
    {
        QTest::addColumn<QString>("text");      // %1 is the site's port
        QTest::addColumn<QString>("requested"); // empty: the error box names the text
        QTest::newRow("with its scheme") << u"http://127.0.0.1:%1/plain/"_s << u"/plain/"_s;
        QTest::newRow("without a scheme") << u"127.0.0.1:%1/plain/"_s << u"/plain/"_s;
        QTest::newRow("javascript:") << u"javascript:document.title='ran'"_s << QString();
        QTest::newRow("data:") << u"data:text/html,<title>ran</title>"_s << QString();
        QTest::newRow("file:") << u"file:///etc/hostname"_s << QString();
    }

    void openSite_opensOnlyHttpAndHttpsAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, requested);
        if (text.contains(u"%1"_s))
            text = text.arg(m_site.port());
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/"_s)));
        m_site.clearRequests();
        m_form->e_url->setText(text);
        orvika::testing::MessageBoxWatcher boxes;

        m_form->BitBtn2->click();
        if (requested.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList(u"«%1» не является веб-адресом."_s.arg(text)));
            QVERIFY(!m_form->BitBtn4->isEnabled());
            QCOMPARE(m_form->wb->url(), m_site.url(u"/"_s));
            QCOMPARE(m_fixture->read(u"return document.title;"_s).toString(), QString());
        } else {
            QTRY_COMPARE(requestedPaths(), QStringList(u"GET "_s + requested));
            QVERIFY(boxes.boxes.isEmpty());
        }
    }

    void rejectedSignIn_isAnnouncedAndHoldsBackTheSubmitOnEnteringThePane()
    {
        QStringList announced;
        orvika::app::setAnnouncementEcho(
            [&announced](const QString&, const QString& text, const std::function<void()>&) { announced << text; });
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/refusing/"_s)));
        m_form->BitBtn5Click();
        QTRY_COMPARE_WITH_TIMEOUT(announced, QStringList{orvika::signin::SignInLock::kRejectedText.toString()},
                                  orvika::testing::kPageTimeoutMs);
        QCOMPARE(m_site.requestsFor(u"/refuse"_s).size(), 1);
        QVERIFY(m_form->parts().holdsAutomaticSubmit());

        // Entering the pane submits nothing now: steps answer in order, so a submit would
        // have answered before this read does.
        QSignalSpy steps(m_form->parts().chain()->steps(), &SignInSequence::stepFinished);
        m_form->wbEnter();
        QCOMPARE(m_fixture->read(u"return document.getElementById('passwd') !== null;"_s), QVariant(true));
        QCOMPARE(steps.size(), 0);

        // The user's own click on a sign-in button lifts the hold; a timer's press does not.
        m_form->Timer_vhodTimer();
        QVERIFY(m_form->parts().holdsAutomaticSubmit());
        m_form->BitBtn2->click();
        QVERIFY(!m_form->parts().holdsAutomaticSubmit());
        orvika::app::setAnnouncementEcho({});
    }

    // The site turned the saved credentials down: the next start goes up to the submit and
    // sends them no more, saying why, until the user asks for a sign-in.
    void rejectedSignIn_isRememberedAcrossARestart()
    {
        m_fixture->settings.keepThePasswordKeyHere();
        m_fixture->settings.writeIni("[login]\r\nlogin=bob\r\npasswd=pw\r\n[work]\r\nauto=1\r\n");
        const auto start = [this] {
            m_fixture->form.reset();
            m_fixture->form = std::make_unique<TaForm1>(m_site.url(u"/refusing-home/"_s), m_fixture->profile.get(),
                                                        m_fixture->settings.locator());
            m_form = m_fixture->form.get();
        };
        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_form->lbl_status->fullText(), orvika::signin::SignInLock::kRejectedText.toString(),
                                  orvika::testing::kPageTimeoutMs);
        QCOMPARE(m_site.requestsFor(u"/refuse"_s).size(), 1);
        const QString kept = QFileInfo(m_fixture->settings.iniPath()).dir().filePath(u"orvika-rejected-sign-in"_s);
        QVERIFY(QFileInfo::exists(kept));
        QFile keptFile(kept);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        const QByteArray keptBytes = keptFile.readAll();
        QVERIFY(keptBytes.startsWith("v1:")); // protected under the user's key, as the password is

        start();
        QTRY_COMPARE_WITH_TIMEOUT(m_form->lbl_status->fullText(),
                                  u"Вход не удался при прошлом запуске: проверьте логин и пароль"_s,
                                  orvika::testing::kPageTimeoutMs);
        QCOMPARE(statusColour(), kMaroon);
        QVERIFY(!m_form->parts().chain()->isRunning());
        QCOMPARE(m_site.requestsFor(u"/refuse"_s).size(), 1);
        QVERIFY(m_form->parts().holdsAutomaticSubmit());

        // The user's own click asks for a sign-in: the hold and what kept it are gone.
        m_form->BitBtn2->click();
        QVERIFY(!m_form->parts().holdsAutomaticSubmit());
        QVERIFY(!QFileInfo::exists(kept));
    }

    void clickOnAnAnnouncement_bringsTheLinkIntoThePaneOnTheBrowserTab()
    {
        QList<std::pair<QString, std::function<void()>>> announced;
        orvika::app::setAnnouncementEcho(
            [&announced](const QString&, const QString& text, const std::function<void()>& onClick) {
                announced.append({text, onClick});
            });
        orvika::watcher::NotificationWatcher* watcher = m_form->parts().watcher();
        watcher->configure(true, std::chrono::minutes(60));
        watcher->check()->start();
        QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 2, orvika::testing::kPageTimeoutMs);
        QCOMPARE(announced.constLast().first, u"日本語 ✓"_s);
        QCOMPARE(m_form->PageControl1->currentWidget(), m_form->TabSheet2);

        QSignalSpy loaded(m_form->wb, &QWebEngineView::loadFinished);
        announced.constLast().second();
        QCOMPARE(m_form->PageControl1->currentWidget(), m_form->TabSheet1);
        QVERIFY(loaded.wait(orvika::testing::kPageTimeoutMs));
        QCOMPARE(m_form->wb->url(), m_site.url(u"/job/2"_s));
        orvika::app::setAnnouncementEcho({});
    }
};

ORVIKA_GUI_TEST_MAIN(SignInEndToEndTest)
#include "tst_sign_in_end_to_end.moc"
