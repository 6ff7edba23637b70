#include "engine_switches.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>

#include <algorithm>

namespace orvika::app {

namespace {

constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kEnableFeatures[] = "--enable-features=";
constexpr char kDisableFeatures[] = "--disable-features=";

// A switch's name, with its "=" when it takes a value.
QByteArray nameOf(const QByteArray& engineSwitch)
{
    const qsizetype equals = engineSwitch.indexOf('=');
    return equals < 0 ? engineSwitch : engineSwitch.left(equals + 1);
}

bool listsFeature(const QByteArray& featureSwitch, const QByteArray& feature)
{
    return featureSwitch.mid(featureSwitch.indexOf('=') + 1).split(',').contains(feature);
}

void addSwitch(QByteArrayList& flags, const QByteArray& engineSwitch)
{
    // A switch set before, with whatever value, is the user's or the test's choice.
    const QByteArray name = nameOf(engineSwitch);
    if (std::none_of(flags.begin(), flags.end(), [&name](const QByteArray& flag) { return nameOf(flag) == name; }))
        flags << engineSwitch;
}

// The engine keeps the last of several --enable-features, so the feature joins the list the
// user or the test gave, if any. A feature they disable stays disabled.
void enableFeature(QByteArrayList& flags, const QByteArray& feature)
{
    QByteArray* enabled = nullptr;
    for (QByteArray& flag : flags) {
        if (flag.startsWith(kDisableFeatures) && listsFeature(flag, feature))
            return;
        if (flag.startsWith(kEnableFeatures))
            enabled = &flag;
    }
    if (!enabled)
        flags << kEnableFeatures + feature;
    else if (!listsFeature(*enabled, feature))
        *enabled += (enabled->endsWith('=') ? "" : ",") + feature;
}

} // namespace

QByteArray withEngineSwitches(const QByteArray& given)
{
    QByteArrayList flags = given.isEmpty() ? QByteArrayList() : given.split(' ');
    addSwitch(flags, QByteArrayLiteral("--site-per-process"));
    addSwitch(flags, QByteArrayLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"));
    addSwitch(flags, QByteArrayLiteral("--js-flags=--jitless"));
    enableFeature(flags, QByteArrayLiteral("StrictOriginIsolation"));
    return flags.join(' ');
}

void addEngineSwitches()
{
    qputenv(kVariable, withEngineSwitches(qgetenv(kVariable)));
}

} // namespace orvika::app
