/*
 * Keeps zoom factors by host and permission answers by origin and kind in two JSON objects, loaded
 * once by the constructor. Lookups and lists use only this memory; a setter or forget call that
 * changes it goes through save(), which writes both objects together.
 */
#include "zoom_and_permission_store.h"

#include <QDir>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

const QString kZoomKey = u"zoom"_s;
const QString kPermissionsKey = u"permissions"_s;

} // namespace

ZoomAndPermissionStore::ZoomAndPermissionStore(const QString& filePath, QObject* parent, ProfileFileNotes* notes)
    : QObject(parent)
    , m_file(filePath, notes)
{
    const QJsonObject root = m_file.read();
    // A missing key or a value that is no object gives an empty object, so a first run starts with
    // nothing remembered.
    m_zoom = root.value(kZoomKey).toObject();
    m_permissions = root.value(kPermissionsKey).toObject();
}

ZoomAndPermissionStore* ZoomAndPermissionStore::forProfile(const QWebEngineProfile& profile, QObject* parent,
                                                           ProfileFileNotes* notes)
{
    // With an empty path the file reads as empty and refuses writes, so answers last only as long
    // as this object.
    if (profile.isOffTheRecord() || profile.persistentStoragePath().isEmpty())
        return new ZoomAndPermissionStore(QString(), parent);
    return new ZoomAndPermissionStore(QDir(profile.persistentStoragePath()).filePath(kFileName.toString()), parent,
                                      notes);
}

std::optional<double> ZoomAndPermissionStore::zoom(const QString& host) const
{
    const QJsonValue value = m_zoom.value(host);
    // A value of another type counts as not remembered.
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

void ZoomAndPermissionStore::setZoom(const QString& host, double factor)
{
    // With no stored factor the optional is empty and never equals a number, so a first setting is
    // saved even when it is 1.0.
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
    // This is a copy: the changed object has to be inserted back under its origin, or the answer
    // would be lost.
    QJsonObject answers = m_permissions.value(origin).toObject();
    answers.insert(kind, granted);
    m_permissions.insert(origin, answers);
    save();
}

QList<ZoomAndPermissionStore::RememberedAnswer> ZoomAndPermissionStore::permissions() const
{
    QList<RememberedAnswer> answers;
    for (auto origin = m_permissions.begin(); origin != m_permissions.end(); ++origin) {
        const QJsonObject kinds = origin.value().toObject();
        for (auto kind = kinds.begin(); kind != kinds.end(); ++kind) {
            if (kind.value().isBool())
                answers.append({origin.key(), kind.key(), kind.value().toBool()});
        }
    }
    return answers;
}

QList<ZoomAndPermissionStore::ZoomLevel> ZoomAndPermissionStore::zoomLevels() const
{
    QList<ZoomLevel> levels;
    for (auto host = m_zoom.begin(); host != m_zoom.end(); ++host) {
        if (host.value().isDouble())
            levels.append({host.key(), host.value().toDouble()});
    }
    return levels;
}

void ZoomAndPermissionStore::forgetPermission(const QString& origin, const QString& kind)
{
    QJsonObject answers = m_permissions.value(origin).toObject();
    if (!answers.contains(kind))
        return;
    answers.remove(kind);
    // Forgetting an origin's last answer drops the origin too, so no empty object is left in the
    // file.
    if (answers.isEmpty())
        m_permissions.remove(origin);
    else
        m_permissions.insert(origin, answers);
    save();
}

void ZoomAndPermissionStore::forgetZoom(const QString& host)
{
    if (!m_zoom.contains(host))
        return;
    m_zoom.remove(host);
    save();
    // Sent after the removal, so a slot that asks zoom() for this host gets nothing.
    emit zoomForgotten(host);
}

void ZoomAndPermissionStore::save()
{
    // The root is built anew from these two keys, so any other top-level key in the file is
    // dropped. A failed write leaves the change in memory, and the next save includes it.
    m_file.write(QJsonObject{{kZoomKey, m_zoom}, {kPermissionsKey, m_permissions}});
}

} // namespace orvika::browser
