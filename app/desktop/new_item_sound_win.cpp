#include "new_item_sound.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QThreadPool>

#include <windows.h>

#include <mmsystem.h>

#include <string>

namespace orvika::app {

using settings::SoundOptions;
using namespace Qt::StringLiterals;

namespace {

// Why the system did not play the sound, in the user's words. PlaySoundW says only that it
// did not, so the file is looked at for the reason.
QString failureReason(const SoundOptions& options)
{
    if (options.kind == SoundOptions::Kind::Desktop)
        return u"Нет звука уведомления Windows или нет звукового устройства"_s;
    const QFileInfo file(options.file);
    const QString name = u"«"_s + file.fileName() + u"»"_s;
    if (!file.exists())
        return u"Файл звука "_s + name + u" не найден"_s;
    if (!file.isReadable())
        return u"Нет доступа к файлу звука "_s + name;
    return u"Файл "_s + name + u" — не звук WAV, или нет звукового устройства"_s;
}

} // namespace

// PlaySoundW reads the file before it returns, so it is called on a thread of its own, as on
// Linux. It plays one sound at a time: a new one stops the last.
struct NewItemSound::Backend
{
    QThreadPool asker;

    ~Backend()
    {
        asker.clear();
        asker.waitForDone();
        // A sound still playing would outlive the program's wish for it.
        PlaySoundW(nullptr, nullptr, 0);
    }
};

NewItemSound::NewItemSound(QObject* parent)
    : QObject(parent)
    , m_backend(std::make_unique<Backend>())
{
    m_backend->asker.setMaxThreadCount(1);
}

NewItemSound::~NewItemSound() = default;

void NewItemSound::start(const SoundOptions& options)
{
    // The pool's tasks end before the object goes (Backend's destructor), so `this` outlives them.
    m_backend->asker.start([this, options] {
        BOOL started = FALSE;
        if (options.kind == SoundOptions::Kind::Desktop) {
            // The sound the user chose for notifications in the system's own settings.
            started = PlaySoundW(L"Notification.Default", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
        } else {
            const std::wstring path = QDir::toNativeSeparators(options.file).toStdWString();
            started = PlaySoundW(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
        }
        const QString why = started ? QString() : failureReason(options);
        QMetaObject::invokeMethod(
            this,
            [this, why] {
                if (why.isEmpty())
                    emit played();
                else
                    emit failed(why);
            },
            Qt::QueuedConnection);
    });
}

} // namespace orvika::app
