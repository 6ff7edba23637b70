/*
 * Joins the origin rule of SiteOrigins with fixed facts of the site's markup and hands both to
 * page scripts as one JSON object. The rule comes in two widths: the full one, and a background
 * one limited to named origins and those where a sign-in has succeeded. Each width exists as a C++
 * check and as JSON, and the two have to agree.
 */
#include "site.h"

#include "signed_in_origins.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace orvika::signin {

// The notification address is joined as plain text, so the home address has to end in a slash.
Site::Site(const QUrl& homeUrl)
    : m_homeUrl(homeUrl)
    , m_notificationPage(homeUrl.toString() + u"notification/"_s)
    , m_origins(homeUrl)
{
}

bool Site::isNotificationPage(const QUrl& address) const
{
    constexpr auto bare = QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::NormalizePathSegments;
    return address.adjusted(bare) == m_notificationPage.adjusted(bare);
}

bool Site::showsSignInForm(const QUrl& page, bool hasPasswordInput) const
{
    return hasPasswordInput && contains(page);
}

QJsonObject Site::toJson() const
{
    QJsonObject json = m_origins.toJson();
    json.insert(u"entryLinkWord"_s, kEntryLinkWord.toString());
    json.insert(u"loginId"_s, kLoginId.toString());
    json.insert(u"passwordId"_s, kPasswordId.toString());
    json.insert(u"submitMarker"_s, kSubmitMarker.toString());
    json.insert(u"newWindowMarker"_s, kNewWindowMarker.toString());
    return json;
}

bool Site::takesBackgroundSignIn(const QUrl& page, const SignedInOrigins& signedIn) const
{
    return contains(page) && (m_origins.isNamed(page) || signedIn.contains(page));
}

QJsonObject Site::toJsonForBackgroundSignIn(const SignedInOrigins& signedIn) const
{
    QJsonObject json = toJson();
    QJsonArray origins = json.value(u"origins"_s).toArray();
    for (const QString& origin : signedIn.serialized()) {
        // A remembered origin may have left the site since, for example when the URL field
        // changed, so it is checked again here.
        if (contains(QUrl(origin)) && !origins.contains(origin))
            origins.append(origin);
    }
    json.insert(u"origins"_s, origins);
    // Clears the subdomain rule, so that a subdomain passes only as one of the origins listed
    // above.
    json.insert(u"subdomainsOf"_s, QString());
    return json;
}

browser::SitePredicate Site::rule(std::shared_ptr<const Site> site)
{
    return [site = std::move(site)](const QUrl& url) { return site->contains(url); };
}

} // namespace orvika::signin
