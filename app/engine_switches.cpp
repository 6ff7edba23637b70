#include "engine_switches.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>

#include <algorithm>

namespace orvika::app {

namespace {

// A switch's name, with its "=" when it takes a value.
QByteArray nameOf(const QByteArray& engineSwitch)
{
    const qsizetype equals = engineSwitch.indexOf('=');
    return equals < 0 ? engineSwitch : engineSwitch.left(equals + 1);
}

} // namespace

void addEngineSwitches()
{
    static constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
    const QByteArrayList kSwitches = {QByteArrayLiteral("--site-per-process"),
                                      QByteArrayLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"),
                                      QByteArrayLiteral("--js-flags=--jitless")};
    QByteArray flags = qgetenv(kVariable);
    const QByteArrayList given = flags.split(' ');
    for (const QByteArray& engineSwitch : kSwitches) {
        // A switch set before, with whatever value, is the user's or the test's choice.
        const QByteArray name = nameOf(engineSwitch);
        if (std::any_of(given.begin(), given.end(), [&name](const QByteArray& flag) { return nameOf(flag) == name; }))
            continue;
        if (!flags.isEmpty())
            flags += ' ';
        flags += engineSwitch;
    }
    qputenv(kVariable, flags);
}

} // namespace orvika::app
