#pragma once

#include <QJsonObject>
#include <QString>

namespace orvika::browser {

// The small JSON files the program keeps beside the browser's own data (zoom levels and
// permission answers, notifications already seen). Both functions take an empty path as
// "keep nothing", which is what an off-the-record profile gets.

// The largest file read: far more than the program ever writes, far less than would weigh
// on its memory (reading and parsing take several times a file's size).
inline constexpr qint64 kProfileJsonFileLimit = 1024 * 1024;

// The file's object; an empty one when the file is missing or does not parse: nothing in it
// is worth an error box, and the next write replaces it with a sound one. A file over
// kProfileJsonFileLimit is not read: it is renamed to "<name>.too-big", with one line on
// standard error naming both, and the store starts empty.
QJsonObject readProfileJsonFile(const QString& path);

// Replaces the file whole (written beside it, then renamed over it), so that a crash never
// leaves half a file; the new file is readable and writable by the user alone. A failed
// write keeps the previous file; what the program knows stays known for this run.
void writeProfileJsonFile(const QString& path, const QJsonObject& root);

} // namespace orvika::browser
