#pragma once

#include "local_test_site.h"

#include <QList>
#include <QStringList>

namespace orvika::testing {

// What a site received, one "METHOD /path" line a request, in order; the engine's own
// requests for the site's icon are left out.
inline QStringList requestLines(const QList<Request>& requests)
{
    QStringList lines;
    for (const Request& request : requests) {
        if (request.path != QStringLiteral("/favicon.ico"))
            lines << QString::fromLatin1(request.method) + u' ' + request.path;
    }
    return lines;
}

} // namespace orvika::testing
