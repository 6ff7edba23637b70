/*
 * Keeps zoom factors by host and permission answers by origin in two JSON objects. The constructor
 * loads both from one file, and a setter that changes them writes both back. With an empty path,
 * the store works in memory only and ends with the object.
 */
#include "pane_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;

namespace orvika::automation {

namespace {

const QString kZoomKey = u"zoom"_s;
const QString kPermissionsKey = u"permissions"_s;

} // namespace

PaneStore::PaneStore(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A file that does not parse is treated as empty: nothing in it is worth an error box,
    // and the next change writes a sound one.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    m_zoom = root.value(kZoomKey).toObject();
    m_permissions = root.value(kPermissionsKey).toObject();
}

PaneStore* PaneStore::forProfile(const QWebEngineProfile& profile, QObject* parent)
{
    // A profile that keeps nothing on disk gets a store without a file.
    if (profile.isOffTheRecord() || profile.persistentStoragePath().isEmpty())
        return new PaneStore(QString(), parent);
    return new PaneStore(QDir(profile.persistentStoragePath()).filePath(kFileName.toString()), parent);
}

std::optional<double> PaneStore::zoom(const QString& host) const
{
    const QJsonValue value = m_zoom.value(host);
    // An unknown host and a value of the wrong type both end here, so neither passes for a factor
    // of 0.
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

void PaneStore::setZoom(const QString& host, double factor)
{
    // An empty optional equals no number, so a host's first factor is stored even when it is 1.0;
    // only a repeated one spares the write.
    if (zoom(host) == factor)
        return;
    m_zoom.insert(host, factor);
    save();
}

std::optional<bool> PaneStore::permission(const QString& origin, const QString& kind) const
{
    const QJsonValue value = m_permissions.value(origin).toObject().value(kind);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

void PaneStore::setPermission(const QString& origin, const QString& kind, bool granted)
{
    // This is a copy: the origin's other answers stay in it, and it must be inserted again for the
    // change to count.
    QJsonObject answers = m_permissions.value(origin).toObject();
    answers.insert(kind, granted);
    m_permissions.insert(origin, answers);
    save();
}

void PaneStore::save() const
{
    if (m_filePath.isEmpty())
        return;
    // QSaveFile does not create missing directories.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The file is replaced whole, so both sections must be written even when only one changed.
    const QJsonObject root{{kZoomKey, m_zoom}, {kPermissionsKey, m_permissions}};
    file.write(QJsonDocument(root).toJson());
    // A failed write leaves the previous file whole; the answers stay known for this run.
    file.commit();
}

} // namespace orvika::automation
