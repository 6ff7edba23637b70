#pragma once

#include <QJsonObject>
#include <QString>

namespace orvika::browser {

// The small JSON files the program keeps beside the browser's own data (zoom levels and
// permission answers, notifications already seen). Both functions take an empty path as
// "keep nothing", which is what an off-the-record profile gets.

// The file's object; an empty one when the file is missing or does not parse: nothing in it
// is worth an error box, and the next write replaces it with a sound one.
QJsonObject readProfileJsonFile(const QString& path);

// Replaces the file whole (written beside it, then renamed over it), so that a crash never
// leaves half a file. A failed write keeps the previous file; what the program knows stays
// known for this run.
void writeProfileJsonFile(const QString& path, const QJsonObject& root);

} // namespace orvika::browser
