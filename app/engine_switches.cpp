#include "engine_switches.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>

namespace orvika::app {

void addEngineSwitches()
{
    static constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
    const QByteArrayList kSwitches = {QByteArrayLiteral("--site-per-process"),
                                      QByteArrayLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp")};
    QByteArray flags = qgetenv(kVariable);
    const QByteArrayList given = flags.split(' ');
    for (const QByteArray& engineSwitch : kSwitches) {
        if (given.contains(engineSwitch))
            continue;
        if (!flags.isEmpty())
            flags += ' ';
        flags += engineSwitch;
    }
    qputenv(kVariable, flags);
}

} // namespace orvika::app
