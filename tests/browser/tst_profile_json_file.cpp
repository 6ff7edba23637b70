/*
 * Checks that a profile's JSON file loses nothing when a write fails or when its content cannot be
 * parsed. The first test makes a save fail, through a file size limit or a folder that is gone,
 * then looks at the old bytes, the message and the next good write. The second opens a store on
 * broken content and follows both the broken bytes, kept under another name, and the new file that
 * takes their place. Messages are read from a ProfileFileNotes object given to the file or the
 * store. Paths are built from the row's tag inside one temporary folder, so rows do not meet each
 * other's files.
 */
#include <browser/profile_file_notes.h>
#include <browser/profile_json_file.h>
#include <browser/zoom_and_permission_store.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
using orvika::browser::ProfileFileNotes;
using orvika::browser::ProfileJsonFile;
using orvika::browser::ZoomAndPermissionStore;

namespace {

// Files of this process may grow no larger than `bytes` while it lives: writes past it come
// back short, as on a disk that fills up, without needing one. POSIX systems only: elsewhere
// it is never set, and the full disk's case is skipped.
#ifdef Q_OS_UNIX
class FileSizeLimit final
{
    // A copy would restore the old limit when it is destroyed, while the other object still counts
    // on the low one.
    Q_DISABLE_COPY_MOVE(FileSizeLimit)

public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        // Past the limit the system sends a signal that ends the process, unless ignored.
        m_signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handling does: in the other order a write past the
        // limit in between would end the process.
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signalBefore);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    void (*m_signalBefore)(int) = nullptr;
    bool m_set = false;
};
#else
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(qint64) {}
    // Makes the disk full row skip itself on such systems.
    bool isSet() const { return false; }
};
#endif

// A file that cannot be opened gives the same empty array as an empty file. The tests compare with
// non-empty bytes, so a missing file fails them.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // `file` is closed on return, which flushes its buffer, so the bytes can be read back by path
    // afterwards.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A value long enough that writing it takes the file past a small limit.
QJsonObject largeObject()
{
    return QJsonObject{{u"seen"_s, QString(64 * 1024, u'a')}};
}

} // namespace

class ProfileJsonFileTest final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Named after the current row, such as "cut off.json", so it can be used only while a test
    // with data rows runs.
    QString path() const { return m_folder.filePath(QString::fromUtf8(QTest::currentDataTag()) + u".json"_s); }

private slots:
    void failedWrite_keepsThePreviousFile_andIsSaidUntilAWriteGoesWell_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("why");
        QTest::newRow("disk full") << true << u"на диске нет места"_s;
        QTest::newRow("folder not writable") << false << u"папка недоступна для записи"_s;
    }

    void failedWrite_keepsThePreviousFile_andIsSaidUntilAWriteGoesWell()
    {
        QFETCH(bool, diskFull);
        QFETCH(QString, why);
        // The folder holds the file and what is written beside it, and nothing else.
        const QString folder = m_folder.filePath(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + u"/store.json"_s;
        const QByteArray previous = "{\"seen\": \"previous\"}";
        QVERIFY(writeBytes(path, previous));

        ProfileFileNotes notes;
        QSignalSpy said(&notes, &ProfileFileNotes::changed);
        ProfileJsonFile file(path, &notes);
        QCOMPARE(file.read().value(u"seen"_s).toString(), u"previous"_s);
        {
            // Root writes into any folder: a folder the save cannot write into is taken away.
            const QString aside = folder + u".away"_s;
            // Moves the folder away with store.json in it and puts a plain file under its name, so
            // nothing can be created at the path.
            if (!diskFull)
                QVERIFY(QDir().rename(folder, aside) && writeBytes(folder, "a file where the folder was"));
            // Runs at the end of the block even when a check fails or the row is skipped, so the
            // folder is back before the old content is compared.
            const auto back = qScopeGuard([&] {
                if (!diskFull)
                    QVERIFY(QFile::remove(folder) && QDir().rename(aside, folder));
            });
            // For the disk full row the limit is 20 + 4096 = 4116 bytes: the previous file fits,
            // the 65536 letters of largeObject() do not. It is lifted at the end of the block, so
            // the second write below can succeed.
            const std::optional<FileSizeLimit> limit = diskFull
                ? std::make_optional<FileSizeLimit>(previous.size() + 4096)
                : std::nullopt;
            if (limit && !limit->isSet())
                QSKIP("no file size limit can be set here");
            QVERIFY(!file.write(largeObject()));
        }
        QCOMPARE(contentOf(path), previous);
        // Hidden files are listed too, so a temporary file left by the failed write would show up
        // here.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"store.json"_s});
        QCOMPARE(said.size(), 1);
        QCOMPARE(notes.text(), u"Файл профиля «store.json» не записан (%1); в нём осталось прежнее"_s.arg(why));

        QVERIFY(file.write(largeObject()));
        // Read through a new object, so the value comes from the disk and not from what `file` may
        // remember.
        QCOMPARE(ProfileJsonFile(path).read(), largeObject());
        QCOMPARE(notes.text(), QString());
    }

    void unparsableFile_isSetAside_neverWrittenOver_andSaid_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("setAsideBefore");
        QTest::addColumn<QString>("asideName");
        const QByteArray trailingComma = "{\"zoom\": {\"127.0.0.1\": 1.5},}";
        QTest::newRow("a trailing comma") << trailingComma << 0 << u".broken"_s;
        // This is valid JSON, but its top level is not an object, so it counts as broken too.
        QTest::newRow("an array at the top") << QByteArray("[1]") << 0 << u".broken"_s;
        QTest::newRow("cut off") << QByteArray("{\"zoom\": {\"127.0") << 0 << u".broken"_s;
        QTest::newRow("one set aside before") << trailingComma << 1 << u".broken-2"_s;
        QTest::newRow("two set aside before") << trailingComma << 2 << u".broken-3"_s;
    }

    void unparsableFile_isSetAside_neverWrittenOver_andSaid()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, setAsideBefore);
        QFETCH(QString, asideName);
        const QString path = this->path();
        const QFileInfo name(path);
        QVERIFY(writeBytes(path, content));
        QStringList earlier{path + u".broken"_s, path + u".broken-2"_s};
        // Keeps the first names only: with 1 just ".broken" is taken, and the store must go on to
        // ".broken-2".
        earlier.resize(setAsideBefore);
        for (const QString& older : std::as_const(earlier))
            QVERIFY(writeBytes(older, "older"));

        ProfileFileNotes notes;
        {
            // The store lives in its own block, so it is gone before the files are compared.
            ZoomAndPermissionStore store(path, nullptr, &notes);
            // Nothing is rescued from the broken text: the row with the trailing comma holds a
            // readable zoom of 1.5, and still no level is taken over.
            QCOMPARE(store.zoomLevels().size(), 0);
            QCOMPARE(
                notes.text(),
                u"Файл профиля «%1» повреждён и отложен как «%1%2»; начат новый"_s.arg(name.fileName(), asideName));
            store.setZoom(u"orvika.example"_s, 0.8);
        }
        QCOMPARE(contentOf(path + asideName), content);
        for (const QString& older : std::as_const(earlier))
            QCOMPARE(contentOf(older), "older");
        // A second store on the same path proves that the zoom reached the new file.
        QCOMPARE(ZoomAndPermissionStore(path).zoom(u"orvika.example"_s), 0.8);
        // What the start found stays said after the store has been written anew.
        QVERIFY(notes.text().contains(u"повреждён"_s));
    }
};

QTEST_GUILESS_MAIN(ProfileJsonFileTest)
#include "tst_profile_json_file.moc"
