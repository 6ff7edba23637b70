#pragma once

#include <QString>

namespace orvika::app {

// The program's desktop entry id, as the package installs it (share/applications/<id>.desktop):
// the desktop matches windows, launcher counts and the autostart entry to the program by it.
inline QString desktopEntryId()
{
    return QStringLiteral("org.orvika.Orvika");
}

} // namespace orvika::app
