#include "fixture_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"html" || suffix == u"htm")
        return "text/html; charset=utf-8";
    if (suffix == u"css")
        return "text/css; charset=utf-8";
    if (suffix == u"js")
        return "text/javascript; charset=utf-8";
    if (suffix == u"json")
        return "application/json";
    if (suffix == u"png")
        return "image/png";
    if (suffix == u"svg")
        return "image/svg+xml";
    if (suffix == u"ico")
        return "image/x-icon";
    if (suffix == u"txt")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

} // namespace orvika::testing
