/*
 * Keeps a list of serialized origins in memory and mirrors it in a JSON file: construction reads
 * and filters the stored list, lookups ask only memory, and adding an origin rewrites the file
 * with the whole list.
 */
#include "signed_in_origins.h"

#include "site_origins.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace orvika::signin {

namespace {

QString serializedOrigin(const QUrl& page)
{
    const std::optional<Origin> origin = SiteOrigins::originOf(page);
    // An empty string means the address has no web origin; callers test for it, so it is neither
    // stored nor matched.
    return origin ? origin->serialized() : QString();
}

} // namespace

SignedInOrigins::SignedInOrigins(QString filePath, browser::ProfileFileNotes* notes)
    : m_file(std::move(filePath), notes)
{
    const QJsonArray stored = m_file.read().value(u"origins"_s).toArray();
    for (const QJsonValue& value : stored) {
        // Read back through the origin rule, so that a hand-edited entry counts only in the
        // form a page's own origin has.
        const QString origin = serializedOrigin(QUrl(value.toString()));
        if (!origin.isEmpty() && !m_origins.contains(origin))
            m_origins.append(origin);
    }
    // Entries run oldest first, so a file with 53 distinct origins loses its first three.
    while (m_origins.size() > kCapacity)
        m_origins.removeFirst();
}

bool SignedInOrigins::contains(const QUrl& page) const
{
    const QString origin = serializedOrigin(page);
    return !origin.isEmpty() && m_origins.contains(origin);
}

void SignedInOrigins::remember(const QUrl& page)
{
    const QString origin = serializedOrigin(page);
    // A known origin keeps its place in the order and causes no write.
    if (origin.isEmpty() || m_origins.contains(origin))
        return;
    m_origins.append(origin);
    while (m_origins.size() > kCapacity)
        m_origins.removeFirst();
    m_file.write(QJsonObject{{u"origins"_s, QJsonArray::fromStringList(m_origins)}});
}

} // namespace orvika::signin
