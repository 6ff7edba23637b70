#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QShortcut;
class QWebEngineView;
class QWidget;

namespace orvika::browser {

class AddressField;
class FindBox;
class ZoomAndPermissionStore;
class ZoomKeeper;

// Where a browser view's keys count: the part of a window that holds the view, so that the
// keys work whatever control there has the focus, not only the page; the line that shows the
// view's address; and whether that part is a separate window of the view's own.
struct KeyArea
{
    QWidget* widget = nullptr; // the view itself when left out
    AddressField* address = nullptr;
    bool ownWindow = false;
};

// The keys and mouse buttons every desktop browser has taught its users, on one browser
// view: F5 and Ctrl+R reload; Alt+Left and Alt+Right, and the mouse's back and forward
// buttons, go back and forward; Ctrl+F opens the find box, F3 and Shift+F3 find the next and
// the previous match; Ctrl+plus (the plus of the keypad too), Ctrl+minus, Ctrl+0 and
// Ctrl+wheel zoom, and the level is kept per site; Ctrl+L goes to the address line; Ctrl+W
// closes a separate window.
class PaneKeys final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaneKeys)

public:
    PaneKeys(QWebEngineView* view, const KeyArea& area, ZoomAndPermissionStore* store);
    ~PaneKeys() override;

    FindBox* findBox() const { return m_findBox; }
    ZoomKeeper* zoom() const { return m_zoom; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchMouseOf(QObject* child);

    QWebEngineView* m_view;
    ZoomKeeper* m_zoom;
    FindBox* m_findBox;
    QPointer<AddressField> m_address;
    // They live in the area, which may outlast the view.
    QList<QPointer<QShortcut>> m_shortcuts;
    int m_wheelSteps = 0;
};

} // namespace orvika::browser
