#pragma once

#include <QString>
#include <QStringView>

namespace orvika::browser {

// The longest name, in bytes of UTF-8, a download is offered under: file systems take 255,
// and the engine adds its own ending to the file while it is being written.
inline constexpr qsizetype kDownloadNameBytes = 200;

// The name a download is offered under, from the one the site suggested: without control
// and direction characters (which make a name read otherwise than it is) or folder
// separators, never hidden (no leading dot), and short enough for the file system, the
// extension kept. A name with nothing left is "файл".
QString safeDownloadName(QStringView suggested);

} // namespace orvika::browser
