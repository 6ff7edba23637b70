#include "site_isolation.h"

#include <signin/site_origins.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QHostAddress>
#include <QUrl>
#include <QtGlobal>

#include <algorithm>

namespace orvika::app {

namespace {

constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// The home origin, and its subdomains' in the engine's "[*.]" form, which isolates each of
// them apart; an IP address has no subdomains.
QByteArray siteOriginPatterns(const QUrl& homeUrl)
{
    const std::optional<signin::Origin> home = signin::SiteOrigins::originOf(homeUrl);
    if (!home)
        return {};
    const QByteArray origin = home->serialized().toUtf8();
    if (home->host.startsWith(u'[') || !QHostAddress(home->host).isNull())
        return origin;
    const QByteArray scheme = home->scheme.toUtf8() + "://";
    return origin + ',' + scheme + "[*.]" + origin.mid(scheme.size());
}

} // namespace

void isolateSitesInTheirOwnProcesses(const QUrl& homeUrl)
{
    const QByteArray before = qgetenv(kVariable);
    QByteArrayList flags = before.isEmpty() ? QByteArrayList() : before.split(' ');
    if (!flags.contains("--site-per-process"))
        flags << "--site-per-process";
    // Origins the user isolates already stay isolated, beside the site's.
    if (const QByteArray patterns = siteOriginPatterns(homeUrl); !patterns.isEmpty()) {
        static constexpr char kSwitch[] = "--isolate-origins=";
        auto given = std::find_if(flags.begin(), flags.end(),
                                  [](const QByteArray& flag) { return flag.startsWith(kSwitch); });
        if (given == flags.end())
            flags << kSwitch + patterns;
        else if (!given->split('=').value(1).split(',').contains(patterns.split(',').constFirst()))
            *given += (given->endsWith('=') ? "" : ",") + patterns;
    }
    qputenv(kVariable, flags.join(' '));
}

} // namespace orvika::app
