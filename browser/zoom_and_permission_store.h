#pragma once

#include "profile_json_file.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QWebEngineProfile;

namespace orvika::browser {

// What the pane remembers across restarts and the engine does not: each site's zoom level
// and the user's answers to the sites' permission questions. One small JSON file in the
// browser profile's own folder, rewritten whole and atomically on every change; an
// off-the-record profile keeps it in memory only.
class ZoomAndPermissionStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZoomAndPermissionStore)

public:
    static constexpr QStringView kFileName = u"orvika-pane.json";

    struct RememberedAnswer
    {
        QString origin;
        QString kind;
        bool granted = false;
    };
    struct ZoomLevel
    {
        QString host;
        double factor = 1.0;
    };

    // An empty path keeps everything in memory. What goes wrong with the file is said to
    // `notes`, when given.
    explicit ZoomAndPermissionStore(const QString& filePath, QObject* parent = nullptr,
                                    ProfileFileNotes* notes = nullptr);
    static ZoomAndPermissionStore* forProfile(const QWebEngineProfile& profile, QObject* parent = nullptr,
                                              ProfileFileNotes* notes = nullptr);

    std::optional<double> zoom(const QString& host) const;
    void setZoom(const QString& host, double factor);

    // The answer given to `origin` (scheme://host[:port]) for a kind of permission.
    std::optional<bool> permission(const QString& origin, const QString& kind) const;
    void setPermission(const QString& origin, const QString& kind, bool granted);

    // Everything remembered, in the order of the addresses.
    QList<RememberedAnswer> permissions() const;
    QList<ZoomLevel> zoomLevels() const;

    // Forgets one answer, or one site's zoom level, and nothing else; the file is rewritten.
    void forgetPermission(const QString& origin, const QString& kind);
    void forgetZoom(const QString& host);

signals:
    void zoomForgotten(const QString& host);

private:
    void save();

    ProfileJsonFile m_file;
    QJsonObject m_zoom;
    QJsonObject m_permissions;
};

} // namespace orvika::browser
