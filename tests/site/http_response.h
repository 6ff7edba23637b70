#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace orvika::testing {

// What a route of the local test site answers. The site adds Content-Length,
// the connection headers and, unless the route set its own, Content-Type (HTML, UTF-8)
// and Cache-Control (no-store, so every reload reaches the site).
struct Response
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers; // e.g. {"Set-Cookie", "sid=1; Path=/"}
    QByteArray body;

    static Response html(const QByteArray& utf8Body)
    {
        return {200, {{"Content-Type", "text/html; charset=utf-8"}}, utf8Body};
    }

    static Response redirect(const QString& location, int status = 303)
    {
        return {status, {{"Location", location.toUtf8()}}, {}};
    }

    static Response notFound() { return {404, {{"Content-Type", "text/plain; charset=utf-8"}}, "Not found\n"}; }
};

} // namespace orvika::testing
