#pragma once

#include <QObject>

class QWebEngineView;

namespace orvika::browser {

class FindBox;
class ZoomAndPermissionStore;
class ZoomKeeper;

// The keys and mouse buttons every desktop browser has taught its users, on one browser
// view: F5 and Ctrl+R reload; Alt+Left and Alt+Right, and the mouse's back and forward
// buttons, go back and forward; Ctrl+F opens the find box; Ctrl+plus, Ctrl+minus, Ctrl+0
// and Ctrl+wheel zoom, and the level is kept per site.
class PaneKeys final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaneKeys)

public:
    PaneKeys(QWebEngineView* view, ZoomAndPermissionStore* store);

    FindBox* findBox() const { return m_findBox; }
    ZoomKeeper* zoom() const { return m_zoom; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchMouseOf(QObject* child);

    QWebEngineView* m_view;
    ZoomKeeper* m_zoom;
    FindBox* m_findBox;
    int m_wheelSteps = 0;
};

} // namespace orvika::browser
