#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

namespace orvika::watcher {
class NotificationWatcher;
} // namespace orvika::watcher

namespace orvika::app {

// The caption of the header's notification button: the unread count, when there are any.
QString noticesButtonCaption(int unread);

// What came in, as a menu: the newest notifications, unread ones in bold, each opening in
// the pane; then the notification page and a check at once, greyed while the watcher is off,
// and quiet hours.
// The tray's menu adds the way out. The tray and the header's button each have one, built
// the same way, and both follow the list as it changes.
class NoticesMenu final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticesMenu)

public:
    static constexpr int kShown = 10;
    // The widest an entry gets, in pixels; the whole text is in its tooltip.
    static constexpr int kEntryWidth = 420;

    enum class Place {
        Window,
        Tray,
    };

    // `quit` ends the program; the tray's menu offers it.
    NoticesMenu(watcher::NotificationWatcher* watcher, Place place, std::function<void()> quit = {},
                QObject* parent = nullptr);
    ~NoticesMenu() override;

    QMenu* menu() const { return m_menu.get(); }
    // A submenu after the check at once ("Не беспокоить"); it stays its giver's.
    void setSubmenu(QMenu* submenu);

private:
    void rebuildSoon();
    void rebuild();

    watcher::NotificationWatcher* m_watcher;
    Place m_place;
    std::function<void()> m_quit;
    // A menu is a window of its own, which neither the tray nor the button owns.
    std::unique_ptr<QMenu> m_menu;
    QMenu* m_submenu = nullptr;
    bool m_rebuildPending = false;
};

} // namespace orvika::app
