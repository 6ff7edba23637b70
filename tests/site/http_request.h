#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <utility>

namespace orvika::testing {

// One HTTP request as the local test site received it. Tests read these
// back to check what the browser engine actually sent.
struct Request
{
    QByteArray method;                                // "GET", "POST", ...
    QByteArray target;                                // the request target exactly as sent, e.g. "/a?b=c"
    QByteArray version;                               // "HTTP/1.1"
    QString path;                                     // the target's path, percent-decoded, without the query
    QUrlQuery query;                                  // the target's query; '+' already stands for a space
    QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case; one name's values in arrival order
    QByteArray body;

    // The first header with this name (case-insensitive), or an empty array.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;

    // The body decoded as an application/x-www-form-urlencoded form (UTF-8,
    // '+' as space); empty for any other content type.
    QUrlQuery form() const;

    // The value of the cookie with this name from the Cookie headers, or a
    // null string when the browser did not send it.
    QString cookie(const QString& name) const;
};

// Parses a URL-encoded query or form body the way browsers write them:
// UTF-8, percent escapes, and '+' for a space.
QUrlQuery decodeFormEncoded(QByteArrayView encoded);

} // namespace orvika::testing
