#include "zoom_and_permission_store.h"

#include "profile_json_file.h"

#include <QDir>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

const QString kZoomKey = u"zoom"_s;
const QString kPermissionsKey = u"permissions"_s;

} // namespace

ZoomAndPermissionStore::ZoomAndPermissionStore(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    const QJsonObject root = readProfileJsonFile(m_filePath);
    m_zoom = root.value(kZoomKey).toObject();
    m_permissions = root.value(kPermissionsKey).toObject();
}

ZoomAndPermissionStore* ZoomAndPermissionStore::forProfile(const QWebEngineProfile& profile, QObject* parent)
{
    if (profile.isOffTheRecord() || profile.persistentStoragePath().isEmpty())
        return new ZoomAndPermissionStore(QString(), parent);
    return new ZoomAndPermissionStore(QDir(profile.persistentStoragePath()).filePath(kFileName.toString()), parent);
}

std::optional<double> ZoomAndPermissionStore::zoom(const QString& host) const
{
    const QJsonValue value = m_zoom.value(host);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

void ZoomAndPermissionStore::setZoom(const QString& host, double factor)
{
    if (zoom(host) == factor)
        return;
    m_zoom.insert(host, factor);
    save();
}

std::optional<bool> ZoomAndPermissionStore::permission(const QString& origin, const QString& kind) const
{
    const QJsonValue value = m_permissions.value(origin).toObject().value(kind);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

void ZoomAndPermissionStore::setPermission(const QString& origin, const QString& kind, bool granted)
{
    QJsonObject answers = m_permissions.value(origin).toObject();
    answers.insert(kind, granted);
    m_permissions.insert(origin, answers);
    save();
}

void ZoomAndPermissionStore::save() const
{
    writeProfileJsonFile(m_filePath, QJsonObject{{kZoomKey, m_zoom}, {kPermissionsKey, m_permissions}});
}

} // namespace orvika::browser
