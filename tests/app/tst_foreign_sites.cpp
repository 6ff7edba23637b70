#include "form_fixture.h"
#include "gui_test_main.h"
#include "message_box_watcher.h"
#include "url_catcher.h"
#include <app/window/elided_label.h>
#include <browser/popup_window.h>

#include <QCheckBox>
#include <QPushButton>

using namespace Qt::StringLiterals;
using orvika::testing::FormFixture;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;
using orvika::testing::loadAndWait;
using orvika::testing::Response;

// Where a page's way to another site leads: the desktop's browser for a link or a new window,
// the pane for a redirect the site starts, a separate window of the program with the option on.
class ForeignSitesTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    LocalTestSite m_elsewhere; // reached as elsewhere.test, another site
    // The desktop's browser, and the handlers of two schemes that must not be handed over.
    std::unique_ptr<orvika::testing::UrlCatcher> m_desktop;
    std::unique_ptr<FormFixture> m_fixture;
    TaForm1* m_form = nullptr;

    QUrl elsewhere(const QString& path) const
    {
        QUrl url = m_elsewhere.url(path);
        url.setHost(u"elsewhere.test"_s);
        return url;
    }

    void loadSitePage() { QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/links/"_s))); }

    void run(const QString& script)
    {
        const orvika::browser::StepOutcome outcome = orvika::testing::runStepAndWait(*m_form->wb, script);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        QVERIFY(m_elsewhere.start());
        m_desktop = std::make_unique<orvika::testing::UrlCatcher>(
            QStringList{u"http"_s, u"https"_s, u"mailto"_s, u"tg"_s});
        const QString other = elsewhere(u"/portfolio"_s).toString();
        m_site.setPage(u"/links/"_s,
                       uR"html(<!doctype html>
<a id="same" href="%1">portfolio</a> <a id="blank" href="%1" target="_blank">portfolio</a>
<a id="own" href="/jobs/1" target="_blank">job</a> <a id="pay" href="/pay">pay</a>
<a id="mail" href="mailto:client@elsewhere.test">mail</a> <a id="tg" href="tg://resolve?domain=client">tg</a>)html"_s
                           .arg(other)
                           .toUtf8());
        m_site.setPage(u"/jobs/1"_s, "<p>Заказ</p>");
        m_site.setHandler(u"/pay"_s, [this](const orvika::testing::Request&) {
            return Response::redirect(elsewhere(u"/checkout"_s).toString(), 302);
        });
        m_elsewhere.setPage(u"/portfolio"_s, "<p>Портфолио</p>");
        m_elsewhere.setPage(u"/checkout"_s, "<p>Оплата</p>");
    }

    void init()
    {
        m_fixture = std::make_unique<FormFixture>(m_site);
        m_form = m_fixture->form.get();
        m_desktop->opened.clear();
        m_elsewhere.clearRequests();
    }

    void cleanup() { m_fixture.reset(); }

    void otherSite_opensInTheDesktopsBrowser_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("a link") << u"dom.click(document.getElementById('same')); return true;"_s;
        QTest::newRow("a link for a new window") << u"dom.click(document.getElementById('blank')); return true;"_s;
        QTest::newRow("window.open") << u"window.open(document.getElementById('same').href); return true;"_s;
    }

    void otherSite_opensInTheDesktopsBrowser()
    {
        QFETCH(QString, script);
        loadSitePage();
        run(script);

        QTRY_COMPARE_WITH_TIMEOUT(m_desktop->opened, QList<QUrl>{elsewhere(u"/portfolio"_s)}, kPageTimeoutMs);
        // A link in the pane itself starts a load first, which the status line shows until it ends.
        QTRY_COMPARE_WITH_TIMEOUT(m_form->lbl_status->fullText(), u"Открыто в браузере: elsewhere.test"_s,
                                  kPageTimeoutMs);
        // The site's own link still opens its separate window, and the pane stays where it was.
        run(u"dom.click(document.getElementById('own')); return true;"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_form->wb->popupWindows().size(), 1, kPageTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_form->wb->popupWindows().constFirst()->page()->url(), m_site.url(u"/jobs/1"_s),
                                  kPageTimeoutMs);
        QCOMPARE(m_form->wb->url(), m_site.url(u"/links/"_s));
        QVERIFY(m_elsewhere.requestsFor(u"/portfolio"_s).isEmpty());
        QCOMPARE(m_desktop->opened.size(), 1);
    }

    // A payment step or a sign-in service: the site sends the pane there itself.
    void redirectOfTheSite_staysInThePane()
    {
        loadSitePage();
        run(u"dom.click(document.getElementById('pay')); return true;"_s);
        QVERIFY(orvika::testing::waitForPageAt(*m_form->wb, elsewhere(u"/checkout"_s)));
        QCOMPARE(m_elsewhere.requestsFor(u"/checkout"_s).size(), 1);
        QVERIFY(m_desktop->opened.isEmpty());
        QVERIFY(m_form->wb->popupWindows().isEmpty());
    }

    void otherScheme_isNotHandedOver_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("mailto") << u"mail"_s;
        QTest::newRow("an application's own scheme") << u"tg"_s;
    }

    void otherScheme_isNotHandedOver()
    {
        QFETCH(QString, id);
        loadSitePage();
        run(u"dom.click(document.getElementById('%1')); return true;"_s.arg(id));
        // Whatever the link set off has been dealt with before a later page loads.
        QVERIFY(loadAndWait(*m_form->wb, m_site.url(u"/jobs/1"_s)));
        QVERIFY2(m_desktop->opened.isEmpty(), qPrintable(QUrl::toStringList(m_desktop->opened).join(u' ')));
        QVERIFY(m_form->wb->popupWindows().isEmpty());
    }

    // With the option on and saved, other sites open in the program as they used to.
    void withTheOption_otherSitesOpenInTheProgram()
    {
        m_form->chbx_foreign_sites->setChecked(true);
        orvika::testing::MessageBoxWatcher boxes;
        m_form->BitBtn1->click();
        QCOMPARE(boxes.texts(), QStringList{u"Записано"_s});
        QVERIFY(m_fixture->settings.readIni().contains("foreign_sites_in_program=1"));
        loadSitePage();
        run(u"dom.click(document.getElementById('blank')); return true;"_s);

        QTRY_COMPARE_WITH_TIMEOUT(m_form->wb->popupWindows().size(), 1, kPageTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_form->wb->popupWindows().constFirst()->page()->url(), elsewhere(u"/portfolio"_s),
                                  kPageTimeoutMs);
        QVERIFY(m_desktop->opened.isEmpty());
    }
};

ORVIKA_GUI_TEST_MAIN(ForeignSitesTest)
#include "tst_foreign_sites.moc"
