/*
 * Checks against a local site that a form's post is repeated only after a yes. The tests sign in
 * by the program's own chain or by a scripted click in the page, then go Back or reload, and count
 * the posts the site has recorded. The question is either replaced by a lambda with a fixed answer
 * or left as the window's real box. Page loads and questions come asynchronously, so expected
 * events are waited for, and the absence of a post is checked only after a later step has been
 * answered by the page.
 */
#include "form_fixture.h"
#include "gui_test_main.h"
#include "message_box_watcher.h"
#include "site_requests.h"
#include <app/program_parts.h>
#include <app/window/form_resend_question.h>
#include <browser/popup_window.h>
#include <signin/link_retargeting.h>

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineHistory>

using namespace Qt::StringLiterals;
using orvika::signin::LinkRetargeting;
using orvika::testing::FormFixture;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;
using orvika::testing::Request;
using orvika::testing::Response;

// No form goes to the site a second time unless the user says so: not by Back after the
// chain's sign-in, not by reloading a page that a post produced.
class FormResubmissionTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    // Owns the form that m_form points into, so m_form has to be taken again whenever the fixture
    // is rebuilt.
    std::unique_ptr<FormFixture> m_fixture;
    TaForm1* m_form = nullptr;

    // Counts the posts to this path since the requests were last cleared; a GET of the same path
    // adds nothing.
    qsizetype postsTo(const QString& path) const
    {
        qsizetype posts = 0;
        for (const Request& request : m_site.requestsFor(path))
            posts += request.method == "POST" ? 1 : 0;
        return posts;
    }

    QStringList requestedPaths() const { return orvika::testing::requestLines(m_site.requests()); }

    // Signs in by hand, as a user would in the page: no step of the program runs, so no
    // chain follows.
    void signInByHand(const QString& formPath)
    {
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(formPath)));
        // Created after the form's page has loaded and before the click, so the wait below does
        // not end on the load of the form itself.
        QSignalSpy finished(m_form->wb, &QWebEngineView::loadFinished);
        QVERIFY(orvika::testing::runStepAndWait(*m_form->wb, uR"(
            document.getElementById('login').value = 'bob';
            document.getElementById('passwd').value = 'secret';
            dom.click(document.querySelector('input[name="submit"]'));)"_s)
                    .ok);
        QVERIFY(finished.wait(orvika::testing::kPageTimeoutMs));
    }

    // Where the pane is once the page has answered a step: steps answer in order, after
    // whatever the pane started before them, so a load that a reload would have begun has
    // begun by then.
    QUrl shownAddress() const
    {
        m_fixture->read(u"return true;"_s);
        return m_form->wb->url();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        // The %1 stands for the address the form posts to. QByteArray::replace changes the array
        // it is called on, so each page fills in a copy.
        const QByteArray form = R"(<form action="%1" method="post">
            <input id="login" name="login"><input id="passwd" name="passwd" type="password">
            <input type="submit" name="submit" value="Войти"></form>)";
        m_site.setPage(u"/"_s, "<h1>Биржа</h1><a href=\"/login/\">Вход</a>");
        m_site.setPage(u"/login/"_s, QByteArray(form).replace("%1", "/signin"));
        // The handler does not look at the request, so any login and password get the welcome page
        // and the cookie.
        m_site.setHandler(u"/signin"_s, [](const Request&) {
            Response response = Response::html("<p>Добро пожаловать</p>");
            response.headers.emplaceBack("Set-Cookie", "sid=abc; Path=/");
            return response;
        });
        // A site that answers the post with a redirect to a page of its own.
        m_site.setPage(u"/redirecting/"_s, "<a href=\"/redirecting/login/\">Вход</a>");
        m_site.setPage(u"/redirecting/login/"_s, QByteArray(form).replace("%1", "/redirecting/signin"));
        m_site.setHandler(u"/redirecting/signin"_s,
                          [](const Request&) { return Response::redirect(u"/redirecting/account/"_s); });
        m_site.setPage(u"/redirecting/account/"_s, "<p>Кабинет</p>");
        // Gives both homes a page for the chain to end on: /notification/ and
        // /redirecting/notification/.
        for (const QString& home : {u"/"_s, u"/redirecting/"_s})
            m_site.setPage(home + u"notification/"_s, "<a href=\"/jobs/1\" target=\"_blank\">Заказ №1</a>");
        m_site.setPage(u"/plain/"_s, R"(<p>Заказы</p>
            <form action="/search" method="get"><input name="q" value="перевод"><input type="submit"></form>)");
        m_site.setPage(u"/search"_s, "<p>Найдено: 1</p>");
        m_site.setPage(u"/opener/"_s, "<a href=\"/login/\" target=\"_blank\">Вход</a>");
    }

    void init()
    {
        m_fixture = std::make_unique<FormFixture>(m_site);
        m_form = m_fixture->form.get();
        m_form->parts().credentials().cur_login = u"bob"_s;
        m_form->parts().credentials().cur_passwd = u"secret"_s;
        // Whatever building the form requested is dropped here, so a test's counts start at zero.
        m_site.clearRequests();
    }

    void cleanup() { m_fixture.reset(); }

    void afterTheChainsSignIn_backLeadsNowhere_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("posted");
        // The two rows differ in what the post leaves in the history: a page that is itself the
        // answer to a post, or an ordinary page reached by a redirect.
        QTest::newRow("the post's own page") << u"/"_s << u"/signin"_s;
        QTest::newRow("a redirect after the post") << u"/redirecting/"_s << u"/redirecting/signin"_s;
    }

    void afterTheChainsSignIn_backLeadsNowhere()
    {
        QFETCH(QString, home);
        QFETCH(QString, posted);
        // The fixture from init() uses the default home. It is destroyed before the new one is
        // built, because assigning straight over it would have both forms alive at once.
        m_fixture.reset();
        m_fixture = std::make_unique<FormFixture>(m_site, home);
        m_form = m_fixture->form.get();
        m_form->parts().credentials().cur_login = u"bob"_s;
        m_form->parts().credentials().cur_passwd = u"secret"_s;
        // The spy has to exist before the click that starts the chain. The signal comes when the
        // links of the notification page have been rewritten, which the test takes as the end of
        // the chain.
        QSignalSpy rewritten(m_form->parts().chain()->retargeting(), &LinkRetargeting::linksRetargeted);
        m_form->chbx_auto->setChecked(true);

        m_form->BitBtn2->click();
        QVERIFY(rewritten.wait(orvika::testing::kPageTimeoutMs));
        const QUrl notificationPage = m_site.url(home + u"notification/"_s);
        QCOMPARE(m_form->wb->url(), notificationPage);
        // The notification page is the single entry, so neither the login page nor the answer to
        // the post is left for Back to return to.
        QCOMPARE(m_form->wb->history()->count(), 1);
        QVERIFY(!m_form->wb->history()->canGoBack());

        // From here on a recorded request can only come from Back, which is why the list below
        // must be empty.
        m_site.clearRequests();
        m_form->wb->triggerPageAction(QWebEnginePage::Back);
        QCOMPARE(shownAddress(), notificationPage);
        QVERIFY(m_form->wb->isDocumentComplete());
        QCOMPARE(requestedPaths(), QStringList());
        QCOMPARE(postsTo(posted), 0);
    }

    void reloadOfAPagePostProduced_asksFirst_data()
    {
        QTest::addColumn<bool>("byBack"); // the page reached by Back: the resubmission error page
        QTest::addColumn<bool>("send");
        // The rows cross the two ways of reaching the page with the two answers, since a yes must
        // send and a no must not in either case.
        QTest::newRow("right after the post, Отмена") << false << false;
        QTest::newRow("right after the post, Отправить") << false << true;
        QTest::newRow("by Back, Отмена") << true << false;
        QTest::newRow("by Back, Отправить") << true << true;
    }

    void reloadOfAPagePostProduced_asksFirst()
    {
        QFETCH(bool, byBack);
        QFETCH(bool, send);
        QList<QWidget*> asked;
        // Stands in for the window's box: it notes which window was asked for and gives the row's
        // answer at once, so no modal box blocks the test.
        m_form->wb->setResendQuestion([&asked, send](QWidget* window) {
            asked << window;
            return send;
        });
        signInByHand(u"/login/"_s);
        QVERIFY(orvika::testing::waitForPageAt(*m_form->wb, m_site.url(u"/signin"_s)));
        QCOMPARE(postsTo(u"/signin"_s), 1);
        if (byBack) {
            QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/plain/"_s)));
            QVERIFY(orvika::testing::pageActionAndWait(*m_form->wb, QWebEnginePage::Back, m_site.url(u"/signin"_s)));
            // Going Back to the page must not repeat the post by itself; the count stays at 1
            // until the reload is agreed to.
            QCOMPARE(postsTo(u"/signin"_s), 1);
        }

        m_form->wb->triggerPageAction(QWebEnginePage::Reload);
        // triggerPageAction returns before the question is put, so the test polls for it.
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, orvika::testing::kPageTimeoutMs);
        QCOMPARE(asked.constFirst(), static_cast<QWidget*>(m_form));
        if (send) {
            // One post from signing in and one from the agreed reload make 2. The last one must
            // still carry login=bob, which shows that the form's data was sent again and not just
            // the address.
            QTRY_COMPARE_WITH_TIMEOUT(postsTo(u"/signin"_s), 2, orvika::testing::kPageTimeoutMs);
            const QUrlQuery resent = m_site.requestsFor(u"/signin"_s).constLast().form();
            QCOMPARE(resent.queryItemValue(u"login"_s), u"bob"_s);
            QVERIFY(orvika::testing::waitForPageAt(*m_form->wb, m_site.url(u"/signin"_s)));
            QCOMPARE(m_fixture->read(u"return document.body.innerText;"_s).toString(), u"Добро пожаловать"_s);
        } else {
            QCOMPARE(shownAddress(), m_site.url(u"/signin"_s));
            QCOMPARE(postsTo(u"/signin"_s), 1);
        }
        // Checked once more at the end, because a resend that asked again while loading would
        // raise the count to 2.
        QCOMPARE(asked.size(), 1);
    }

    void reloadOfAPlainPage_asksNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("byGetForm");
        QTest::newRow("a page opened by the program") << u"/plain/"_s << false;
        QTest::newRow("a page a search form produced") << u"/search"_s << true;
        QTest::newRow("the page a post redirected to") << u"/redirecting/account/"_s << false;
    }

    void reloadOfAPlainPage_asksNothing()
    {
        QFETCH(QString, path);
        QFETCH(bool, byGetForm);
        int asked = 0;
        // Counts the call and then answers yes, so a question asked by mistake does not hold the
        // reload back and shows up in the count at the end.
        m_form->wb->setResendQuestion([&asked](QWidget*) { return ++asked, true; });
        QUrl shown = m_site.url(path);
        if (path.startsWith(u"/redirecting/"_s)) {
            // This page can't simply be opened by its address: the case is about a page that
            // follows a post, so the sign-in has to lead to it.
            signInByHand(u"/redirecting/login/"_s);
        } else if (byGetForm) {
            QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/plain/"_s)));
            QVERIFY(orvika::testing::runStepAndWait(*m_form->wb, u"document.forms[0].submit();"_s).ok);
            // The query is the form's preset word перевод in percent-encoded UTF-8, two bytes for
            // each letter: п is %D0%BF. The submit button has no name and adds nothing to the
            // address.
            shown = QUrl(m_site.url(path).toString() + u"?q=%D0%BF%D0%B5%D1%80%D0%B5%D0%B2%D0%BE%D0%B4"_s);
        } else {
            QVERIFY(loadAndWait(*m_form->wb, shown));
        }
        QVERIFY(orvika::testing::waitForPageAt(*m_form->wb, shown));
        // Taken after the page is shown, so the reload must add exactly one request, whatever it
        // took to get here.
        const qsizetype before = m_site.requestsFor(path).size();

        QVERIFY(orvika::testing::pageActionAndWait(*m_form->wb, QWebEnginePage::Reload, shown));
        QCOMPARE(m_site.requestsFor(path).size(), before + 1);
        QCOMPARE(m_site.requestsFor(path).constLast().method, QByteArray("GET"));
        QCOMPARE(asked, 0);
    }

    // The window asks with its own box; nobody answering it but Esc sends nothing.
    void reloadOfAPagePostProduced_asksInTheWindowsBox()
    {
        // Signing in comes before the watcher is created, so the watcher's list holds just what
        // the reload brings up.
        signInByHand(u"/login/"_s);
        QVERIFY(orvika::testing::waitForPageAt(*m_form->wb, m_site.url(u"/signin"_s)));
        orvika::testing::MessageBoxWatcher boxes; // answers as closing the box does

        m_form->wb->triggerPageAction(QWebEnginePage::Reload);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), QStringList(u"Отправить данные формы повторно?"_s),
                                  orvika::testing::kPageTimeoutMs);
        QCOMPARE(boxes.boxes.constFirst().caption, u"Окно orvika"_s);
        QCOMPARE(shownAddress(), m_site.url(u"/signin"_s));
        QCOMPARE(postsTo(u"/signin"_s), 1);
    }

    // A separate window that a page opened asks the same question.
    void reloadInASeparateWindow_asksToo()
    {
        int asked = 0;
        // Set on the pane's view alone, before the separate window exists; a count of 1 later
        // shows that the window's page uses the pane's question.
        m_form->wb->setResendQuestion([&asked](QWidget*) { return ++asked, false; });
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/opener/"_s)));
        QVERIFY(orvika::testing::runStepAndWait(*m_form->wb, u"dom.click(dom.item(dom.elements('a'), 0));"_s).ok);
        QTRY_COMPARE_WITH_TIMEOUT(m_form->wb->popupWindows().size(), 1, orvika::testing::kPageTimeoutMs);
        QWebEnginePage* window = m_form->wb->popupWindows().constFirst()->page();
        // Runs a step in the separate window's page and waits for its answer. If none comes in
        // time the result is an empty QVariant, which reads as false and equals no text, so the
        // retrying checks below simply try again.
        const auto readWindow = [window](const QString& body) {
            std::optional<orvika::browser::StepOutcome> outcome;
            orvika::browser::runPageStep(*window, body, {},
                                         [&outcome](const orvika::browser::StepOutcome& result) { outcome = result; });
            return QTest::qWaitFor([&outcome] { return outcome.has_value(); }, orvika::testing::kPageTimeoutMs)
                ? outcome->value
                : QVariant();
        };
        // The window is listed before its page has necessarily loaded, so the script is repeated
        // until the password field is there.
        QTRY_VERIFY_WITH_TIMEOUT(readWindow(u"return document.getElementById('passwd') !== null;"_s).toBool(),
                                 orvika::testing::kPageTimeoutMs);
        readWindow(uR"(
            document.getElementById('login').value = 'bob';
            dom.click(document.querySelector('input[name="submit"]'));)"_s);
        // Until the answer to the post replaces it, the login page may still answer the script, so
        // the text is read until it matches.
        QTRY_COMPARE_WITH_TIMEOUT(readWindow(u"return document.body.innerText;"_s), QVariant(u"Добро пожаловать"_s),
                                  orvika::testing::kPageTimeoutMs);
        QCOMPARE(postsTo(u"/signin"_s), 1);

        window->triggerAction(QWebEnginePage::Reload);
        QTRY_COMPARE_WITH_TIMEOUT(asked, 1, orvika::testing::kPageTimeoutMs);
        // The question was answered no, so the window must keep the page it had, at the same
        // address and with the post count still at 1.
        QCOMPARE(readWindow(u"return document.body.innerText;"_s), QVariant(u"Добро пожаловать"_s));
        QCOMPARE(window->url(), m_site.url(u"/signin"_s));
        QCOMPARE(postsTo(u"/signin"_s), 1);
    }

    void theQuestion_sendsOnlyOnItsSendButton_data()
    {
        QTest::addColumn<QString>("answer"); // a button's caption, or a key
        QTest::addColumn<bool>("sent");
        QTest::newRow("Отправить") << u"Отправить"_s << true;
        QTest::newRow("Отмена") << u"Отмена"_s << false;
        QTest::newRow("Esc") << u"Esc"_s << false;
        // Enter presses the default button, which is Отмена, so a hasty key press sends nothing.
        QTest::newRow("Enter, on the default button") << u"Enter"_s << false;
    }

    void theQuestion_sendsOnlyOnItsSendButton()
    {
        QFETCH(QString, answer);
        QFETCH(bool, sent);
        QStringList captions;
        QString text, title, defaultButton;
        // Set before the question is asked, because askFormResend returns only when the box is
        // closed; the timer fires inside the box's event loop and gives the answer there.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text();
            title = box->windowTitle();
            for (QAbstractButton* button : box->buttons())
                captions << button->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (answer == u"Esc"_s || answer == u"Enter"_s) {
                // The key goes to the box and not to a button, so the box's own handling of Esc
                // and of the default button decides the result.
                QTest::keyClick(box, answer == u"Esc"_s ? Qt::Key_Escape : Qt::Key_Return);
                return;
            }
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == answer)
                    button->click();
            }
        });

        // This call has to come first: it runs the lambda above, which fills in the values that
        // the later lines compare.
        QCOMPARE(orvika::app::askFormResend(nullptr), sent);
        QCOMPARE(text, u"Отправить данные формы повторно?"_s);
        QCOMPARE(title, u"Окно orvika"_s);
        // The order of the buttons depends on the platform's style, so the captions are sorted
        // first. Отмена precedes Отправить because they differ at the third letter, and м sorts
        // before п.
        captions.sort();
        QCOMPARE(captions, QStringList({u"Отмена"_s, u"Отправить"_s}));
        QCOMPARE(defaultButton, u"Отмена"_s);
    }
};

ORVIKA_GUI_TEST_MAIN(FormResubmissionTest)
#include "tst_form_resubmission.moc"
