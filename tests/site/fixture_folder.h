#pragma once

#include "http_response.h"

#include <QString>

#include <optional>

namespace orvika::testing {

// Serves a folder of fixture pages: "/" and "/x/" answer with the folder's
// index.html, "/a.html" with the file itself, and "/x" (a folder named
// without its slash) redirects to "/x/", as a real web server does. Nothing
// outside the folder is ever read.
class FixtureFolder final
{
public:
    FixtureFolder() = default;
    explicit FixtureFolder(const QString& dir);

    bool isSet() const { return !root_.isEmpty(); }

    // The answer for a decoded request path, or nothing if no file matches.
    std::optional<Response> answer(const QString& path) const;

private:
    static QByteArray contentTypeFor(const QString& fileName);

    QString root_; // absolute and clean, without a trailing slash
};

} // namespace orvika::testing
