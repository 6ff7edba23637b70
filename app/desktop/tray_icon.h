#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

namespace orvika::app {

// The program's icon in the desktop's tray, where there is one: it shows how many
// notifications the user has not read, on the icon and in its tooltip; a click on it brings
// the window forward, and its menu lists what came in.
class TrayIcon final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayIcon)

public:
    explicit TrayIcon(QObject* parent = nullptr);

    // Shown while wanted, in the desktop's tray once there is one.
    void setWanted(bool wanted);
    // Whether the desktop has a tray now, which a hidden window can be brought back from.
    static bool desktopHasTray();
    void setUnread(int count);
    // A line for the tooltip, such as the watcher's word that its checks fail.
    void setNote(const QString& note);
    // Quiet hours' state (QuietHours::stateText()): a mark on the icon and the tooltip's
    // second line; empty when it is not quiet.
    void setQuiet(const QString& stateText);
    // The menu stays its giver's.
    void setMenu(QMenu* menu) { m_icon.setContextMenu(menu); }

    bool isShown() const { return m_icon.isVisible(); }
    QRect geometry() const { return m_icon.geometry(); } // empty until a tray holds the icon
    QString toolTip() const { return m_icon.toolTip(); }
    QIcon icon() const { return m_icon.icon(); }
    QMenu* menu() const { return m_icon.contextMenu(); }

signals:
    void clicked();

private:
    void showToolTip();
    void showIcon();

    QSystemTrayIcon m_icon;
    QIcon m_base;
    int m_unread = 0;
    QString m_note;
    QString m_quiet;
};

} // namespace orvika::app
