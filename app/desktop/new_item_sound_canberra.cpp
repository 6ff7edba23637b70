#include "new_item_sound.h"

#include <canberra.h>

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThreadPool>

#include <mutex>
#include <optional>

namespace orvika::app {

using settings::SoundOptions;
using namespace Qt::StringLiterals;

namespace {

// Every sound goes under one id, so that the next sound can cut the last one short.
constexpr uint32_t kSoundId = 1;

// Where the sound system's answers go. libcanberra answers on its players' threads, possibly
// while the sound object is being destroyed on the window's; the owner is cleared under the
// lock before it goes, and a message already posted to it goes with it.
struct AnswerAddress
{
    std::mutex mutex;
    NewItemSound* owner = nullptr;
};

// What one sound's answer needs: handed to libcanberra with the sound, freed with the answer.
struct AskedSound
{
    std::shared_ptr<AnswerAddress> address;
    SoundOptions options;
};

QString quoted(const QString& path)
{
    return u"«"_s + QFileInfo(path).fileName() + u"»"_s;
}

// Why the sound did not play, in the user's words; nothing when it played, when sounds are
// off by libcanberra's own switch, or when the next sound cut it short.
std::optional<QString> failureReason(int code, const SoundOptions& options)
{
    const bool file = options.kind == SoundOptions::Kind::File;
    switch (code) {
    case CA_SUCCESS:
    case CA_ERROR_DISABLED:
    case CA_ERROR_CANCELED:
    case CA_ERROR_DESTROYED:
        return std::nullopt;
    case CA_ERROR_NODRIVER:
        return u"Нет звуковой системы"_s;
    case CA_ERROR_NOTAVAILABLE:
    case CA_ERROR_DISCONNECTED:
        return u"Звуковая система недоступна"_s;
    case CA_ERROR_NOTFOUND:
        // libcanberra says the same of a sound it cannot find and of an audio device that is
        // not there; for a file the file itself tells which.
        if (!file)
            return u"Нет звука нового сообщения в теме рабочего стола или нет звукового устройства"_s;
        return QFileInfo::exists(options.file) ? u"Нет звукового устройства"_s
                                               : u"Файл звука "_s + quoted(options.file) + u" не найден"_s;
    case CA_ERROR_ACCESS:
        if (file && !QFileInfo(options.file).isReadable())
            return u"Нет доступа к файлу звука "_s + quoted(options.file);
        return u"Нет доступа к звуковому устройству"_s;
    case CA_ERROR_CORRUPT:
    case CA_ERROR_NOTSUPPORTED:
    case CA_ERROR_TOOBIG:
        // libcanberra reads WAV and Ogg Vorbis.
        if (file)
            return u"Файл "_s + quoted(options.file) + u" — не звук WAV или Ogg Vorbis"_s;
        return u"Звук нового сообщения в теме рабочего стола испорчен"_s;
    default:
        return u"Звук не воспроизведён: ошибка звуковой системы"_s;
    }
}

void answer(const AskedSound& asked, int code)
{
    const std::optional<QString> why = failureReason(code, asked.options);
    if (!why && code != CA_SUCCESS)
        return;
    const std::lock_guard lock(asked.address->mutex);
    NewItemSound* owner = asked.address->owner;
    if (!owner)
        return;
    QMetaObject::invokeMethod(
        owner,
        [owner, why] {
            if (why)
                emit owner->failed(*why);
            else
                emit owner->played();
        },
        Qt::QueuedConnection);
}

void onSoundFinished(ca_context*, uint32_t, int code, void* data)
{
    const std::unique_ptr<AskedSound> asked(static_cast<AskedSound*>(data));
    answer(*asked, code);
}

} // namespace

// The sound system is asked on a thread of its own: libcanberra opens the audio device, or
// waits for the sound server's answers, before ca_context_play_full returns. One thread, so
// that the sounds are asked for in the order they came.
//
// libcanberra looks the event id up in the "freedesktop" sound theme (the user's own folder
// first), as the desktop's theme name and its switch for event sounds reach only programs
// that use libcanberra's GTK part. Through PulseAudio or PipeWire the sound plays as an event
// sound, so the desktop mixer's volume for those applies to it.
struct NewItemSound::Backend
{
    std::shared_ptr<AnswerAddress> address = std::make_shared<AnswerAddress>();
    QThreadPool asker;
    // Made at the first sound, on the asker's thread, and used on it alone. libcanberra reads
    // CANBERRA_DRIVER and CANBERRA_DEVICE from the environment here, which is how the tests
    // choose an audio device that discards what it gets.
    ca_context* context = nullptr;
    bool soundStarted = false;

    void play(const SoundOptions& options);

    ~Backend()
    {
        {
            const std::lock_guard lock(address->mutex);
            address->owner = nullptr;
        }
        asker.clear();
        asker.waitForDone();
        // Waits for the players, whose answers now go nowhere.
        if (context)
            ca_context_destroy(context);
    }
};

void NewItemSound::Backend::play(const SoundOptions& options)
{
    auto asked = std::make_unique<AskedSound>(AskedSound{address, options});
    if (!context) {
        if (const int code = ca_context_create(&context); code != CA_SUCCESS) {
            context = nullptr;
            answer(*asked, code);
            return;
        }
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "orvika", CA_PROP_APPLICATION_ID,
                                "org.orvika.Orvika", CA_PROP_APPLICATION_ICON_NAME, "orvika", nullptr);
    }
    if (soundStarted)
        ca_context_cancel(context, kSoundId);

    ca_proplist* properties = nullptr;
    if (const int code = ca_proplist_create(&properties); code != CA_SUCCESS) {
        answer(*asked, code);
        return;
    }
    // An event id comes before a file name in libcanberra's search, so a file goes without one.
    if (options.kind == SoundOptions::Kind::Desktop)
        ca_proplist_sets(properties, CA_PROP_EVENT_ID, desktopEventId);
    else
        ca_proplist_sets(properties, CA_PROP_MEDIA_FILENAME, QFile::encodeName(options.file).constData());
    // What the desktop's mixer names the sound by.
    ca_proplist_sets(properties, CA_PROP_EVENT_DESCRIPTION, "Новое на сайте");

    // The answer comes through the callback exactly when the sound has been taken.
    const int code = ca_context_play_full(context, kSoundId, properties, onSoundFinished, asked.get());
    ca_proplist_destroy(properties);
    if (code == CA_SUCCESS) {
        asked.release();
        soundStarted = true;
    } else {
        answer(*asked, code);
    }
}

NewItemSound::NewItemSound(QObject* parent)
    : QObject(parent)
    , m_backend(std::make_unique<Backend>())
{
    m_backend->address->owner = this;
    m_backend->asker.setMaxThreadCount(1);
}

NewItemSound::~NewItemSound() = default;

void NewItemSound::start(const SoundOptions& options)
{
    Backend* backend = m_backend.get();
    m_backend->asker.start([backend, options] { backend->play(options); });
}

} // namespace orvika::app
