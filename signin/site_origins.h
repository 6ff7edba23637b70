#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvika::signin {

// Whose page a document is: its scheme, its host in ASCII (IDNA) form, lower case, without a
// trailing dot (an IPv6 address in brackets), and its effective port.
struct Origin
{
    QString scheme;
    QString host;
    int port = -1;

    friend bool operator==(const Origin&, const Origin&) = default;

    // As a page's location.origin writes it: the scheme's default port is left out.
    QString serialized() const;
};

// The origins that make up the site: the home address's, the URL field's as last loaded or
// saved, and https subdomains of the home host on the default port. Every decision that
// hands the user's secrets or actions to a page asks contains() before anything is sent.
class SiteOrigins final
{
    Q_DISABLE_COPY_MOVE(SiteOrigins)

public:
    explicit SiteOrigins(const QUrl& homeUrl);

    // The origin of an http or https address; nothing for any other address.
    static std::optional<Origin> originOf(const QUrl& url);

    // The URL field's text as last loaded or saved, read as the URL field reads it. Text
    // that names no http or https page adds no origin.
    void setSiteAddress(const QString& address);

    bool contains(const QUrl& url) const;
    // Whether the page's origin is the home address's or the URL field's: one the user named,
    // not only a subdomain of one.
    bool isNamed(const QUrl& url) const;

    // The same rule for a page script, which checks the document's own location once more
    // at the moment it acts: {"origins": [serialized origins], "subdomainsOf": host or ""}.
    QJsonObject toJson() const;

private:
    QUrl m_homeUrl;
    std::optional<Origin> m_home;
    std::optional<Origin> m_siteAddress;
    QString m_subdomainsOf; // the home host, unless it is an IP address
};

} // namespace orvika::signin
