#include <browser/web_address.h>
#include <signin/site_origins.h>

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using orvika::signin::SiteOrigins;

// Whose page is it, decided without a window: the site's origins and the URL field's rule.
class SiteOriginsTest final : public QObject
{
    Q_OBJECT

private slots:
    void contains_acceptsOnlyTheSitesOrigins_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("urlField");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("onSite");

        const QString home = u"https://orvika.example/"_s;
        const auto row = [](const char* name, const QString& home, const QString& urlField, const QString& page,
                            bool onSite) { QTest::newRow(name) << home << urlField << page << onSite; };
        row("the home page", home, home, u"https://orvika.example/login/?a=b"_s, true);
        row("the default port written out", home, home, u"https://orvika.example:443/"_s, true);
        row("another port of the home host", home, home, u"https://orvika.example:8443/"_s, false);
        row("another scheme of the home host", home, home, u"http://orvika.example/"_s, false);
        row("a subdomain of the home host", home, home, u"https://www.orvika.example/"_s, true);
        row("a deeper subdomain of the home host", home, home, u"https://a.b.orvika.example/"_s, true);
        row("a subdomain over http", home, home, u"http://www.orvika.example/"_s, false);
        row("a subdomain on another port", home, home, u"https://www.orvika.example:8443/"_s, false);
        row("a name that only ends like the home host", home, home, u"https://evilorvika.example/"_s, false);
        row("the home host's parent", home, home, u"https://example/"_s, false);
        row("upper case", home, home, u"HTTPS://WWW.ORVIKA.EXAMPLE/"_s, true);
        row("a trailing dot", home, home, u"https://orvika.example./"_s, true);
        row("a trailing dot on a subdomain", home, home, u"https://www.orvika.example./"_s, true);
        row("a trailing dot on the home address", u"https://orvika.example./"_s, home, u"https://orvika.example/"_s,
            true);
        row("a page that is no web page", home, home, u"data:text/html,<p>x</p>"_s, false);
        row("the engine's blank page", home, home, u"about:blank"_s, false);

        const QString ipHome = u"http://127.0.0.1:8765/"_s;
        row("home host an IP address: its origin", ipHome, ipHome, u"http://127.0.0.1:8765/login/"_s, true);
        row("home host an IP address: another port", ipHome, ipHome, u"http://127.0.0.1:8766/"_s, false);
        row("home host an IP address: no subdomains", ipHome, ipHome, u"https://1.127.0.0.1/"_s, false);
        row("home host an IP address: another name for it", ipHome, ipHome, u"http://localhost:8765/"_s, false);

        const QString field = u"http://jobs.example.test:8080/"_s;
        row("the URL field's origin", home, field, u"http://jobs.example.test:8080/login/"_s, true);
        row("a subdomain of the URL field's host", home, field, u"http://sub.jobs.example.test:8080/"_s, false);
        row("an https subdomain of the URL field's host", home, field, u"https://sub.jobs.example.test/"_s, false);
        row("the URL field's host on the home scheme", home, field, u"https://jobs.example.test:8080/"_s, false);
        row("an http URL field leaves the home host https only", home, u"http://orvika.example/"_s,
            u"http://orvika.example/"_s, true);
        row("... and no other port of it", home, u"http://orvika.example/"_s, u"http://orvika.example:8080/"_s, false);
        row("the URL field without a scheme takes the home's", home, u"jobs.example.test"_s,
            u"https://jobs.example.test/"_s, true);
        row("the URL field without a scheme: not over http", home, u"jobs.example.test"_s,
            u"http://jobs.example.test/"_s, false);
        row("a javascript: URL field adds nothing", home, u"javascript:alert(1)"_s, u"https://orvika.example/"_s, true);
        row("an ftp URL field adds nothing", home, u"ftp://jobs.example.test/"_s, u"http://jobs.example.test/"_s,
            false);
        row("a file: URL field adds nothing", home, u"file:///tmp/a.html"_s, u"file:///tmp/a.html"_s, false);

        const QString idnHome = u"https://биржа.example/"_s;
        row("an international home name, as the page names it", idnHome, idnHome, u"https://xn--80abph4b.example/"_s,
            true);
        row("an international home name, in Unicode", idnHome, idnHome, u"https://www.БИРЖА.example/"_s, true);
        row("an international name of another site", idnHome, idnHome, u"https://пример.example/"_s, false);

