#include "watched_lists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvika::watcher {

namespace {

QJsonObject toJson(const WatchedList& list)
{
    return {{u"id"_s, list.id},
            {u"page"_s, list.page.toString(QUrl::FullyEncoded)},
            {u"title"_s, list.title},
            {u"rule"_s, list.rule.toJson()},
            {u"on"_s, list.on},
            {u"lookFor"_s, list.lookFor},
            {u"skip"_s, list.skip},
            {u"matched"_s, list.matched},
            {u"firstLookDone"_s, list.firstLookDone}};
}

// An entry the program did not write (no page, no rule) is left out rather than watched
// half-known.
std::optional<WatchedList> fromJson(const QJsonObject& object)
{
    WatchedList list;
    list.id = object.value(u"id"_s).toString();
    list.page = QUrl(object.value(u"page"_s).toString(), QUrl::StrictMode);
    const std::optional<ListRule> rule = ListRule::fromJson(object.value(u"rule"_s).toObject());
    const bool web = list.page.scheme() == u"https"_s || list.page.scheme() == u"http"_s;
    // The id names a file: a number and nothing else, whatever a hand-edited file says.
    bool number = false;
    const int id = list.id.toInt(&number);
    if (!number || id <= 0 || list.id != QString::number(id) || !web || !list.page.isValid() || !rule)
        return std::nullopt;
    list.rule = *rule;
    list.title = object.value(u"title"_s).toString();
    list.on = object.value(u"on"_s).toBool(true);
    list.lookFor = object.value(u"lookFor"_s).toString();
    list.skip = object.value(u"skip"_s).toString();
    list.matched = object.value(u"matched"_s).toInt(-1);
    list.firstLookDone = object.value(u"firstLookDone"_s).toBool();
    return list;
}

} // namespace

WatchedLists::WatchedLists(QString filePath, browser::ProfileFileNotes* notes, QObject* parent)
    : QObject(parent)
    , m_file(std::move(filePath), notes)
{
    load();
}

const WatchedList* WatchedLists::find(const QString& id) const
{
    const auto found = std::find_if(m_lists.cbegin(), m_lists.cend(),
                                    [&id](const WatchedList& l) { return l.id == id; });
    return found == m_lists.cend() ? nullptr : &*found;
}

WatchedList* WatchedLists::findEditable(const QString& id)
{
    return const_cast<WatchedList*>(std::as_const(*this).find(id));
}

QString WatchedLists::add(const QUrl& page, const QString& title, const ListRule& rule, int matched)
{
    const QUrl address = page.adjusted(QUrl::RemoveFragment);
    for (WatchedList& list : m_lists) {
        if (list.page == address && list.rule == rule) {
            list.on = true;
            save();
            return list.id;
        }
    }
    if (m_lists.size() >= kCapacity)
        return {};
    WatchedList list;
    list.id = QString::number(++m_lastId);
    list.page = address;
    list.title = title.simplified();
    list.rule = rule;
    list.matched = matched;
    m_lists.append(list);
    save();
    return list.id;
}

void WatchedLists::remove(const QString& id)
{
    const qsizetype removed = m_lists.removeIf([&id](const WatchedList& l) { return l.id == id; });
    if (removed == 0)
        return;
    if (const QString seen = seenFileOf(id); !seen.isEmpty())
        QFile::remove(seen);
    save();
}

void WatchedLists::setOn(const QString& id, bool on)
{
    if (WatchedList* list = findEditable(id); list && list->on != on) {
        list->on = on;
        save();
    }
}

void WatchedLists::setWords(const QString& id, const QString& lookFor, const QString& skip)
{
    if (WatchedList* list = findEditable(id); list && (list->lookFor != lookFor || list->skip != skip)) {
        list->lookFor = lookFor;
        list->skip = skip;
        save();
    }
}

void WatchedLists::setLooked(const QString& id, int matched)
{
    if (WatchedList* list = findEditable(id); list && (list->matched != matched || !list->firstLookDone)) {
        list->matched = matched;
        // A look that found nothing marked nothing seen.
        list->firstLookDone = list->firstLookDone || matched > 0;
        save();
    }
}

QString WatchedLists::seenFileOf(const QString& id) const
{
    if (m_file.path().isEmpty())
        return {};
    const QFileInfo file(m_file.path());
    return file.dir().filePath(u"%1-seen-%2.json"_s.arg(file.completeBaseName(), id));
}

void WatchedLists::load()
{
    const QJsonObject root = m_file.read();
    m_lastId = root.value(u"lastId"_s).toInt();
    for (const QJsonValue& value : root.value(u"lists"_s).toArray()) {
        if (m_lists.size() >= kCapacity)
            break;
        std::optional<WatchedList> list = fromJson(value.toObject());
        if (!list || find(list->id))
            continue;
        m_lastId = std::max(m_lastId, list->id.toInt());
        m_lists.append(std::move(*list));
    }
}

void WatchedLists::save()
{
    QJsonArray lists;
    for (const WatchedList& list : std::as_const(m_lists))
        lists.append(toJson(list));
    m_file.write({{u"lastId"_s, m_lastId}, {u"lists"_s, lists}});
    emit changed();
}

} // namespace orvika::watcher
