#pragma once

#include <QObject>
#include <QString>

namespace orvika::app {

// The unread count on the program's launcher or dock item, for desktops without a tray:
// the LauncherEntry signal on the session bus that KDE's task manager, Dash to Dock and Plank
// read, with the count and whether to show it. Nothing where there is no session bus.
class LauncherCount final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LauncherCount)

public:
    // `desktopEntryId` names the launcher: the desktop entry's file name without ".desktop".
    explicit LauncherCount(QString desktopEntryId, QObject* parent = nullptr);

    // Tells the launcher when the count differs from the one it was last told; a zero hides it.
    void setCount(int count);

private:
    QString m_appUri;
    int m_told = 0;
};

} // namespace orvika::app
