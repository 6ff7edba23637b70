/*
 * Sends the unread count as a D-Bus signal, and only when it differs from the last one sent.
 */
#include "launcher_count.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace orvika::app {

LauncherCount::LauncherCount(QString desktopEntryId, QObject* parent)
    : QObject(parent)
    , m_appUri(u"application://%1.desktop"_s.arg(desktopEntryId))
{
}

void LauncherCount::setCount(int count)
{
    if (count == m_told)
        return;
    // m_told starts at zero, so a first setCount(0) sends nothing; the calls 3, 3, 0 send two
    // signals, the second one hiding the count.
    m_told = count;
    // The object path is ours to choose; the readers go by the application's address.
    QDBusMessage update = QDBusMessage::createSignal(u"/org/orvika/Orvika/LauncherEntry"_s,
                                                     u"com.canonical.Unity.LauncherEntry"_s, u"Update"_s);
    // The count goes out as a 64-bit integer, so the int is widened explicitly.
    const QVariantMap properties{{u"count"_s, QVariant::fromValue(qint64(count))}, {u"count-visible"_s, count > 0}};
    update << m_appUri << properties;
    QDBusConnection::sessionBus().send(update);
}

} // namespace orvika::app
