#include "launcher_count.h"

namespace orvika::app {

// Windows shows no count on the taskbar button for this program: the tray icon carries it.
LauncherCount::LauncherCount(QString desktopEntryId, QObject* parent)
    : QObject(parent)
    , m_appUri(std::move(desktopEntryId))
{
}

void LauncherCount::setCount(int count)
{
    m_told = count;
}

} // namespace orvika::app
