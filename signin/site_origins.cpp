/*
 * Decides whether an address belongs to the site by comparing normalized origins. originOf()
 * reduces an address to scheme, host and port, and the checks work on that form alone, so path and
 * query play no part. The home origin is fixed at construction, while the URL field's can be
 * replaced later.
 */
#include "site_origins.h"

#include <browser/web_address.h>

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvika::signin {

namespace {

int defaultPort(const QString& scheme)
{
    return scheme == u"https"_s ? 443 : 80;
}

// An IPv6 literal, or a host whose last label is a number (decimal, or hexadecimal after
// "0x"): the URL rules read that as an IPv4 address, which has no subdomains.
bool isIpAddress(const QString& host)
{
    if (host.startsWith(u'['))
        return true;
    const QString last = host.section(u'.', -1);
    const bool hex = last.startsWith(u"0x"_s);
    const QStringView digits = QStringView(last).sliced(hex ? 2 : 0);
    // all_of() is true for no characters, so an empty label is ruled out first, while a bare "0x"
    // still counts as a number.
    return !last.isEmpty() && std::all_of(digits.begin(), digits.end(), [hex](QChar c) {
        return (c >= u'0' && c <= u'9') || (hex && ((c >= u'a' && c <= u'f')));
    });
}

} // namespace

QString Origin::serialized() const
{
    return scheme + u"://"_s + host + (port == defaultPort(scheme) ? QString() : u':' + QString::number(port));
}

SiteOrigins::SiteOrigins(const QUrl& homeUrl)
    : m_homeUrl(homeUrl)
    , m_home(originOf(homeUrl))
{
    // For an IP address the host stays empty, and contains() then skips its suffix test.
    if (m_home && !isIpAddress(m_home->host))
        m_subdomainsOf = m_home->host;
    setSiteAddress(homeUrl.toString());
}

std::optional<Origin> SiteOrigins::originOf(const QUrl& url)
{
    if (!browser::isWebAddress(url))
        return std::nullopt;
    Origin origin;
    origin.scheme = url.scheme().toLower();
    // The encoded form turns an international name into its ASCII (punycode) form.
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host.isEmpty())
        return std::nullopt;
    // QUrl gives an IPv6 host without brackets, and a colon occurs in no other kind of host, so it
    // marks where to put them back.
    origin.host = host.contains(u':') ? u'[' + host + u']' : host;
    origin.port = url.port(defaultPort(origin.scheme));
    return origin;
}

void SiteOrigins::setSiteAddress(const QString& address)
{
    const std::optional<QUrl> url = browser::webAddressFromText(address, m_homeUrl);
    // Text that gives no address clears the previous one instead of keeping it.
    m_siteAddress = url ? originOf(*url) : std::nullopt;
}

bool SiteOrigins::isNamed(const QUrl& url) const
{
    const std::optional<Origin> origin = originOf(url);
    return origin && (origin == m_home || origin == m_siteAddress);
}

bool SiteOrigins::contains(const QUrl& url) const
{
    const std::optional<Origin> origin = originOf(url);
    if (!origin)
        return false;
    if (origin == m_home || origin == m_siteAddress)
        return true;
    // The dot in front makes the match end at a label: with the home host "example.com",
    // "a.example.com" passes and "myexample.com" does not.
    return !m_subdomainsOf.isEmpty() && origin->scheme == u"https"_s && origin->port == 443
        && origin->host.endsWith(u'.' + m_subdomainsOf);
}

QJsonObject SiteOrigins::toJson() const
{
    QJsonArray origins;
    for (const std::optional<Origin>& origin : {m_home, m_siteAddress}) {
        if (origin)
            origins.append(origin->serialized());
    }
    return {{u"origins"_s, origins}, {u"subdomainsOf"_s, m_subdomainsOf}};
}

} // namespace orvika::signin
