#include "fixture_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

using namespace Qt::StringLiterals;

namespace orvika::testing {

FixtureFolder::FixtureFolder(const QString& dir)
    : root_(QDir::cleanPath(QDir(dir).absolutePath()))
{
}

std::optional<Response> FixtureFolder::answer(const QString& path) const
{
    if (!isSet() || !path.startsWith(u'/') || path.contains(QChar(u'\0')) || path.contains(u'\\'))
        return std::nullopt;

    // cleanPath folds "..", so a path that climbs out of the folder no longer
    // starts with it and is refused.
    QString file = QDir::cleanPath(root_ + path);
    if (file != root_ && !file.startsWith(root_ + u'/'))
        return std::nullopt;

    const QFileInfo info(file);
    if (info.isDir()) {
        if (!path.endsWith(u'/'))
            return Response::redirect(path + u'/', 301);
        file += u"/index.html"_s;
    } else if (path.endsWith(u'/')) {
        return std::nullopt;
    }

    QFile content(file);
    if (!QFileInfo(file).isFile() || !content.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Response{200, {{"Content-Type", contentTypeFor(file)}}, content.readAll()};
}

QByteArray FixtureFolder::contentTypeFor(const QString& fileName)
{
    // By name alone, as web servers do: a fixture's first bytes must not
    // change what the engine is told it is.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QByteArray name = type.name().toLatin1();
    // Fixtures are written in UTF-8, and the engine would otherwise guess.
    if (type.inherits(u"text/plain"_s))
        name += "; charset=utf-8";
    return name;
}

} // namespace orvika::testing
