#include "profile_json_file.h"

#include "profile_file_notes.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

// The names in the status line are the files' own, without their folder: the line is short.
QString shortName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

ProfileJsonFile::ProfileJsonFile(QString path, ProfileFileNotes* notes)
    : m_path(std::move(path))
    , m_notes(notes)
{
}

QJsonObject ProfileJsonFile::read()
{
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return {};
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_leftAlone = true;
        m_readNote = u"Файл профиля «%1» не читается; он оставлен как есть, изменения в него не записываются"_s.arg(
            shortName(m_path));
        say(m_readNote);
        return {};
    }
    // Read no more than one byte past the limit, so that a file that grows while it is
    // read costs no more memory than one that is just too big.
    QByteArray bytes;
    if (file.size() <= kProfileJsonFileLimit)
        bytes = file.read(kProfileJsonFileLimit + 1);
    if (file.size() > kProfileJsonFileLimit || bytes.size() > kProfileJsonFileLimit) {
        file.close();
        setTooBigAside();
        return {};
    }
    file.close();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        setBrokenAside();
        return {};
    }
    return document.object();
}

// A file that does not parse may be one the user edited by hand and wants back: it is kept
// under a name of its own, and the next write starts a sound one beside it.
void ProfileJsonFile::setBrokenAside()
{
    QString aside = m_path + u".broken"_s;
    // Qt's rename never replaces a file that is there, so an earlier broken file stays.
    for (int n = 2; !QFile::rename(m_path, aside); ++n) {
        if (n > 99) {
            m_leftAlone = true;
            m_readNote = u"Файл профиля «%1» повреждён и оставлен как есть; изменения в него не записываются"_s.arg(
                shortName(m_path));
            say(m_readNote);
            return;
        }
        aside = m_path + u".broken-%1"_s.arg(n);
    }
    m_readNote = u"Файл профиля «%1» повреждён и отложен как «%2»; начат новый"_s.arg(shortName(m_path),
                                                                                      shortName(aside));
    say(m_readNote);
}

// A file too big to be one of ours is moved out of the way, so that the program starts with
// an empty store and the next write does not destroy what the user may want to look at. An
// older file set aside under the same name gives way to it.
void ProfileJsonFile::setTooBigAside()
{
    const QString aside = m_path + u".too-big"_s;
    QFile::remove(aside);
    const bool moved = QFile::rename(m_path, aside);
    // The paths go out quoted, control characters escaped, so that the report stays one line.
    QDebug line = qWarning().nospace();
    line << "orvika: " << QDir::toNativeSeparators(m_path) << " больше 1 МиБ и не прочитан; "
         << (moved ? "он переименован в " : "переименовать его не удалось: ") << QDir::toNativeSeparators(aside);
    if (!moved)
        m_leftAlone = true;
    m_readNote = moved
        ? u"Файл профиля «%1» больше 1 МиБ и отложен как «%2»; начат новый"_s.arg(shortName(m_path), shortName(aside))
        : u"Файл профиля «%1» больше 1 МиБ и оставлен как есть; изменения в него не записываются"_s.arg(
            shortName(m_path));
    say(m_readNote);
}

bool ProfileJsonFile::write(const QJsonObject& root)
{
    if (m_path.isEmpty() || m_leftAlone)
        return false;
    const auto failed = [this](const QString& why) {
        say(u"Файл профиля «%1» не записан (%2); в нём осталось прежнее"_s.arg(shortName(m_path), why));
        return false;
    };
    const QByteArray bytes = QJsonDocument(root).toJson();
    // What the next start would refuse to read is not written at all.
    if (bytes.size() > kProfileJsonFileLimit)
        return failed(u"больше 1 МиБ"_s);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // The new file is the user's alone before anything is written to it, whatever the
    // previous one allowed: what a user answered and was told of is nobody else's business.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failed(u"папка недоступна для записи"_s);
    // A disk that fills up takes part of a write without an error: only the count tells.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return failed(u"на диске нет места"_s);
    }
    if (!file.commit())
        return failed(u"ошибка записи"_s);
    say(m_readNote);
    return true;
}

void ProfileJsonFile::say(const QString& note)
{
    if (m_notes)
        m_notes->say(m_path, note);
}

} // namespace orvika::browser
