#pragma once

#include <QObject>
#include <QUrl>

class QMenu;
class QWebEngineContextMenuRequest;
class QWebEngineView;

namespace orvika::browser {

// The menu of a right click in one browser view: the engine's own, and "Открыть в браузере",
// which hands the link's address, or else the page's, to the desktop's default browser.
class PageContextMenu final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageContextMenu)

public:
    explicit PageContextMenu(QWebEngineView* view);

    // What "Открыть в браузере" opens for a right click: the link under it, else the page;
    // empty when that is no web page (a javascript: link, the program's own data: page),
    // and the item is left out.
    static QUrl addressToOpen(const QWebEngineContextMenuRequest& request, const QUrl& pageUrl);

signals:
    // The menu is about to show, with everything but the items of whoever hears this: they
    // add theirs to it. Heard at once, while the request is still the view's last.
    void aboutToShow(QMenu* menu, const QWebEngineContextMenuRequest* request);

private:
    void show(const QPoint& position);

    QWebEngineView* m_view;
};

} // namespace orvika::browser
