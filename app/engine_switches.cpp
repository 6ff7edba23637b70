#include "engine_switches.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
const QString kEnableFeatures = u"--enable-features="_s;
const QString kDisableFeatures = u"--disable-features="_s;

// A switch's name, with its "=" when it takes a value.
QString nameOf(const QString& engineSwitch)
{
    const qsizetype equals = engineSwitch.indexOf(u'=');
    return equals < 0 ? engineSwitch : engineSwitch.left(equals + 1);
}

bool listsFeature(const QString& features, const QString& feature)
{
    const QStringList listed = features.split(u',');
    return std::any_of(listed.begin(), listed.end(), [&feature](const QString& f) { return f.trimmed() == feature; });
}

// One word of the variable as Qt reads it back: quotes group, and a quote itself is three.
QString quoted(QString word)
{
    if (!word.contains(u' ') && !word.contains(u'"'))
        return word;
    return u'"' + word.replace(u"\""_s, u"\"\"\""_s) + u'"';
}

} // namespace

QByteArray withEngineSwitches(const QByteArray& given)
{
    // Qt reads the variable as a command line: blanks separate, quotes group and go.
    const QStringList words = QProcess::splitCommand(QString::fromLocal8Bit(given));
    QStringList added;
    for (const QString& engineSwitch :
         {u"--site-per-process"_s, u"--force-webrtc-ip-handling-policy=disable_non_proxied_udp"_s,
          u"--js-flags=--jitless"_s}) {
        // A switch set before, with whatever value, is the user's or the test's choice.
        const QString name = nameOf(engineSwitch);
        if (std::none_of(words.begin(), words.end(), [&name](const QString& word) { return nameOf(word) == name; }))
            added << engineSwitch;
    }

    // The engine keeps only the last of several --enable-features: the feature goes in a list
    // of its own at the end, after the features of the last list given. A feature that the
    // given switches disable stays disabled.
    const QString feature = u"StrictOriginIsolation"_s;
    std::optional<QString> enabled;
    bool disabled = false;
    for (const QString& word : words) {
        if (word.startsWith(kDisableFeatures))
            disabled = disabled || listsFeature(word.mid(kDisableFeatures.size()), feature);
        else if (word.startsWith(kEnableFeatures))
            enabled = word.mid(kEnableFeatures.size());
    }
    if (!disabled && !(enabled && listsFeature(*enabled, feature)))
        added << kEnableFeatures + (enabled && !enabled->isEmpty() ? *enabled + u',' : QString()) + feature;

    QByteArray flags = given;
    for (const QString& word : std::as_const(added)) {
        if (!flags.isEmpty())
            flags += ' ';
        flags += quoted(word).toLocal8Bit();
    }
    return flags;
}

void addEngineSwitches()
{
    qputenv(kVariable, withEngineSwitches(qgetenv(kVariable)));
}

} // namespace orvika::app
