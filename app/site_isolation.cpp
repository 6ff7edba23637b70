/*
 * Appends one engine switch to an environment variable, comparing whole space-separated words
 * first, so that a second call or a user's own copy adds no duplicate.
 */
#include "site_isolation.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>

namespace orvika::app {

void isolateSitesInTheirOwnProcesses()
{
    static constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
    const QByteArray kSwitch = QByteArrayLiteral("--site-per-process");
    QByteArray flags = qgetenv(kVariable);
    if (flags.split(' ').contains(kSwitch))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    qputenv(kVariable, flags + kSwitch);
}

} // namespace orvika::app
