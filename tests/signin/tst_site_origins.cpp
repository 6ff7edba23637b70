/*
 * Checks, with table rows, which pages count as the site's own, where a background sign-in is
 * allowed, how origins are written for the page script, and which typed text opens as a web
 * address. QtTest runs each test once for every row of the function with the same name plus _data,
 * and QFETCH reads the columns by name and type. Each row builds its own objects, so the order of
 * rows does not matter. The only state on disk is a file in a temporary directory that lives for
 * one row.
 */
#include "site_address_cases.h"
#include <browser/web_address.h>
#include <signin/signed_in_origins.h>
#include <signin/site.h>
#include <signin/site_origins.h>

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using orvika::signin::SiteOrigins;

// Whose page is it, decided without a window: the site's origins and the URL field's rule.
class SiteOriginsTest final : public QObject
{
    Q_OBJECT

private slots:
    // The shared rows have to supply the columns home, urlField, page and onSite, because the test
    // below fetches exactly these names and types.
    void contains_acceptsOnlyTheSitesOrigins_data() { orvika::testing::addSiteAddressCases(); }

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

    // The watcher signs in where nobody sees it only on the origins the user named and on
    // those where a sign-in has succeeded, which the profile keeps across restarts; a
    // subdomain that the site's pages merely led to is left to the visible sign-in.
    void backgroundSignIn_onlyOnNamedOriginsAndWhereASignInSucceeded_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("signedInOn"); // empty: nowhere yet
        QTest::addColumn<bool>("takes");
        const QString files = u"https://files.orvika.example/login"_s;
        QTest::newRow("the home address's origin") << u"https://orvika.example/login"_s << QString() << true;
        QTest::newRow("the URL field's origin") << u"http://jobs.test:8080/login"_s << QString() << true;
        QTest::newRow("a subdomain, no sign-in there yet") << files << QString() << false;
        // A success on one subdomain must not open its sibling: id.orvika.example is remembered,
        // yet files.orvika.example still expects false.
        QTest::newRow("a subdomain, another one signed in") << files << u"https://id.orvika.example/"_s << false;
        // The remembered address ends in /x and the page in /login, so the match has to go by
        // origin and not by the whole address.
        QTest::newRow("a subdomain where a sign-in succeeded") << files << u"https://files.orvika.example/x"_s << true;
        // Here the page's exact origin is remembered and the answer is still false, so being
        // remembered is not enough: the origin must also belong to the site.
        QTest::newRow("another site, signed in there by hand")
            << u"https://evil.test/login"_s << u"https://evil.test/"_s << false;
    }

    void backgroundSignIn_onlyOnNamedOriginsAndWhereASignInSucceeded()
    {
        QFETCH(QString, page);
        QFETCH(QString, signedInOn);
        QFETCH(bool, takes);
        QTemporaryDir profile;
        const QString file = QDir(profile.path()).filePath(u"signed-in.json"_s);
        orvika::signin::Site site{QUrl(u"https://orvika.example/"_s)};
        site.setSiteAddress(u"http://jobs.test:8080/"_s);
        // The temporary object is gone when this statement ends, so the next one can learn of the
        // sign-in only from the file. For rows with an empty signedInOn nothing is remembered, and
        // the reader starts from a path where no file was made.
        if (!signedInOn.isEmpty())
            orvika::signin::SignedInOrigins(file).remember(QUrl(signedInOn));
        const orvika::signin::SignedInOrigins signedIn(file); // as the next start reads them
        QCOMPARE(site.takesBackgroundSignIn(QUrl(page), signedIn), takes);

        // The page script's copy of the rule says the same.
        const QJsonObject rule = site.toJsonForBackgroundSignIn(signedIn);
        QCOMPARE(rule.value(u"subdomainsOf"_s).toString(), QString());
        const std::optional<orvika::signin::Origin> origin = SiteOrigins::originOf(QUrl(page));
        // The next line dereferences the optional; QVERIFY leaves the function on failure, so an
        // empty one is never read.
        QVERIFY(origin);
        QCOMPARE(rule.value(u"origins"_s).toArray().contains(origin->serialized()), takes);
    }

    // The page script compares the document's location.origin with these texts, so they
    // are written the way the engine writes an origin.
    void toJson_namesTheOriginsAsAPageWritesThem_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("urlField");
        QTest::addColumn<QStringList>("origins");
        QTest::addColumn<QString>("subdomainsOf");
        // The host loses its capitals and its trailing dot, the path /x is dropped, and port 8080
        // stays because it is not the default for http.
        QTest::newRow("names") << u"https://Orvika.Example./"_s << u"http://jobs.test:8080/x"_s
                               << QStringList{u"https://orvika.example"_s, u"http://jobs.test:8080"_s}
                               << u"orvika.example"_s;
        // Port 443 is the default for https and drops out, so both addresses give the same text.
        // The list is expected to hold it twice; removing duplicates would fail this row.
        QTest::newRow("international name")
            << u"https://биржа.example/"_s << u"https://биржа.example:443/"_s
            << QStringList{u"https://xn--80abph4b.example"_s, u"https://xn--80abph4b.example"_s}
            << u"xn--80abph4b.example"_s;
        // An IP address has no subdomains, so subdomainsOf is empty; the IPv6 host keeps its
        // brackets.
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
        // Comparing whole lists also fixes count and order: the home address's origin first, then
        // the URL field's.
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
        // By URL syntax alone this could be read as scheme "localhost" with path "8765". The row
        // wants host and port, with the scheme taken from home, while "javascript:alert(1)" below
        // must still count as a scheme and be refused.
        QTest::newRow("host and port, nothing after") << u"localhost:8765"_s << https << u"https://localhost:8765/"_s;
        QTest::newRow("javascript:") << u"javascript:alert(document.cookie)"_s << https << QString();
        QTest::newRow("javascript: in mixed case") << u"JavaScript:alert(1)"_s << https << QString();
        QTest::newRow("data:") << u"data:text/html,<script>alert(1)</script>"_s << https << QString();
        QTest::newRow("file:") << u"file:///etc/passwd"_s << https << QString();
        QTest::newRow("ftp:") << u"ftp://www.example.test/"_s << https << QString();
        QTest::newRow("about:") << u"about:blank"_s << https << QString();
        // Without the two slashes the name is a path and the host is empty; the text is refused,
        // not repaired.
        QTest::newRow("http without a host") << u"http:www.example.test"_s << https << QString();
        QTest::newRow("empty") << QString() << https << QString();
        QTest::newRow("blanks only") << u"   "_s << https << QString();
        // A path is not resolved against home, although home has a host that could complete it.
        QTest::newRow("a path only") << u"/notification/"_s << https << QString();
        QTest::newRow("a blank inside the host") << u"www.exa mple.test"_s << https << QString();
        // Ports end at 65535, so 99999 makes the address invalid.
        QTest::newRow("a port out of range") << u"localhost:99999/"_s << http << QString();
    }

    void urlField_opensOnlyHttpAndHttps()
    {
        QFETCH(QString, text);
        QFETCH(QString, home);
        QFETCH(QString, opened);
        const std::optional<QUrl> url = orvika::browser::webAddressFromText(text, QUrl(home));
        // No result becomes an empty string, which is what the refused rows expect. FullyEncoded
        // keeps the blank visible as %20 in the compared text.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), opened);
    }
};

// No application object is created, so the code under test has to work without an event loop.
QTEST_APPLESS_MAIN(SiteOriginsTest)
#include "tst_site_origins.moc"
