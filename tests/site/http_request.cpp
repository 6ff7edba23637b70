#include "http_request.h"

#include <QUrl>

namespace orvika::testing {

QUrlQuery decodeFormEncoded(QByteArrayView encoded)
{
    // QUrlQuery follows RFC 3986, where '+' is an ordinary character; HTML
    // forms use it for a space, so turn it into an escape before parsing.
    // A literal plus arrives as "%2B" and so survives.
    QByteArray escaped = encoded.toByteArray();
    escaped.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(escaped));
}

QByteArray Request::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool Request::hasHeader(QByteArrayView name) const
{
    for (const auto& entry : headers) {
        if (name.compare(entry.first, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QUrlQuery Request::form() const
{
    const QByteArray type = header("content-type").trimmed().toLower();
    if (!type.startsWith("application/x-www-form-urlencoded"))
        return {};
    return decodeFormEncoded(body);
}

QString Request::cookie(const QString& name) const
{
    // A browser may split its cookies over several Cookie headers, each a
    // list of "name=value" pairs separated by semicolons.
    const QByteArray wanted = name.toUtf8();
    for (const auto& [key, value] : headers) {
        if (key != "cookie")
            continue;
        for (const QByteArray& pair : value.split(';')) {
            const qsizetype equals = pair.indexOf('=');
            if (equals < 0)
                continue;
            if (pair.left(equals).trimmed() == wanted)
                return QString::fromUtf8(pair.mid(equals + 1).trimmed());
        }
    }
    return {};
}

} // namespace orvika::testing
