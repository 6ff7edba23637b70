/*
 * Fills a Qt Test table with page addresses and the expected verdict on whether the page belongs
 * to the site. The rows go through a named home over https, an IPv4 home, variations of the URL
 * field, an international home name and an IPv6 home. Together they fix two ways to pass: through
 * the home address, whose subdomains count when it is a name, or through the URL field, which adds
 * its own origin and nothing more. It has to be called from a test's data function, where columns
 * and rows can be added.
 */
#pragma once

#include <QString>
#include <QTest>

namespace orvika::testing {

// Whose page is it: one table of addresses for both places the site's rule is decided, the
// program (before anything is put into a script) and the page script (right before it acts),
// which must agree on every row. Columns: the home address, the URL field's text, the page's
// address, and whether that page is the site's.
inline void addSiteAddressCases()
{
    using namespace Qt::StringLiterals;
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("urlField");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("onSite");

    const QString home = u"https://orvika.example/"_s;
    // Streams the values in the order of the columns above; the two must stay in step, since
    // QFETCH reads them by column name.
    const auto row = [](const char* name, const QString& home, const QString& urlField, const QString& page,
                        bool onSite) { QTest::newRow(name) << home << urlField << page << onSite; };
    row("the home page", home, home, u"https://orvika.example/login/?a=b"_s, true);
    // 443 is the default port of https, so this is the same origin as the address without a port.
    row("the default port written out", home, home, u"https://orvika.example:443/"_s, true);
    row("another port of the home host", home, home, u"https://orvika.example:8443/"_s, false);
    row("another scheme of the home host", home, home, u"http://orvika.example/"_s, false);
    row("a subdomain of the home host", home, home, u"https://www.orvika.example/"_s, true);
    row("a deeper subdomain of the home host", home, home, u"https://a.b.orvika.example/"_s, true);
    row("a subdomain over http", home, home, u"http://www.orvika.example/"_s, false);
    row("a subdomain on another port", home, home, u"https://www.orvika.example:8443/"_s, false);
    // The text does end in "orvika.example", but no dot stands before it. A plain suffix
    // comparison would wrongly let this page through.
    row("a name that only ends like the home host", home, home, u"https://evilorvika.example/"_s, false);
    row("the home host's parent", home, home, u"https://example/"_s, false);
    row("upper case", home, home, u"HTTPS://WWW.ORVIKA.EXAMPLE/"_s, true);
    row("a trailing dot", home, home, u"https://orvika.example./"_s, true);
    row("a trailing dot on a subdomain", home, home, u"https://www.orvika.example./"_s, true);
    row("a trailing dot on the home address", u"https://orvika.example./"_s, home, u"https://orvika.example/"_s, true);
    row("a page that is no web page", home, home, u"data:text/html,<p>x</p>"_s, false);
    row("the engine's blank page", home, home, u"about:blank"_s, false);

    const QString ipHome = u"http://127.0.0.1:8765/"_s;
    row("home host an IP address: its origin", ipHome, ipHome, u"http://127.0.0.1:8765/login/"_s, true);
    row("home host an IP address: another port", ipHome, ipHome, u"http://127.0.0.1:8766/"_s, false);
    // Read as text, 1.127.0.0.1 ends in ".127.0.0.1"; the subdomain rule must not be applied to an
    // address made of numbers.
    row("home host an IP address: no subdomains", ipHome, ipHome, u"https://1.127.0.0.1/"_s, false);
    row("home host an IP address: another name for it", ipHome, ipHome, u"http://localhost:8765/"_s, false);

    const QString field = u"http://jobs.example.test:8080/"_s;
    row("the URL field's origin", home, field, u"http://jobs.example.test:8080/login/"_s, true);
    row("a subdomain of the URL field's host", home, field, u"http://sub.jobs.example.test:8080/"_s, false);
    row("an https subdomain of the URL field's host", home, field, u"https://sub.jobs.example.test/"_s, false);
    row("the URL field's host on the home scheme", home, field, u"https://jobs.example.test:8080/"_s, false);
    // This page passes as the URL field's own origin, http on port 80, not through the home
    // address. The next row shows that port 8080 gains nothing from it.
    row("an http URL field leaves the home host https only", home, u"http://orvika.example/"_s,
        u"http://orvika.example/"_s, true);
    row("... and no other port of it", home, u"http://orvika.example/"_s, u"http://orvika.example:8080/"_s, false);
    // The bare host is read with the home's https, so the https page passes and the http page in
    // the next row does not.
    row("the URL field without a scheme takes the home's", home, u"jobs.example.test"_s,
        u"https://jobs.example.test/"_s, true);
    row("the URL field without a scheme: not over http", home, u"jobs.example.test"_s, u"http://jobs.example.test/"_s,
        false);
    // An unusable URL field must not spoil the home rule either: the home page still passes.
    row("a javascript: URL field adds nothing", home, u"javascript:alert(1)"_s, u"https://orvika.example/"_s, true);
    row("an ftp URL field adds nothing", home, u"ftp://jobs.example.test/"_s, u"http://jobs.example.test/"_s, false);
    // Page and field are the same text here and the page is still refused, so equality alone is
    // not enough.
    row("a file: URL field adds nothing", home, u"file:///tmp/a.html"_s, u"file:///tmp/a.html"_s, false);

    const QString idnHome = u"https://биржа.example/"_s;
    // The page gives the name in its ASCII form and the home address in Unicode; both have to be
    // brought to one form before they are compared.
    row("an international home name, as the page names it", idnHome, idnHome, u"https://xn--80abph4b.example/"_s, true);
    row("an international home name, in Unicode", idnHome, idnHome, u"https://www.БИРЖА.example/"_s, true);
    row("an international name of another site", idnHome, idnHome, u"https://пример.example/"_s, false);

    const QString v6Home = u"http://[::1]:8080/"_s;
    // 0:0::1 is another spelling of ::1, so the addresses have to be compared by value and not as
    // written.
    row("an IPv6 home: its origin", v6Home, v6Home, u"http://[0:0::1]:8080/x"_s, true);
    row("an IPv6 home: another port", v6Home, v6Home, u"http://[::1]:8081/"_s, false);
    row("an IPv6 home: the IPv4 loopback", v6Home, v6Home, u"http://127.0.0.1:8080/"_s, false);
}

} // namespace orvika::testing
