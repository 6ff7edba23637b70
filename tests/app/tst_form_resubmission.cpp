#include "form_fixture.h"
#include "gui_test_main.h"
#include <app/program_parts.h>
#include <signin/link_retargeting.h>

#include <QCheckBox>
#include <QWebEngineHistory>

using namespace Qt::StringLiterals;
using orvika::signin::LinkRetargeting;
using orvika::testing::FormFixture;
using orvika::testing::LocalTestSite;
using orvika::testing::Request;
using orvika::testing::Response;

// No form goes to the site a second time unless the user says so: not by Back after the
// chain's sign-in, not by reloading a page that a post produced.
class FormResubmissionTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    std::unique_ptr<FormFixture> m_fixture;
    TaForm1* m_form = nullptr;

    qsizetype postsTo(const QString& path) const
    {
        qsizetype posts = 0;
        for (const Request& request : m_site.requestsFor(path))
            posts += request.method == "POST" ? 1 : 0;
        return posts;
    }

    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const Request& request : m_site.requests()) {
            if (request.path != u"/favicon.ico"_s)
                paths << QString::fromLatin1(request.method) + u' ' + request.path;
        }
        return paths;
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
        const QByteArray form = R"(<form action="%1" method="post">
            <input id="login" name="login"><input id="passwd" name="passwd" type="password">
            <input type="submit" name="submit" value="Войти"></form>)";
        m_site.setPage(u"/"_s, "<h1>Биржа</h1><a href=\"/login/\">Вход</a>");
        m_site.setPage(u"/login/"_s, QByteArray(form).replace("%1", "/signin"));
        m_site.setHandler(u"/signin"_s, [](const Request&) {
            Response response = Response::html("<p>Добро пожаловать</p>");
            response.headers.emplaceBack("Set-Cookie", "sid=abc; Path=/");
            return response;
        });
        // A site that answers the post with a redirect to a page of its own.
        m_site.setPage(u"/redirecting/"_s, "<a href=\"/redirecting/login/\">Вход</a>");
        m_site.setPage(u"/redirecting/login/"_s, QByteArray(form).replace("%1", "/redirecting/signin"));
        m_site.setHandler(u"/redirecting/signin"_s, [](const Request&) {
            return Response::redirect(u"/redirecting/account/"_s);
        });
        m_site.setPage(u"/redirecting/account/"_s, "<p>Кабинет</p>");
        for (const QString& home : {u"/"_s, u"/redirecting/"_s})
            m_site.setPage(home + u"notification/"_s, "<a href=\"/jobs/1\" target=\"_blank\">Заказ №1</a>");
        m_site.setPage(u"/plain/"_s, R"(<p>Заказы</p>
            <form action="/search" method="get"><input name="q" value="перевод"><input type="submit"></form>)");
        m_site.setPage(u"/search"_s, "<p>Найдено: 1</p>");
    }

    void init()
    {
        m_fixture = std::make_unique<FormFixture>(m_site);
        m_form = m_fixture->form.get();
        m_form->parts().credentials().cur_login = u"bob"_s;
        m_form->parts().credentials().cur_passwd = u"secret"_s;
        m_site.clearRequests();
    }

    void cleanup() { m_fixture.reset(); }

    void afterTheChainsSignIn_backLeadsNowhere_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("posted");
        QTest::newRow("the post's own page") << u"/"_s << u"/signin"_s;
        QTest::newRow("a redirect after the post") << u"/redirecting/"_s << u"/redirecting/signin"_s;
    }

    void afterTheChainsSignIn_backLeadsNowhere()
    {
        QFETCH(QString, home);
        QFETCH(QString, posted);
        m_fixture.reset();
        m_fixture = std::make_unique<FormFixture>(m_site, home);
        m_form = m_fixture->form.get();
        m_form->parts().credentials().cur_login = u"bob"_s;
        m_form->parts().credentials().cur_passwd = u"secret"_s;
        QSignalSpy rewritten(m_form->parts().linkRetargeting(), &LinkRetargeting::linksRetargeted);
        m_form->chbx_auto->setChecked(true);

        m_form->BitBtn2->click();
        QVERIFY(rewritten.wait(orvika::testing::kPageTimeoutMs));
        const QUrl notificationPage = m_site.url(home + u"notification/"_s);
        QCOMPARE(m_form->wb->url(), notificationPage);
        QCOMPARE(m_form->wb->history()->count(), 1);
        QVERIFY(!m_form->wb->history()->canGoBack());

        m_site.clearRequests();
        m_form->wb->triggerPageAction(QWebEnginePage::Back);
        QCOMPARE(shownAddress(), notificationPage);
        QVERIFY(m_form->wb->isDocumentComplete());
        QCOMPARE(requestedPaths(), QStringList());
        QCOMPARE(postsTo(posted), 0);
    }
};

ORVIKA_GUI_TEST_MAIN(FormResubmissionTest)
#include "tst_form_resubmission.moc"
