/*
 * Drives the sign-in steps in a web view against a local server and checks what they leave behind:
 * field values, requests received, armed timers and the status text. A successful entry link arms
 * the fill timer, the fill arms the submit timer and the submit arms the notification timer; the
 * link rewrite comes last. Scripts answer later, so the signal spies are set up before a step is
 * called and the answer is awaited afterwards. One server serves the whole run, while the fixture
 * is built anew for each test row.
 */
#include "gui_test_main.h"
#include "sign_in_fixture.h"
#include "silent_server.h"
#include <signin/document_wait.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using orvika::signin::SignInRejection;
using orvika::signin::SignInSequence;
using orvika::signin::StepTimer;
using orvika::testing::wasArmed;
using orvika::signin::SignInStatus;
using orvika::testing::SignInFixture;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;
using Step = SignInSequence::Step;

namespace {

// The tests that need another target swap "/posted" in this text with replace(), so the action has
// to keep that exact spelling.
const QByteArray kSignInForm = R"(<form action=/posted method=post><input id=login name=login>
    <input id=passwd name=passwd type=password><input type=submit name="submit"></form>)";
// Has an input that the submit step would click, but neither the "login" nor the "passwd" input. A
// timer that looked for the submit input alone would send this form.
const QByteArray kSearchForm = R"(<form action=/posted method=post><input name=q>
    <input type=submit name="submit"></form>)";
// Lists the values in document order. Inputs inside a frame belong to another document and do not
// appear.
const QString kInputValues = u"return Array.from(document.querySelectorAll('input'), i => i.value);"_s;
// The markup comes back as the browser serializes it, with attribute values in double quotes,
// although the test pages write most of them without.
const QString kLinkMarkup = u"return Array.from(document.querySelectorAll('a'), a => a.outerHTML);"_s;

// The rewrite done the plain way: the links counted once, then each index taken afresh from
// the document's live list. The program's rewrite must leave the same page and count.
const QString kLiveListRewrite = uR"(
    const links = document.getElementsByTagName('a');
    const count = links.length;
    let rewritten = 0;
    for (let i = 0; i < count; ++i) {
        const link = links.item(i);
        if (!link) {
            rewritten = -1;
            break;
        }
        const markup = link.outerHTML;
        const at = markup.indexOf(args.search);
        if (at < 0)
            continue;
        link.outerHTML = markup.slice(0, at) + args.replacement + markup.slice(at + args.search.length);
        ++rewritten;
    }
    return [rewritten, document.body.innerHTML];)"_s;

} // namespace

