#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

namespace orvika::app {

// The program's icon in the desktop's tray, where there is one: it shows how many
// notifications are waiting for the user, and a click on it brings the window forward.
class TrayIcon final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayIcon)

public:
    explicit TrayIcon(QObject* parent = nullptr);

    // Shown only while wanted and where the desktop has a tray.
    void setWanted(bool wanted);
    void setUnseen(int count);

    bool isShown() const { return m_icon.isVisible(); }
    QString toolTip() const { return m_icon.toolTip(); }

signals:
    void clicked();

private:
    void setToolTip(const QString& text);
    static QIcon withCount(const QIcon& base, int count);

    QSystemTrayIcon m_icon;
    QIcon m_base;
};

} // namespace orvika::app
