#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWebEngineContextMenuRequest;
class QWidget;

namespace orvika::browser {
class BrowserPane;
} // namespace orvika::browser

namespace orvika::signin {
class Site;
} // namespace orvika::signin

namespace orvika::watcher {
class NotificationWatcher;
struct DerivedRule;
struct ListRule;
} // namespace orvika::watcher

namespace orvika::app {

// A right click on a link of the site in the pane offers to watch the list the link stands in:
// the list's rule is found from that link, the user sees how many links it matches and says
// whether to watch it, and the page and its rule join the watched lists.
class ListWatching final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListWatching)

public:
    static constexpr QStringView kMenuItem = u"Следить за новыми ссылками в этом списке";

    // `showStatus` gets what the window's status line says of it.
    ListWatching(browser::BrowserPane* pane, std::shared_ptr<const signin::Site> site,
                 watcher::NotificationWatcher* watcher, QWidget* window,
                 std::function<void(const QString& text, bool failure)> showStatus, QObject* parent = nullptr);

    // Finds the list of the pane's link `link` (at `point` of the page, in CSS pixels, when
    // known), asks, and watches it.
    void watchListOf(const QUrl& link, std::optional<QPoint> point = std::nullopt);

signals:
    // The list is watched now (its links as the user saw them count as seen), or the user was
    // told why it is not, or said no: the id is empty then.
    void done(const QString& listId);

private:
    void addMenuItem(QMenu* menu, const QWebEngineContextMenuRequest* request);
    void ask(const QUrl& page, const QString& title, const watcher::DerivedRule& rule);
    void takeFirstLook(const QString& listId, const QUrl& page, const watcher::ListRule& rule);

    browser::BrowserPane* m_pane;
    std::shared_ptr<const signin::Site> m_site;
    watcher::NotificationWatcher* m_watcher;
    QWidget* m_window;
    std::function<void(const QString&, bool)> m_showStatus;
};

} // namespace orvika::app