// Each page step against small pages, run the way its timer runs it: on a complete page,
// with automatic sign-in on, so that the follow-up shows in the next timer.
class SignInStepsTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    // Declared after the server, which it is built on, and rebuilt by init(). Pages set on the
    // server stay there from one test to the next until the same path is set again.
    std::unique_ptr<SignInFixture> m_fixture;

    // Serves the markup under the path and returns once the page has loaded, so that the step
    // called next meets a complete document.
    void openPage(const QByteArray& html, const QString& path = u"/page"_s)
    {
        m_site.setPage(path, html);
        QVERIFY(loadAndWait(*m_fixture->wb, m_site.url(path)));
        // Drops the requests made by loading the page itself; the tests count what the step causes
        // afterwards.
        m_site.clearRequests();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        m_site.servePagesFrom(QStringLiteral(ORVIKA_SITE_FIXTURES));
        // Holds an entry link and a complete sign-in form. A step that looked into frames would
        // find all it wants here, so the rows that embed this page expect nothing to be followed,
        // filled or posted.
        m_site.setPage(u"/frame.html"_s, R"(<a href=/framed>Вход</a>
            <form action=/framed method=post><input id=login><input id=passwd>
            <input type=submit name="submit"></form>)");
        for (const QString& path : {u"/first"_s, u"/second"_s, u"/target"_s, u"/one"_s, u"/two"_s, u"/posted"_s})
            m_site.setPage(path, "<p>followed</p>");
        // Stands for a site that turns the sign-in down: the message with the same form again
        // under it, answered with the ordinary status of a page.
        m_site.setPage(u"/refuse"_s, "<p>Неверный пароль</p>" + kSignInForm);
        // The same form with status 401, so that the verdict is shown to rest on the form and not
        // on a successful status.
        m_site.setHandler(u"/refuse-unauthorized"_s, [](const orvika::testing::Request&) {
            return orvika::testing::Response{401, {{"Content-Type", "text/html; charset=utf-8"}}, kSignInForm};
        });
        // The page that an accepted sign-in goes on to.
        m_site.setPage(u"/notification/"_s, "<a href=/one target=_blank>one</a>");
    }

    void init()
    {
        m_fixture = std::make_unique<SignInFixture>(m_site);
        m_fixture->automatic = true;
        m_fixture->credentials.cur_login = u"bob"_s;
        // The blank and the Cyrillic letters make sure that the password reaches the page
        // unchanged, whatever encoding or quoting it passes through on the way.
        m_fixture->credentials.cur_passwd = u"s3cret пароль"_s;
    }

    // Destroys the fixture, and with it the timers and the view, while the server is still
    // running.
    void cleanup() { m_fixture.reset(); }

    void entryLink_clicksTheFirstLinkWhoseMarkupHoldsTheWord_data()
    {
        QTest::addColumn<QByteArray>("html");
        // The path that must be requested; an empty one means that no link may be clicked.
        QTest::addColumn<QString>("followed");
        // Both links hold the word, so the row tells the first match from the last: /first has to
        // be requested and /second must not be.
        QTest::newRow("two passing links")
            << QByteArray("<a href=/first>Вход</a><a href=/second>Вход</a>") << u"/first"_s;
        // "Входящие" begins with "Вход"; the search is for a piece of text, not for a whole word.
        QTest::newRow("inside a longer word") << QByteArray("<a href=/target>Входящие</a>") << u"/target"_s;
        QTest::newRow("inside an attribute")
            << QByteArray("<a href=/target title='Вход на сайт'>enter</a>") << u"/target"_s;
        QTest::newRow("in a nested element") << QByteArray("<a href=/target><b>Вход</b></a>") << u"/target"_s;
        // Neither "вход" nor "ВХОД" matches "Вход", so letter case counts.
        QTest::newRow("other letter case")
            << QByteArray("<a href=/first>вход</a><a href=/second>ВХОД</a>") << QString();
        QTest::newRow("word outside any link") << QByteArray("<p>Вход</p><a href=/first>enter</a>") << QString();
        QTest::newRow("link inside a frame") << QByteArray("<iframe src=/frame.html></iframe>") << QString();
    }

    // Calls the tick directly instead of waiting for the timer to run out. The outcome arrives
    // later through stepFinished, and whether a link was found decides everything checked after
    // it.
    void entryLink_clicksTheFirstLinkWhoseMarkupHoldsTheWord()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, followed);
        openPage(html);
        // Armed by hand, so that the check after the tick can tell a timer that was stopped from
        // one that never ran.
        m_fixture->Timer_vhod->arm();
        QSignalSpy steps(m_fixture->signIn, &SignInSequence::stepFinished);
        QSignalSpy fillArming(m_fixture->Timer_login, &StepTimer::armedChanged);

        m_fixture->signIn->entryLinkTick();
        // Checked before the page has answered: the tick stops its own timer at once, whatever the
        // search will find.
        QVERIFY(!m_fixture->Timer_vhod->isArmed());
        QCOMPARE(orvika::testing::waitForStep(steps, Step::EntryLink), !followed.isEmpty());

        QCOMPARE(m_fixture->stepEnabled[1], !followed.isEmpty());
        QCOMPARE(wasArmed(fillArming), !followed.isEmpty());
        // The step may answer before the click's request reaches the server, hence the repeated
        // check instead of a single one.
        if (!followed.isEmpty())
            QTRY_COMPARE(m_site.requestsFor(followed).size(), 1);
        // Holds for all rows. In the first one it shows that the click went to one link, not to
        // both.
        QVERIFY(m_site.requestsFor(u"/second"_s).isEmpty());
    }

    void fill_writesTheLoginsBeforeThePasswordAndThePassword_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        // The values of all inputs after the step, in document order.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("passwordFound");

        const QString pw = u"s3cret пароль"_s;
        // The plain case; both values are written and the step reports that it found the password
        // input.
        QTest::newRow("login, then password") << QByteArray("<input id=login><input id=passwd type=password>")
                                              << u"bob"_s << pw << QStringList{u"bob"_s, pw} << true;
        // The search ends at the password input, so a login input after it stays empty: the result
        // is the password followed by an empty text.
        QTest::newRow("login after the password")
            << QByteArray("<input id=passwd><input id=login>") << u"bob"_s << pw << QStringList{pw, QString()} << true;
        QTest::newRow("two logins") << QByteArray("<input id=login><input id=login><input id=passwd>") << u"bob"_s << pw
                                    << QStringList{u"bob"_s, u"bob"_s, pw} << true;
        // "Login", "login " and "PASSWD" are all passed over. The ids have to match exactly, and
        // the search goes on until the fourth input.
        QTest::newRow("id differing by case or a trailing blank")
            << QByteArray("<input id=Login><input id='login '><input id=PASSWD><input id=passwd>") << u"bob"_s << pw
            << QStringList{QString(), QString(), QString(), pw} << true;
        // Empty credentials are written like any others: they wipe the "old" values, and the step
        // still counts as done because the password input was found.
        QTest::newRow("empty credentials") << QByteArray("<input id=login value=old><input id=passwd value=old>")
                                           << QString() << QString() << QStringList{QString(), QString()} << true;
        // The login is typed before it turns out that there is no password input. The step then
        // reports failure, and what it has written stays.
        QTest::newRow("logins and no password input") << QByteArray("<input id=login><input id=other>") << u"bob"_s
                                                      << pw << QStringList{u"bob"_s, QString()} << false;
        // The expected list is empty because the outer document has no inputs at all, and those
        // inside the frame are not touched.
        QTest::newRow("form inside a frame")
            << QByteArray("<iframe src=/frame.html></iframe>") << u"bob"_s << pw << QStringList{} << false;
        // Reading an id, setting a value and focusing all throw for the page's own scripts. The
        // step is expected to fill both fields as on a plain page, so it must not depend on what
        // the page did to these prototypes.
        QTest::newRow("page scripts that throw from getters and replace prototypes")
            << QByteArray(R"(<input id=login><input id=passwd><script>
                   Object.defineProperty(Element.prototype, 'id', { get() { throw new Error('no'); } });
                   Object.defineProperty(HTMLInputElement.prototype, 'value', { set() { throw new Error('no'); } });
                   HTMLElement.prototype.focus = () => { throw new Error('no'); };</script>)")
            << u"bob"_s << pw << QStringList{u"bob"_s, pw} << true;
    }

    void fill_writesTheLoginsBeforeThePasswordAndThePassword()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QStringList, values);
        QFETCH(bool, passwordFound);
        // Set before the tick, since the step has to type the row's values and not those that
        // init() put there.
        m_fixture->credentials.cur_login = login;
        m_fixture->credentials.cur_passwd = password;
        openPage(html);
        m_fixture->Timer_login->arm();
        QSignalSpy steps(m_fixture->signIn, &SignInSequence::stepFinished);
        QSignalSpy submitArming(m_fixture->Timer_login2, &StepTimer::armedChanged);

        m_fixture->signIn->fillTick();
        QVERIFY(!m_fixture->Timer_login->isArmed());
        // The step counts as finished when the password input was found; filled logins alone do
        // not suffice.
        QCOMPARE(orvika::testing::waitForStep(steps, Step::Fill), passwordFound);

        // Reads the values in the isolated world, past whatever the page did to its getters.
        QCOMPARE(m_fixture->read(kInputValues).toStringList(), values);
        QCOMPARE(m_fixture->stepEnabled[2], passwordFound);
        // The submit timer must stay unarmed when there was no password input, or the chain would
        // go on to send an incomplete form.
        QCOMPARE(wasArmed(submitArming), passwordFound);
    }

    // With the stored password unread (the keyring locked) there is no password to type: what
    // the user typed into the page's password field stays, and the step still leads to the submit.
    void fill_whileThePasswordIsUnread_typesTheLoginAndKeepsThePagePassword()
    {
        m_fixture->credentials.cur_login = u"bob"_s;
        m_fixture->passwordUnread = true;
        // The password field already has a value, so an empty password written over it would show
        // in the comparison below.
        openPage("<input id=login><input id=passwd type=password value='typed by hand'>");
        m_fixture->Timer_login->arm();
        QSignalSpy steps(m_fixture->signIn, &SignInSequence::stepFinished);
        QSignalSpy submitArming(m_fixture->Timer_login2, &StepTimer::armedChanged);
        m_fixture->signIn->fillTick();
        QCOMPARE(orvika::testing::waitForStep(steps, Step::Fill), true);
        // The login is typed in as usual and the password is the one from the page, not an empty
        // text.
        QCOMPARE(m_fixture->read(kInputValues).toStringList(), QStringList({u"bob"_s, u"typed by hand"_s}));
        QVERIFY(wasArmed(submitArming));
    }

    void fill_writesNothingOnAPageOfAnotherSite_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("otherPort");
        // The same server answers under both names, so the page is identical and just the host
        // name sets it apart.
        QTest::newRow("another host name for the same server") << u"localhost"_s << false;
        QTest::newRow("another port of the same host") << u"127.0.0.1"_s << true;
    }

    void fill_writesNothingOnAPageOfAnotherSite()
    {
        QFETCH(QString, host);
        QFETCH(bool, otherPort);
        LocalTestSite other;
        QVERIFY(other.start());
        // The second server differs from the first by its port. The row with another host name
        // uses the site's own server, so that the port cannot be the reason for the refusal.
        LocalTestSite& server = otherPort ? other : m_site;
        server.setPage(u"/page"_s, "<input id=login><input id=passwd>");
        QUrl elsewhere = server.url(u"/page"_s);
        elsewhere.setHost(host);
        QVERIFY(loadAndWait(*m_fixture->wb, elsewhere));
        QSignalSpy steps(m_fixture->signIn, &SignInSequence::stepFinished);

        // Called directly, without a timer, so the refusal has to come from the step itself.
        m_fixture->signIn->fillCredentials();
        QCOMPARE(orvika::testing::waitForStep(steps, Step::Fill), false);
        // Two empty texts show that the inputs were there to be filled and were left alone; a page
        // without inputs would give an empty list.
        QCOMPARE(m_fixture->read(kInputValues).toStringList(), QStringList({QString(), QString()}));
        QVERIFY(!m_fixture->stepEnabled[2]);
        QVERIFY(!m_fixture->Timer_login2->isArmed());
    }

    // The URL field's origin, as last loaded or saved, is the site's too; host names are
    // compared in their ASCII form, lower case, without a trailing dot. %1 is the port.
    void fill_followsTheSiteAddressLastLoadedOrSaved_data()
    {
        QTest::addColumn<QString>("urlField");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("filled");
        QTest::newRow("another host name") << u"http://localhost:%1/"_s << u"http://localhost:%1/page"_s << true;
        QTest::newRow("an international name") << u"http://биржа.test:%1/"_s << u"http://биржа.test:%1/page"_s << true;
        QTest::newRow("a trailing dot") << u"http://exchange.test:%1/"_s << u"http://exchange.test.:%1/page"_s << true;
        QTest::newRow("upper case") << u"HTTP://EXCHANGE.TEST:%1/"_s << u"http://exchange.test:%1/page"_s << true;
        QTest::newRow("without a scheme") << u"exchange.test:%1/"_s << u"http://exchange.test:%1/page"_s << true;
        // The URL field grants its exact origin. Subdomains are granted by the home address, and a
        // home that is an IP address has none.
        QTest::newRow("a subdomain of its host")
            << u"http://exchange.test:%1/"_s << u"http://sub.exchange.test:%1/page"_s << false;
        QTest::newRow("not an http address")
            << u"ftp://exchange.test:%1/"_s << u"http://exchange.test:%1/page"_s << false;
    }

    void fill_followsTheSiteAddressLastLoadedOrSaved()
    {
        QFETCH(QString, urlField);
        QFETCH(QString, page);
        QFETCH(bool, filled);
        m_site.setPage(u"/page"_s, "<input id=login><input id=passwd>");
        // The address takes effect when it is set on the rule, so this comes before the fill. The
        // same port goes into both the field and the page, which leaves scheme and host name as
        // the differences.
        m_fixture->siteRule->setSiteAddress(urlField.arg(m_site.port()));
        QVERIFY(loadAndWait(*m_fixture->wb, QUrl(page.arg(m_site.port()))));
        QSignalSpy steps(m_fixture->signIn, &SignInSequence::stepFinished);

        m_fixture->signIn->fillCredentials();
        QCOMPARE(orvika::testing::waitForStep(steps, Step::Fill), filled);
        QCOMPARE(m_fixture->read(kInputValues).toStringList(),
                 filled ? QStringList({u"bob"_s, u"s3cret пароль"_s}) : QStringList({QString(), QString()}));
    }

    void submit_clicksTheFirstInputWhoseMarkupHoldsTheName_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("posted");
        // Both inputs pass; the form posting to /one comes first and has to be the one sent.
        QTest::newRow("two passing inputs")
            << QByteArray("<form action=/one method=post><input type=submit name=\"submit\"></form>"
                          "<form action=/two method=post><input type=submit name=\"submit\"></form>")
            << u"/one"_s;
        // The login input is skipped because its markup lacks the searched name. The image input
        // shows that the type of the input does not matter.
        QTest::newRow("after other inputs")
            << QByteArray("<form action=/two method=post><input name=login><input type=image name=\"submit\"></form>")
            << u"/two"_s;
        QTest::newRow("other letter case")
            << QByteArray("<form action=/one method=post><input type=submit name=\"Submit\"></form>") << QString();
        // The button holds the same name and would send the form too, but the search goes over
        // input elements alone.
        QTest::newRow("a button, not an input")
            << QByteArray("<form action=/one method=post><button name=\"submit\">go</button></form>") << QString();
        QTest::newRow("inside a frame") << QByteArray("<iframe src=/frame.html></iframe>") << QString();
    }

    // As "Войти" runs it: on any page, the sign-in form's or not (the timer's own rule is below).
    void submit_clicksTheFirstInputWhoseMarkupHoldsTheName()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, posted);
        openPage(html);
        m_fixture->Timer_login2->arm();
        QSignalSpy steps(m_fixture->signIn, &SignInSequence::stepFinished);
        QSignalSpy notificationArming(m_fixture->Timer_work1, &StepTimer::armedChanged);

        m_fixture->signIn->submit();
        QCOMPARE(orvika::testing::waitForStep(steps, Step::Submit), !posted.isEmpty());
        // The next timer depends on the click: a page without a matching input leaves the
        // notification timer unarmed.
        QCOMPARE(wasArmed(notificationArming), !posted.isEmpty());
        if (!posted.isEmpty())
            QTRY_COMPARE(m_site.requestsFor(posted).size(), 1);
        // Also covers the rows that expect nothing or /one: there the count has to be 0, so a
        // click on the second form would show.
        QVERIFY(m_site.requestsFor(u"/two"_s).size() == (posted == u"/two"_s ? 1 : 0));
    }

    // The submit timer clicks only while the sign-in form that the fill typed into is in
    // front: a page of the site with the "login" and "passwd" inputs. A page that has moved
    // on since, to another origin or to another page of the site, gets nothing clicked, and
    // the sign-in ends there with its reason.
    void submitTick_sendsOnlyTheFormTheFillTypedInto_data()
    {
        QTest::addColumn<QString>("movedTo"); // a host name for the site's server; empty: no move
        QTest::addColumn<QByteArray>("html"); // of the page in front when the timer ticks
        QTest::addColumn<bool>("interrupted");
        QTest::newRow("the site's sign-in form, still in front") << QString() << kSignInForm << false;
        QTest::newRow("the same form on another origin") << u"elsewhere.test"_s << kSignInForm << true;
        // The host is the site's own this time, so the origin check passes and the absence of the
        // two inputs has to stop the click.
        QTest::newRow("a page of the site without the sign-in inputs") << u"127.0.0.1"_s << kSearchForm << true;
    }

    void submitTick_sendsOnlyTheFormTheFillTypedInto()
    {
        QFETCH(QString, movedTo);
        QFETCH(QByteArray, html);
        QFETCH(bool, interrupted);
        // The fill needs the sign-in form in front; the row's own markup is served afterwards, and
        // only if the page moves on.
        openPage(kSignInForm);
        QSignalSpy steps(m_fixture->signIn, &SignInSequence::stepFinished);
        m_fixture->signIn->fillCredentials();
        QCOMPARE(orvika::testing::waitForStep(steps, Step::Fill), true);
        // The state in which a page change matters: the credentials have been typed and the submit
        // is due.
        QVERIFY(m_fixture->Timer_login2->isArmed());
        if (!movedTo.isEmpty()) {
            m_site.setPage(u"/moved"_s, html);
            QUrl moved = m_site.url(u"/moved"_s);
            moved.setHost(movedTo);
            QVERIFY(loadAndWait(*m_fixture->wb, moved));
        }
        // A clean count from here on, so that a request to /posted can come from nothing but the
        // tick.
        m_site.clearRequests();
        QSignalSpy interruptions(m_fixture->signIn, &SignInSequence::submitInterrupted);

        m_fixture->signIn->submitTick();
        QVERIFY(!m_fixture->Timer_login2->isArmed());
        QCOMPARE(orvika::testing::waitForStep(steps, Step::Submit), !interrupted);
        // One signal for one interrupted chain; a repeated or an absent one would both fail.
        QCOMPARE(interruptions.size(), interrupted ? 1 : 0);
        QCOMPARE(m_fixture->Timer_work1->isArmed(), !interrupted);
        if (interrupted) {
            // Steps answer in order: a click would have sent its form before this read answers.
            QCOMPARE(m_fixture->read(u"return document.readyState;"_s).toString(), u"complete"_s);
            QVERIFY(m_site.requestsFor(u"/posted"_s).isEmpty());
            QCOMPARE(m_fixture->status->text(), SignInStatus::kInterrupted.toString());
            QVERIFY(m_fixture->status->isFailure());
        } else {
            // The form really arrives at the server, once, when it was still in front.
            QTRY_COMPARE(m_site.requestsFor(u"/posted"_s).size(), 1);
        }
    }

    // The site answers the sign-in post with a redirect. To another origin the post, which a
    // 307 or 308 would send again with the login and password, is not followed, and the
    // status line says so; within the site it goes on as before.
    void submit_followsNoRedirectOfTheCredentialsOutOfTheSite_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("redirectHost"); // the site's server under another name, or its own
        QTest::addColumn<bool>("followed");
        QTest::newRow("307 to another origin") << 307 << u"elsewhere.test"_s << false;
        QTest::newRow("308 to another origin") << 308 << u"elsewhere.test"_s << false;
        // A 303 would be followed by a GET without the form's body, so no credentials would
        // travel; it is held back all the same.
        QTest::newRow("303 to another origin") << 303 << u"elsewhere.test"_s << false;
        QTest::newRow("307 within the site") << 307 << u"127.0.0.1"_s << true;
    }

    void submit_followsNoRedirectOfTheCredentialsOutOfTheSite()
    {
        QFETCH(int, status);
        QFETCH(QString, redirectHost);
        QFETCH(bool, followed);
        QUrl redirected = m_site.url(u"/taken"_s);
        // Only the host name changes. Both names lead to the same test server, which can therefore
        // tell whether the "other" origin was ever asked.
        redirected.setHost(redirectHost);
        m_site.setPage(u"/taken"_s, "<p>taken</p>");
        m_site.setHandler(u"/redirected"_s, [redirected, status](const orvika::testing::Request&) {
            return orvika::testing::Response::redirect(redirected.toString(), status);
        });
        // A copy, because replace() changes the array in place and the constant is shared by the
        // other tests.
        QByteArray form = kSignInForm;
        openPage(form.replace("/posted", "/redirected"));
        QSignalSpy steps(m_fixture->signIn, &SignInSequence::stepFinished);
        m_fixture->signIn->fillCredentials();
        QCOMPARE(orvika::testing::waitForStep(steps, Step::Fill), true);
        QSignalSpy heldBack(m_fixture->wb, &orvika::browser::BrowserPane::credentialPostHeldBack);
        // Set up before the submit, so that a load that ends quickly is not missed. A load that
        // was held back also has to end, or the wait would time out.
        QSignalSpy loads(m_fixture->wb, &QWebEngineView::loadFinished);
        m_fixture->signIn->submit();
        QVERIFY(loads.wait(orvika::testing::kPageTimeoutMs));

        // In all rows the first post goes to the site itself; the question is just what happens to
        // its redirect.
        QCOMPARE(m_site.requestsFor(u"/redirected"_s).size(), 1);
        QCOMPARE(m_site.requestsFor(u"/taken"_s).size(), followed ? 1 : 0);
        if (!followed) // the other origin received nothing at all
            QCOMPARE(m_site.requestsTo(redirected).size(), 0);
        QCOMPARE(heldBack.size(), followed ? 0 : 1);
        // The signal carries the address that was refused, not the one that answered with the
        // redirect.
        if (!followed)
            QCOMPARE(heldBack.constFirst().constFirst().toUrl(), redirected);
    }

    // The notification timer waits for the look at the page that the submit led to, even when
    // its tick comes between that page's load and the look's answer; a sign-in the site
    // turned down ends the chain there, with the form in front.
    void notificationPage_waitsForTheVerdictOnThePageTheSubmitLedTo_data()
    {
        QTest::addColumn<QString>("answeredBy"); // the path the sign-in form posts to
        QTest::addColumn<bool>("taken");
        QTest::newRow("turned down: the form again") << u"/refuse"_s << false;
        QTest::newRow("turned down: the form again, with status 401") << u"/refuse-unauthorized"_s << false;
        QTest::newRow("taken") << u"/posted"_s << true;
    }

    void notificationPage_waitsForTheVerdictOnThePageTheSubmitLedTo()
    {
        QFETCH(QString, answeredBy);
        QFETCH(bool, taken);
        // The form posts straight to the path whose answer the row is about.
        openPage(QByteArray(kSignInForm).replace("/posted", answeredBy.toUtf8()));
        // Stays unset until a load has been seen, which tells "not held" from "no load at all" in
        // the comparison below.
        std::optional<bool> heldAtTheLoad;
        // After the check's own handler, which has sent its look by now.
        connect(m_fixture->wb, &QWebEngineView::loadFinished, this, [&] {
            // An accepted sign-in loads the notification page as well. Without this guard that
            // second load would overwrite the observation and tick once more.
            if (heldAtTheLoad)
                return;
            heldAtTheLoad = m_fixture->rejection->isAwaitingVerdict();
            // Ticks at the earliest possible moment, when the page is loaded but the verdict on it
            // has not come back.
            m_fixture->retargeting->notificationTick();
        });
        // Spies on the signal that the row expects. The opposite verdict would leave it silent and
        // the wait would time out.
        QSignalSpy verdicts(m_fixture->rejection,
                            taken ? &SignInRejection::signInAccepted : &SignInRejection::signInRejected);

        m_fixture->signIn->submit(); // "Войти": arms the notification timer whatever follows
        QVERIFY(verdicts.wait(orvika::testing::kPageTimeoutMs));
        QCOMPARE(heldAtTheLoad, std::optional(true));
        QCOMPARE(m_site.requestsFor(answeredBy).size(), 1);
        // The tick made at the load must not have opened the notification page, as the verdict was
        // still pending then.
        QVERIFY(m_site.requestsFor(u"/notification/"_s).isEmpty());
        QCOMPARE(m_fixture->wb->url(), m_site.url(answeredBy));
        // The early tick did not use up the timer: after an accepted sign-in it is still armed and
        // will tick again, after a refused one it is stopped.
        QCOMPARE(m_fixture->Timer_work1->isArmed(), taken);
        QVERIFY(!m_fixture->Timer_patch->isArmed());
        QCOMPARE(m_fixture->status->isFailure(), !taken);
        if (taken) {
            const QString said = m_fixture->status->text();
            // The time of day changes with the run, so its form is checked, two digits, a colon
            // and two digits, instead of a fixed text.
            QVERIFY2(QRegularExpression(u"^Вход выполнен: bob, \\d\\d:\\d\\d$"_s).match(said).hasMatch(),
                     qPrintable(said));
            // Reached by the timer's own later tick; nothing in this test calls it again after the
            // verdict.
            QTRY_COMPARE_WITH_TIMEOUT(m_site.requestsFor(u"/notification/"_s).size(), 1,
                                      orvika::testing::kPageTimeoutMs);
        } else {
            QCOMPARE(m_fixture->status->text(), u"Вход не удался: сайт снова показывает форму входа"_s);
        }
    }

    // With no chain running and nothing said yet, the status line follows a page's load.
    void status_showsTheLoadProgressWhenNothingElseIsToBeSaid()
    {
        m_site.setPage(u"/page"_s, "<p>page</p>");
        // Created before the load, so that the very first message is caught as well.
        QSignalSpy said(m_fixture->status, &SignInStatus::changed);
        QVERIFY(loadAndWait(*m_fixture->wb, m_site.url(u"/page"_s)));
        // The last message is empty: once the page is there, the progress is taken off the line
        // again.
        QTRY_VERIFY(!said.isEmpty() && said.constLast().constFirst().toString().isEmpty());

        QCOMPARE(said.constFirst().constFirst().toString(), u"Загрузка… 0 %"_s);
        const QRegularExpression progress(u"^Загрузка… \\d{1,3} %$"_s);
        // Leaves out the last message, which is the empty one and would not match the pattern.
        for (qsizetype i = 0; i + 1 < said.size(); ++i) {
            const QString text = said.at(i).constFirst().toString();
            QVERIFY2(progress.match(text).hasMatch(), qPrintable(text));
            QVERIFY(!said.at(i).at(1).toBool());
        }
    }

    void stepTimer_waitsWhileThePageLoads()
    {
        m_site.setPage(u"/page"_s, "<a href=/first>Вход</a>");
        m_fixture->Timer_vhod->arm();
        // Starts as true so that the test also fails if the load never starts and the handler is
        // never called.
        bool ranWhileLoading = true;
        connect(m_fixture->wb, &QWebEngineView::loadStarted, this, [&] {
            m_fixture->signIn->entryLinkTick();
            // A tick that does its work stops its timer. If the timer is still armed after it, the
            // step has put the work off.
            ranWhileLoading = !m_fixture->Timer_vhod->isArmed();
        });
        QVERIFY(loadAndWait(*m_fixture->wb, m_site.url(u"/page"_s)));
        QVERIFY(!ranWhileLoading);
    }

    // One resource that never answers keeps the page loading for good; the step waits for it
    // only so long, then stops the load and acts on the page as it is.
    void stepTimer_actsOnAPageHeldOpenByAResource_data()
    {
        // The timer's object name, by which it is looked up below, so it has to match the
        // fixture's naming.
        QTest::addColumn<QString>("timer");
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("followed"); // empty: the links are rewritten instead
        QTest::newRow("entry link") << u"Timer_vhod"_s << QByteArray("<a href=/first>Вход</a>") << u"/first"_s;
        QTest::newRow("rewrite") << u"Timer_patch"_s << QByteArray("<a href=/one target=_blank>one</a>") << QString();
    }

    void stepTimer_actsOnAPageHeldOpenByAResource()
    {
        QFETCH(QString, timer);
        QFETCH(QByteArray, html);
        QFETCH(QString, followed);
        orvika::testing::SilentServer silent;
        // The image address belongs to a server that accepts the request and stays silent, which
        // keeps the page from completing although its markup has arrived.
        m_site.setPage(u"/held"_s, html + "<img src=\"" + silent.url(u"/x.png"_s).toEncoded() + "\">");
        // Shortens the wait to one second; the step must act after that time and well within the
        // page timeout.
        m_fixture->chain->documentWait()->setLongestWait(1s);
        QSignalSpy rewritten(m_fixture->retargeting, &orvika::signin::LinkRetargeting::linksRetargeted);
        QSignalSpy gaveUp(m_fixture->chain->documentWait(), &orvika::signin::DocumentWait::pageNotLoaded);
        m_fixture->wb->navigate(m_site.url(u"/held"_s));
        // Waits until the image has been asked for. By then the page is being parsed and is held
        // open by the image alone.
        QTRY_VERIFY_WITH_TIMEOUT(silent.held() > 0, orvika::testing::kPageTimeoutMs);
        QVERIFY(!m_fixture->wb->isDocumentComplete());

        m_fixture->host->findChild<StepTimer*>(timer)->arm();
        // The entry link shows its work by a request and the rewrite by a signal, so the row
        // decides which one is awaited.
        if (followed.isEmpty())
            QVERIFY(rewritten.wait(orvika::testing::kPageTimeoutMs));
        else
            QTRY_VERIFY_WITH_TIMEOUT(!m_site.requestsFor(followed).isEmpty(), orvika::testing::kPageTimeoutMs);
        // Acting on the page late is no failure: the signal for a page that never loaded must not
        // have been sent.
        QVERIFY(gaveUp.isEmpty());
    }

    // A server that takes the request and never answers: no page to act on, and the chain ends
    // with the status line saying why.
    void stepTimer_givesUpOnAPageThatNeverComes()
    {
        orvika::testing::SilentServer silent;
        // The same second appears in the expected status text below, "за 1 с", so the two have to
        // be changed together.
        m_fixture->chain->documentWait()->setLongestWait(1s);
        m_fixture->siteAddress = silent.url(u"/"_s).toString();
        QSignalSpy gaveUp(m_fixture->chain->documentWait(), &orvika::signin::DocumentWait::pageNotLoaded);
        // Starts the chain as a whole. Opening the site arms the entry link's timer at once,
        // before any answer could come.
        m_fixture->signIn->openSite();
        QVERIFY(m_fixture->Timer_vhod->isArmed());

        QVERIFY(gaveUp.wait(orvika::testing::kPageTimeoutMs));
        QVERIFY(!m_fixture->chain->isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture->status->text(), u"Вход прерван: страница сайта не загрузилась за 1 с"_s,
                                  orvika::testing::kPageTimeoutMs);
        QVERIFY(m_fixture->status->isFailure());
        QVERIFY(m_fixture->wb->isDocumentComplete()); // its load is stopped, not left hanging
        QCOMPARE(gaveUp.size(), 1);
    }

    void retargeting_replacesTheFirstSearchTextInEveryLink_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QStringList>("afterOnePress");
        QTest::addColumn<QStringList>("afterTwoPresses");

        QTest::newRow("every link, not only the first")
            << QByteArray("<a href=/a target=_blank>a</a><a href=/b>b</a><a href=/c target=\"_blank\">c</a>")
            << QStringList{u"<a href=\"/a\" target=\"_self\">a</a>"_s, u"<a href=\"/b\">b</a>"_s,
                           u"<a href=\"/c\" target=\"_self\">c</a>"_s}
            << QStringList{u"<a href=\"/a\" target=\"_self\">a</a>"_s, u"<a href=\"/b\">b</a>"_s,
                           u"<a href=\"/c\" target=\"_self\">c</a>"_s};
        // The first press replaces the attribute, which comes first in the markup. The second
        // finds the marker again in the link's text, whose quotes are not escaped when it is
        // serialized.
        QTest::newRow("search text twice: one occurrence per press")
            << QByteArray("<a href=/a target=_blank>open target=\"_blank\"</a>")
            << QStringList{u"<a href=\"/a\" target=\"_self\">open target=\"_blank\"</a>"_s}
            << QStringList{u"<a href=\"/a\" target=\"_self\">open  target=\"_self\" </a>"_s};
        // The replacement text has a blank at both ends. In the text of a link they stay, which
        // gives two blanks after "see"; inside a tag, as in the rows above, parsing removes them.
        QTest::newRow("search text in the text only") << QByteArray("<a href=/a>see target=\"_blank\"</a>")
                                                      << QStringList{u"<a href=\"/a\">see  target=\"_self\" </a>"_s}
                                                      << QStringList{u"<a href=\"/a\">see  target=\"_self\" </a>"_s};
        // "_BLANK" is not the searched text, so the link stays as it is after both presses.
        QTest::newRow("other letter case of the value")
            << QByteArray("<a href=/a target=_BLANK>a</a>") << QStringList{u"<a href=\"/a\" target=\"_BLANK\">a</a>"_s}
            << QStringList{u"<a href=\"/a\" target=\"_BLANK\">a</a>"_s};
        // Japanese, Greek and the other signs have to survive the way to the page and back; a
        // conversion to an 8-bit code page would lose them.
        QTest::newRow("characters outside the Cyrillic code page kept")
            << QByteArray("<a href=/a target=_blank>日本語 ✓ Ω — Заказ №5</a>")
            << QStringList{u"<a href=\"/a\" target=\"_self\">日本語 ✓ Ω — Заказ №5</a>"_s}
            << QStringList{u"<a href=\"/a\" target=\"_self\">日本語 ✓ Ω — Заказ №5</a>"_s};
    }

    void retargeting_replacesTheFirstSearchTextInEveryLink()
    {
        QFETCH(QByteArray, html);
        QFETCH(QStringList, afterOnePress);
        QFETCH(QStringList, afterTwoPresses);
        openPage(html);
        // Armed so that the check after the call shows that the rewrite stops its timer at once,
        // before the page has answered.
        m_fixture->Timer_patch->arm();
        QSignalSpy rewritten(m_fixture->retargeting, &orvika::signin::LinkRetargeting::linksRetargeted);

        m_fixture->retargeting->retargetLinks();
        QVERIFY(!m_fixture->Timer_patch->isArmed());
        QVERIFY(rewritten.wait(orvika::testing::kPageTimeoutMs));
        QCOMPARE(m_fixture->read(kLinkMarkup).toStringList(), afterOnePress);

        // Pressed again on the result of the first press, without loading the page anew; links
        // already rewritten must not change further.
        m_fixture->retargeting->retargetLinks();
        QVERIFY(rewritten.wait(orvika::testing::kPageTimeoutMs));
        QCOMPARE(m_fixture->read(kLinkMarkup).toStringList(), afterTwoPresses);
    }

    void retargeting_nestedLinks_endsAsTheWalkOverTheLiveList_data()
    {
        QTest::addColumn<QString>("arrangement");
        // The number of rewritten links, or -1 when the walk asks for an index that the shrunken
        // list no longer has.
        QTest::addColumn<int>("rewritten");
        // The page holds links before and after the nested ones; a rewrite re-parses a nested
        // link into new links beside the rewritten one.
        QTest::newRow("one link inside another") << u"inside"_s << 4;
        QTest::newRow("three deep") << u"three-deep"_s << 5;
        QTest::newRow("inside a block inside a link: more links than before") << u"in-a-block"_s << 4;
        QTest::newRow("the search text only in the inner link") << u"outer-stays"_s << 3;
        // The number of links is fixed at the start while rewriting removes some, so a later index
        // finds no link and the walk stops with -1.
        QTest::newRow("inside a list box: fewer links, the walk runs past the end") << u"in-a-list-box"_s << -1;
    }

    void retargeting_nestedLinks_endsAsTheWalkOverTheLiveList()
    {
        QFETCH(QString, arrangement);
        QFETCH(int, rewritten);
        const QUrl page = m_site.url(u"/nested_links.html?arrangement="_s + arrangement);
        QVERIFY(loadAndWait(*m_fixture->wb, page));
        const QJsonObject args{
            {u"search"_s, orvika::signin::Site::kNewWindowMarker.toString()},
            {u"replacement"_s, orvika::signin::LinkRetargeting::kReplacementText.toString()},
        };
        // The plain walk runs first and gives the reference: its count is checked against the row,
        // and its page is kept for the comparison with the program's.
        const orvika::browser::StepOutcome plain = orvika::testing::runStepAndWait(*m_fixture->wb, kLiveListRewrite,
                                                                                   args);
        QVERIFY2(plain.ok, qPrintable(plain.error));
        const QVariantList expected = plain.value.toList();
        QCOMPARE(expected.at(0).toInt(), rewritten);

        // The plain walk has changed the page, so it is loaded again; both rewrites have to start
        // from the same document.
        QVERIFY(loadAndWait(*m_fixture->wb, page));
        QSignalSpy done(m_fixture->retargeting, &orvika::signin::LinkRetargeting::linksRetargeted);
        m_fixture->retargeting->retargetLinks();
        QVERIFY(done.wait(orvika::testing::kPageTimeoutMs));
        QCOMPARE(done.constFirst().constFirst().toInt(), rewritten);
        const QString body = m_fixture->read(u"return document.body.innerHTML;"_s).toString();
        // Compares the whole body, since a rewrite that splits nested links can reach the right
        // count with the elements in another order.
        QCOMPARE(body, expected.at(1).toString());
        // After -1 the walk has stopped partway, and links it did not reach may still hold the
        // marker.
        if (rewritten >= 0)
            QVERIFY2(!body.contains(orvika::signin::Site::kNewWindowMarker), qPrintable(body));
    }

    void retargeting_doesNothingWhileThePageLoads()
    {
        m_site.setPage(u"/page"_s, "<a href=/a target=_blank>a</a>");
        m_fixture->Timer_patch->arm();
        QSignalSpy rewritten(m_fixture->retargeting, &orvika::signin::LinkRetargeting::linksRetargeted);
        // Calls the rewrite the moment the load starts, when there is no complete document to work
        // on.
        connect(m_fixture->wb, &QWebEngineView::loadStarted, this, [this] { m_fixture->retargeting->retargetLinks(); });
        QVERIFY(loadAndWait(*m_fixture->wb, m_site.url(u"/page"_s)));
        // The call returned before it touched the timer, so the rewrite is still due once the page
        // is complete.
        QVERIFY(m_fixture->Timer_patch->isArmed());
        QVERIFY(rewritten.isEmpty());
    }
};

ORVIKA_GUI_TEST_MAIN(SignInStepsTest)
#include "tst_sign_in_steps.moc"
