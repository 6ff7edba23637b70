#pragma once

#include "site_origins.h"
#include <browser/site_predicate.h>

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace orvika::signin {

class SignedInOrigins;

// The exchange the program signs in to, in one place: which pages are its (its origins, by
// the one origin rule), where its notification page is, and the facts of its markup that the
// page steps rely on. Every page script gets toJson() as its "site" argument, so no script
// and no other class writes one of these facts itself.
class Site final
{
    Q_DISABLE_COPY_MOVE(Site)

public:
    // The word in the markup of the home page's link to the sign-in form.
    static constexpr QStringView kEntryLinkWord = u"Вход";
    // The ids of the sign-in form's inputs.
    static constexpr QStringView kLoginId = u"login";
    static constexpr QStringView kPasswordId = u"passwd";
    // What the markup of the form's submit input holds.
    static constexpr QStringView kSubmitMarker = u"name=\"submit\"";
    // What the markup of a link holds that asks for a new window: one notification on the
    // notification page.
    static constexpr QStringView kNewWindowMarker = u"target=\"_blank\"";

    explicit Site(const QUrl& homeUrl);

    const QUrl& homeUrl() const { return m_homeUrl; }
    const QUrl& notificationPage() const { return m_notificationPage; }

    // The URL field's address as last loaded or saved: with the home address, it names the
    // site's origins.
    void setSiteAddress(const QString& address) { m_origins.setSiteAddress(address); }
    const SiteOrigins& origins() const { return m_origins; }
    bool contains(const QUrl& url) const { return m_origins.contains(url); }

    // Whether the address shows the notification page, whatever query or fragment it carries.
    bool isNotificationPage(const QUrl& address) const;
    // Whether a document shows the site's sign-in form: a page of the site that holds the
    // password input (as a page script found it).
    bool showsSignInForm(const QUrl& page, bool hasPasswordInput) const;

    // The origin rule and the markup facts, for a page script's "site" argument:
    // {"origins", "subdomainsOf", "entryLinkWord", "loginId", "passwordId", "submitMarker",
    // "newWindowMarker"}.
    QJsonObject toJson() const;

    // Whether a sign-in that nobody watches (the watcher's) may fill the form on this page:
    // the home address's origin, the URL field's, or one where a sign-in has succeeded; not a
    // subdomain the site's pages only led to.
    bool takesBackgroundSignIn(const QUrl& page, const SignedInOrigins& signedIn) const;
    // toJson() with that narrower rule, for the background sign-in's page scripts.
    QJsonObject toJsonForBackgroundSignIn(const SignedInOrigins& signedIn) const;

    // The origin rule as a predicate for the parts that take one; it keeps the site alive.
    static browser::SitePredicate rule(std::shared_ptr<const Site> site);

private:
    QUrl m_homeUrl;
    QUrl m_notificationPage;
    SiteOrigins m_origins;
};

} // namespace orvika::signin
