/*
 * The part of the sound that is the same on every platform: play() passes the stored options to
 * playOnce(), which sorts out what cannot sound, tells the echo and hands the rest to start().
 */
#include "new_item_sound.h"

#include <QMetaObject>

namespace orvika::app {

using settings::SoundOptions;
using namespace Qt::StringLiterals;

namespace {

// One echo for the whole process, made on first use and shared by all NewItemSound objects; it is
// empty until setSoundEcho() fills it.
SoundEcho& soundEcho()
{
    static SoundEcho echo;
    return echo;
}

} // namespace

void setSoundEcho(SoundEcho echo)
{
    soundEcho() = std::move(echo);
}

void NewItemSound::setOptions(const SoundOptions& options)
{
    m_options = options;
}

void NewItemSound::play()
{
    playOnce(m_options);
}

void NewItemSound::playOnce(const SoundOptions& options)
{
    // Returns before the echo, so a sound that is off is not reported as asked for.
    if (options.kind == SoundOptions::Kind::Off)
        return;
    if (options.kind == SoundOptions::Kind::File && options.file.isEmpty()) {
        // Queued like every other answer, so that no caller hears back before play() returns.
        QMetaObject::invokeMethod(
            this, [this] { emit failed(u"Файл звука не выбран"_s); }, Qt::QueuedConnection);
        return;
    }
    if (soundEcho())
        soundEcho()(options.kind == SoundOptions::Kind::Desktop ? QString::fromLatin1(desktopEventId) : options.file);
    start(options);
}

} // namespace orvika::app
