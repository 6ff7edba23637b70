#pragma once

#include <QObject>

class QWebEngineView;

namespace orvika::browser {

class ZoomAndPermissionStore;

// Zooms a browser view in the steps every browser uses and keeps the level per site (per
// host), so that each site opens again at the level the user last chose for it.
class ZoomKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZoomKeeper)

public:
    ZoomKeeper(QWebEngineView* view, ZoomAndPermissionStore* store);

    void zoomIn();
    void zoomOut();
    void reset();

private:
    void setLevel(double factor);
    void applyStoredLevel();

    QWebEngineView* m_view;
    ZoomAndPermissionStore* m_store;
};

} // namespace orvika::browser