        const QString v6Home = u"http://[::1]:8080/"_s;
        row("an IPv6 home: its origin", v6Home, v6Home, u"http://[0:0::1]:8080/x"_s, true);
        row("an IPv6 home: another port", v6Home, v6Home, u"http://[::1]:8081/"_s, false);
        row("an IPv6 home: the IPv4 loopback", v6Home, v6Home, u"http://127.0.0.1:8080/"_s, false);
    }

    void contains_acceptsOnlyTheSitesOrigins()
    {
        QFETCH(QString, home);
        QFETCH(QString, urlField);
        QFETCH(QString, page);
        QFETCH(bool, onSite);
        SiteOrigins origins{QUrl(home)};
        origins.setSiteAddress(urlField);
        QCOMPARE(origins.contains(QUrl(page)), onSite);
    }

    // The page script compares the document's location.origin with these texts, so they
    // are written the way the engine writes an origin.
    void toJson_namesTheOriginsAsAPageWritesThem_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("urlField");
        QTest::addColumn<QStringList>("origins");
        QTest::addColumn<QString>("subdomainsOf");
        QTest::newRow("names") << u"https://Orvika.Example./"_s << u"http://jobs.test:8080/x"_s
                               << QStringList{u"https://orvika.example"_s, u"http://jobs.test:8080"_s}
                               << u"orvika.example"_s;
        QTest::newRow("international name")
            << u"https://биржа.example/"_s << u"https://биржа.example:443/"_s
            << QStringList{u"https://xn--80abph4b.example"_s, u"https://xn--80abph4b.example"_s}
            << u"xn--80abph4b.example"_s;
        QTest::newRow("IP addresses") << u"http://127.0.0.1:8765/"_s << u"http://[::1]/"_s
                                      << QStringList{u"http://127.0.0.1:8765"_s, u"http://[::1]"_s} << QString();
        QTest::newRow("URL field not http(s)") << u"https://orvika.example/"_s << u"javascript:alert(1)"_s
                                               << QStringList{u"https://orvika.example"_s} << u"orvika.example"_s;
    }

    void toJson_namesTheOriginsAsAPageWritesThem()
    {
        QFETCH(QString, home);
        QFETCH(QString, urlField);
        QFETCH(QStringList, origins);
        QFETCH(QString, subdomainsOf);
        SiteOrigins site{QUrl(home)};
        site.setSiteAddress(urlField);
        const QJsonObject json = site.toJson();
        QCOMPARE(json.value(u"origins"_s).toArray().toVariantList(), QVariant(origins).toList());
        QCOMPARE(json.value(u"subdomainsOf"_s).toString(), subdomainsOf);
    }

    void urlField_opensOnlyHttpAndHttps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("opened"); // empty: the error box

        const QString https = u"https://orvika.example/"_s;
        const QString http = u"http://127.0.0.1:8765/"_s;
        QTest::newRow("with a scheme") << u"https://www.example.test/jobs?a=1"_s << https
                                       << u"https://www.example.test/jobs?a=1"_s;
        QTest::newRow("http on an https build")
            << u"http://www.example.test/"_s << https << u"http://www.example.test/"_s;
        QTest::newRow("scheme in capitals") << u"HTTP://WWW.Example.TEST"_s << https << u"http://www.example.test/"_s;
        QTest::newRow("a blank in the path, encoded")
            << u"https://www.example.test/a b"_s << https << u"https://www.example.test/a%20b"_s;
        QTest::newRow("blanks around it")
            << u"  https://www.example.test/ \t"_s << https << u"https://www.example.test/"_s;
        QTest::newRow("no scheme, https build") << u"www.example.test"_s << https << u"https://www.example.test/"_s;
        QTest::newRow("no scheme, sample build") << u"127.0.0.1:8765/"_s << http << u"http://127.0.0.1:8765/"_s;
        QTest::newRow("host and port, no scheme") << u"localhost:8765/"_s << http << u"http://localhost:8765/"_s;
        QTest::newRow("host and port, nothing after") << u"localhost:8765"_s << https << u"https://localhost:8765/"_s;
        QTest::newRow("javascript:") << u"javascript:alert(document.cookie)"_s << https << QString();
        QTest::newRow("javascript: in mixed case") << u"JavaScript:alert(1)"_s << https << QString();
        QTest::newRow("data:") << u"data:text/html,<script>alert(1)</script>"_s << https << QString();
        QTest::newRow("file:") << u"file:///etc/passwd"_s << https << QString();
        QTest::newRow("ftp:") << u"ftp://www.example.test/"_s << https << QString();
        QTest::newRow("about:") << u"about:blank"_s << https << QString();
        QTest::newRow("http without a host") << u"http:www.example.test"_s << https << QString();
        QTest::newRow("empty") << QString() << https << QString();
        QTest::newRow("blanks only") << u"   "_s << https << QString();
        QTest::newRow("a path only") << u"/notification/"_s << https << QString();
        QTest::newRow("a blank inside the host") << u"www.exa mple.test"_s << https << QString();
        QTest::newRow("a port out of range") << u"localhost:99999/"_s << http << QString();
    }

    void urlField_opensOnlyHttpAndHttps()
    {
        QFETCH(QString, text);
        QFETCH(QString, home);
        QFETCH(QString, opened);
        const std::optional<QUrl> url = orvika::browser::webAddressFromText(text, QUrl(home));
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), opened);
    }
};

QTEST_APPLESS_MAIN(SiteOriginsTest)
#include "tst_site_origins.moc"
