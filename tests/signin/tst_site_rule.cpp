#include "gui_test_main.h"
#include "local_test_site.h"
#include "pane_waits.h"
#include "site_address_cases.h"
#include <browser/browser_pane.h>
#include <signin/site.h>

#include <QWebEngineProfile>

#include <memory>

using namespace Qt::StringLiterals;
using orvika::testing::LocalTestSite;

// The site's rule is decided twice, in the program before anything goes into a script and in
// the page script right before it writes or clicks: both must give the same answer for every
// address. The page side reads each address with a URL object, which parses it as the
// document's location would.
class SiteRuleTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<orvika::browser::BrowserPane> m_pane;

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.start());
        m_site.setPage(u"/page"_s, "<p>rule</p>");
        m_profile = std::make_unique<QWebEngineProfile>();
        m_pane = std::make_unique<orvika::browser::BrowserPane>(m_profile.get());
        QVERIFY(orvika::testing::loadAndWait(*m_pane, m_site.url(u"/page"_s)));
    }

    void cleanupTestCase()
    {
        m_pane.reset();
        m_profile.reset();
    }

    void pageAndProgram_agreeOnEveryAddress_data() { orvika::testing::addSiteAddressCases(); }

    void pageAndProgram_agreeOnEveryAddress()
    {
        QFETCH(QString, home);
        QFETCH(QString, urlField);
        QFETCH(QString, page);
        QFETCH(bool, onSite);
        orvika::signin::Site site{QUrl(home)};
        site.setSiteAddress(urlField);
        QCOMPARE(site.contains(QUrl(page)), onSite);

        // An address that no URL object takes is no document's location, and nobody's.
        const QString body = u"let location;\n"
                             "try { location = new URL(args.page); } catch (e) { return false; }\n"
                             "return dom.isOnSite(location, args.site);"_s;
        const orvika::browser::StepOutcome inPage = orvika::testing::runStepAndWait(
            *m_pane, body, {{u"site"_s, site.toJson()}, {u"page"_s, page}});
        QVERIFY2(inPage.ok, qPrintable(inPage.error));
        QCOMPARE(inPage.value.toBool(), onSite);
    }
};

ORVIKA_GUI_TEST_MAIN(SiteRuleTest)
#include "tst_site_rule.moc"
