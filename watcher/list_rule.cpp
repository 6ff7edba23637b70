/*
 * Turns list rules and page addresses into JSON arguments for the page steps, and turns the steps'
 * loosely typed answers back into checked structures. A rule is accepted from storage or from a
 * page only when both selectors are non-blank. Answers that lack the expected fields end in a
 * message or an unmatched listing, so callers need not inspect the raw value.
 */
#include "list_rule.h"

#include <browser/page_script.h>
#include <signin/site.h>

using namespace Qt::StringLiterals;

namespace orvika::watcher {

QJsonObject ListRule::toJson() const
{
    return {{u"item"_s, item}, {u"links"_s, links}};
}

std::optional<ListRule> ListRule::fromJson(const QJsonObject& json)
{
    const QJsonValue item = json.value(u"item"_s);
    const QJsonValue links = json.value(u"links"_s);
    // Checked before conversion, since toString() would turn a number or a missing key into an
    // empty text without a sign of the wrong type.
    if (!item.isString() || !links.isString())
        return std::nullopt;
    ListRule rule{item.toString(), links.toString()};
    if (!rule.isValid())
        return std::nullopt;
    return rule;
}

const QString& deriveListRuleStep()
{
    return browser::stepBody(u"derive_list_rule"_s);
}

QJsonObject deriveListRuleArguments(const QUrl& link, std::optional<QPoint> point)
{
    QJsonObject args{{u"href"_s, link.toString(QUrl::FullyEncoded)}};
    if (point) {
        args.insert(u"x"_s, point->x());
        args.insert(u"y"_s, point->y());
    }
    return args;
}

std::variant<DerivedRule, QString> readDerivedRule(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    // A value that is no map converts to an empty one, so a step that returned nothing also ends
    // here, with no reason given, and gets the general message.
    if (!map.value(u"ok"_s).toBool()) {
        const QString why = map.value(u"why"_s).toString();
        return why.isEmpty() ? u"страница не ответила"_s : why;
    }
    const QVariantMap rule = map.value(u"rule"_s).toMap();
    DerivedRule derived;
    derived.rule = {rule.value(u"item"_s).toString(), rule.value(u"links"_s).toString()};
    // An answer marked ok but lacking a selector is treated like no answer, so a DerivedRule
    // handed out always has a valid rule.
    if (!derived.rule.isValid())
        return u"страница не ответила"_s;
    derived.count = map.value(u"count"_s).toInt();
    derived.texts = map.value(u"texts"_s).toStringList();
    return derived;
}

const QString& listWatchedLinksStep()
{
    return browser::stepBody(u"list_watched_links"_s);
}

QJsonObject listWatchedLinksArguments(const signin::Site& site, const ListRule& rule)
{
    return {{u"site"_s, site.toJson()}, {u"rule"_s, rule.toJson()}};
}

bool isTheListPage(const QUrl& shown, const QUrl& asked)
{
    // Scheme, host and path still count: "/list/?p=2#top" equals "/list" on the same host, but
    // "/list/2" does not.
    const auto where = [](const QUrl& address) {
        return address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    };
    return where(shown) == where(asked);
}

WatchedListing readWatchedListing(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    WatchedListing listing;
    listing.page = QUrl(map.value(u"href"_s).toString());
    listing.hasPasswordInput = map.value(u"passwd"_s).toBool();
    // Tells a real 0 from a missing or non-numeric count, as toInt() gives 0 for both. On the
    // early return the page address and the password flag are already filled in.
    bool counted = false;
    const int matched = map.value(u"matched"_s).toInt(&counted);
    if (!counted)
        return listing;
    listing.matched = matched;
    for (const QVariant& entry : map.value(u"links"_s).toList()) {
        const QVariantMap link = entry.toMap();
        const QUrl address(link.value(u"href"_s).toString());
        // Entries without a usable address are dropped but `matched` is not lowered, so it can
        // exceed the number of items.
        if (address.isValid() && !address.isEmpty())
            listing.items.append({address, link.value(u"text"_s).toString(), link.value(u"context"_s).toString()});
    }
    return listing;
}

} // namespace orvika::watcher
