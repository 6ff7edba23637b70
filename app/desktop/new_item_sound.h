#pragma once

#include <settings/options.h>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orvika::app {

// A second pair of ears for every sound the program asks for: the desktop sound theme's event
// id or the file's path, heard when the sound is asked for, before the sound system has said
// whether it plays. The sample build prints them, so that a run without a sound card still
// tells what would have sounded, and tests count them.
using SoundEcho = std::function<void(const QString& what)>;
void setSoundEcho(SoundEcho echo);

// The sound that tells the user a background check brought something new: nothing, the
// desktop sound theme's "new message" sound, or a sound file of the user's. Through
// libcanberra on Linux, the system's own sounds on Windows. The sound system is asked on a
// thread of its own, as opening an audio device can wait for as long as another program holds
// it, and the window never does. A sound that starts before the last one has ended cuts that
// one short, so a quick run of checks never piles sounds on top of each other.
class NewItemSound final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewItemSound)

public:
    // The desktop sound theme's name for the sound of a new message.
    static constexpr auto desktopEventId = "message-new-instant";

    explicit NewItemSound(QObject* parent = nullptr);
    ~NewItemSound() override;

    void setOptions(const settings::SoundOptions& options);
    // The sound of the options set; nothing when they say none.
    void play();
    // The sound of `options`, once, whatever is set: the options tab's "Проверить".
    void playOnce(const settings::SoundOptions& options);

signals:
    // The sound system took the sound and reported no fault: on Linux once it has played to
    // its end, on Windows once it has begun.
    void played();
    // A short reason, in the user's words, why a sound could not be played: no such file, a
    // file that is no sound, no sound system. Not sent for a sound cut short by the next one.
    void failed(const QString& why);

private:
    struct Backend;

    // Hands the sound to the sound system; each platform's own.
    void start(const settings::SoundOptions& options);

    std::unique_ptr<Backend> m_backend;
    settings::SoundOptions m_options;
};

} // namespace orvika::app
