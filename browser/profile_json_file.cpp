#include "profile_json_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

// Moves a file too big to be one of ours out of the way, so that the program starts with an
// empty store and the next write does not destroy what the user may want to look at. An
// older file set aside under the same name gives way to it.
void setAside(const QString& path)
{
    const QString aside = path + u".too-big"_s;
    QFile::remove(aside);
    const bool moved = QFile::rename(path, aside);
    // The paths go out quoted, control characters escaped, so that the report stays one line.
    QDebug line = qWarning().nospace();
    line << "orvika: " << QDir::toNativeSeparators(path) << " больше 1 МиБ и не прочитан; "
         << (moved ? "он переименован в " : "переименовать его не удалось: ") << QDir::toNativeSeparators(aside);
}

} // namespace

QJsonObject readProfileJsonFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read no more than one byte past the limit, so that a file that grows while it is
    // read costs no more memory than one that is just too big.
    QByteArray bytes;
    if (file.size() <= kProfileJsonFileLimit)
        bytes = file.read(kProfileJsonFileLimit + 1);
    if (file.size() > kProfileJsonFileLimit || bytes.size() > kProfileJsonFileLimit) {
        file.close();
        setAside(path);
        return {};
    }
    return QJsonDocument::fromJson(bytes).object();
}

void writeProfileJsonFile(const QString& path, const QJsonObject& root)
{
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The new file is the user's alone before anything is written to it, whatever the
    // previous one allowed: what a user answered and was told of is nobody else's business.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    file.write(QJsonDocument(root).toJson());
    file.commit();
}

} // namespace orvika::browser
