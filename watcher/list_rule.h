#pragma once

#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>
#include <variant>

namespace orvika::signin {
class Site;
} // namespace orvika::signin

namespace orvika::watcher {

// Which links of a watched page belong to its list: two CSS selectors that the page derived
// from one link the user clicked, never written by the user. `item` names the list's items,
// anchored at the list's container; `links` the link inside each of them.
struct ListRule
{
    QString item;
    QString links;

    bool isValid() const { return !item.trimmed().isEmpty() && !links.trimmed().isEmpty(); }

    // {"item", "links"}, as the listing step takes it and a store may keep it.
    QJsonObject toJson() const;
    // Nothing unless both selectors are there, as texts that are not blank.
    static std::optional<ListRule> fromJson(const QJsonObject& json);

    friend bool operator==(const ListRule&, const ListRule&) = default;
};

// The rule the page derived, with what it matches there now, for the user to judge.
struct DerivedRule
{
    ListRule rule;
    int count = 0;     // how many links of the page the rule matches
    QStringList texts; // the first three of them, as the page shows them
};

// The body of the page step that derives a rule from a link in the pane's page, and its
// arguments: the link's absolute address and, when known, the point clicked, in CSS pixels of
// the top document (the view's position divided by the page's zoom factor). The point tells
// apart links to the same address; without it the first link to the address is taken.
const QString& deriveListRuleStep();
QJsonObject deriveListRuleArguments(const QUrl& link, std::optional<QPoint> point);

// Reads that step's answer: the rule, or why there is none, in words for the user
// ("ссылка не входит в список").
std::variant<DerivedRule, QString> readDerivedRule(const QVariant& value);

// Whether a document at `shown` is the watched page `asked`: the same address but for its
// query (a site may reorder or complete it) and fragment.
bool isTheListPage(const QUrl& shown, const QUrl& asked);

// One link of a watched list.
struct WatchedItem
{
    QUrl address;
    QString text;    // the link's own text
    QString context; // the text of its whole item, blanks collapsed, at most 600 characters

    friend bool operator==(const WatchedItem&, const WatchedItem&) = default;
};

// What the listing step found in a document.
struct WatchedListing
{
    QUrl page;                     // the document's address as the page saw it
    bool hasPasswordInput = false; // the sign-in form's password input
    // How many links the rule matches, an address that comes twice counted twice: 0 when the
    // page's markup no longer fits the rule, -1 when the rule is no selector.
    int matched = -1;
    QList<WatchedItem> items; // in document order, one for each address
};

// The body of the page step that lists the links a rule matches in a document, and its
// arguments.
const QString& listWatchedLinksStep();
QJsonObject listWatchedLinksArguments(const signin::Site& site, const ListRule& rule);

// Reads the listing step's answer; an answer of another shape lists nothing and matches -1.
WatchedListing readWatchedListing(const QVariant& value);

} // namespace orvika::watcher
