#include <app/desktop/new_item_sound.h>

#include <QDataStream>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using orvika::app::NewItemSound;
using orvika::settings::SoundOptions;

namespace {

// A tenth of a second of silence, 8 kHz mono 16-bit PCM: the smallest file libcanberra reads
// as a sound.
QByteArray silentWav()
{
    constexpr quint32 dataBytes = 800 * 2;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    const QByteArray silence(dataBytes, '\0');
    out.writeRawData(silence.constData(), silence.size());
    return wav;
}

// An environment variable set for one case, and put back as it was after it.
class EnvironmentForCase final
{
    Q_DISABLE_COPY_MOVE(EnvironmentForCase)

public:
    EnvironmentForCase(const char* name, const QByteArray& value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_before = qgetenv(name);
        qputenv(name, value);
    }
    ~EnvironmentForCase()
    {
        if (m_before)
            qputenv(m_name, *m_before);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_before;
};

} // namespace

// The sound of something new, played through the real libcanberra into ALSA's own "null"
// device, which takes the samples and discards them: libcanberra finds the theme's sound, opens
// and reads the file and plays it to its end as it does for the user, and no sound card is
// needed. libcanberra reads CANBERRA_DRIVER and CANBERRA_DEVICE when its context is made, so the
// test chooses the device without the program knowing; Debian's libcanberra has no "null"
// driver of its own, and that one would read no file anyway.
class NewItemSoundTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QFile wav(path(u"silence.wav"_s));
        QVERIFY(wav.open(QIODevice::WriteOnly) && wav.write(silentWav()) > 0);
        QFile text(path(u"notes.ogg"_s));
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("no sound in here\n") > 0);
        QVERIFY(QDir().mkpath(path(u"no-themes"_s)));

        qputenv("CANBERRA_DRIVER", "alsa");
        qputenv("CANBERRA_DEVICE", "null");
        // libcanberra keeps what its searches found, for the whole process, in a cache file it
        // makes in the cache folder; in one it cannot make, every sound is searched for afresh,
        // so that no earlier case's find stands in for a theme, and the user's cache is left
        // alone.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path(u"no/such/cache"_s)));
        orvika::app::setSoundEcho([this](const QString& what) { m_heard << what; });
    }

    void init() { m_heard.clear(); }

    void cleanupTestCase() { orvika::app::setSoundEcho({}); }

    void sound_playsToItsEnd_data()
    {
        QTest::addColumn<SoundOptions>("options");
        QTest::addColumn<QString>("heard");
        QTest::newRow("the desktop's new message sound")
            << SoundOptions{SoundOptions::Kind::Desktop, path(u"silence.wav"_s)} << u"message-new-instant"_s;
        QTest::newRow("a WAV file") << SoundOptions{SoundOptions::Kind::File, path(u"silence.wav"_s)}
                                    << path(u"silence.wav"_s);
    }

    void sound_playsToItsEnd()
    {
        QFETCH(SoundOptions, options);
        QFETCH(QString, heard);
        NewItemSound sound;
        QSignalSpy played(&sound, &NewItemSound::played);
        QSignalSpy failed(&sound, &NewItemSound::failed);
        sound.setOptions(options);
        sound.play();
        QCOMPARE(m_heard, QStringList{heard});
        QTRY_VERIFY_WITH_TIMEOUT(played.count() + failed.count() > 0, 30000);
        QCOMPARE(failed, QList<QList<QVariant>>{});
        QCOMPARE(played.count(), 1);
    }

    void failure_isToldInTheUsersWords_data()
    {
        QTest::addColumn<SoundOptions>("options");
        QTest::addColumn<QByteArray>("driver");
        QTest::addColumn<bool>("withoutThemes");
        QTest::addColumn<QString>("why");
        QTest::newRow("no such file") << SoundOptions{SoundOptions::Kind::File, path(u"gone.wav"_s)} << "alsa"_ba
                                      << false << u"Файл звука «gone.wav» не найден"_s;
        QTest::newRow("a file that is no sound")
            << SoundOptions{SoundOptions::Kind::File, path(u"notes.ogg"_s)} << "alsa"_ba << false
            << u"Файл «notes.ogg» — не звук WAV или Ogg Vorbis"_s;
        QTest::newRow("no file chosen") << SoundOptions{SoundOptions::Kind::File, {}} << "alsa"_ba << false
                                        << u"Файл звука не выбран"_s;
        QTest::newRow("no sound system") << SoundOptions{SoundOptions::Kind::Desktop, {}} << "none-such"_ba << false
                                         << u"Нет звуковой системы"_s;
        QTest::newRow("no sound theme") << SoundOptions{SoundOptions::Kind::Desktop, {}} << "alsa"_ba << true
                                        << u"Нет звука нового сообщения в теме рабочего стола или нет звукового "
                                           u"устройства"_s;
    }

    void failure_isToldInTheUsersWords()
    {
        QFETCH(SoundOptions, options);
        QFETCH(QByteArray, driver);
        QFETCH(bool, withoutThemes);
        QFETCH(QString, why);
        const EnvironmentForCase soundSystem("CANBERRA_DRIVER", driver);
        // libcanberra looks for themes in the XDG data folders, the user's first.
        const QByteArray themes = withoutThemes ? QFile::encodeName(path(u"no-themes"_s)) : qgetenv("XDG_DATA_DIRS");
        const EnvironmentForCase systemThemes("XDG_DATA_DIRS", themes);
        const EnvironmentForCase userThemes("XDG_DATA_HOME", withoutThemes ? themes : qgetenv("XDG_DATA_HOME"));
        NewItemSound sound;
        QSignalSpy played(&sound, &NewItemSound::played);
        QSignalSpy failed(&sound, &NewItemSound::failed);
        sound.playOnce(options);
        QTRY_VERIFY_WITH_TIMEOUT(played.count() + failed.count() > 0, 30000);
        QCOMPARE(played.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), why);
    }

    // Nothing is played or heard while the options say none, the options tab's check plays its
    // own choice once, and the options set stay as they were.
    void off_playsNothing()
    {
        NewItemSound sound;
        QSignalSpy played(&sound, &NewItemSound::played);
        QSignalSpy failed(&sound, &NewItemSound::failed);
        sound.setOptions({SoundOptions::Kind::Off, path(u"silence.wav"_s)});
        sound.play();
        sound.playOnce({SoundOptions::Kind::Off, {}});
        QCOMPARE(m_heard, QStringList{});

        sound.playOnce({SoundOptions::Kind::Desktop, {}});
        sound.play();
        QCOMPARE(m_heard, QStringList{u"message-new-instant"_s});
        QTRY_VERIFY_WITH_TIMEOUT(played.count() + failed.count() > 0, 30000);
        QCOMPARE(failed, QList<QList<QVariant>>{});
        QCOMPARE(played.count(), 1);
    }

    // The sound object may go while the sound system is still being asked and while the sound
    // still plays: its destruction waits for both, and the answers that come meanwhile go
    // nowhere (the sanitizer build watches for memory they might touch).
    void destroyedWhilePlaying_leavesNothingBehind()
    {
        for (const SoundOptions& options : {SoundOptions{SoundOptions::Kind::Desktop, {}},
                                            SoundOptions{SoundOptions::Kind::File, path(u"silence.wav"_s)}}) {
            auto sound = std::make_unique<NewItemSound>();
            sound->playOnce(options);
            sound->playOnce(options);
            sound.reset();
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_heard.size(), 4);
    }

private:
    QString path(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    QStringList m_heard;
};

QTEST_GUILESS_MAIN(NewItemSoundTest)
#include "tst_new_item_sound.moc"
