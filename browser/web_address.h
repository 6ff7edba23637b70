#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace orvika::browser {

// The page that text typed into the URL field names, or nothing when it names no web page.
// Only http and https open: a javascript: address would run script in the shown page, and
// data: and file: pages are no part of any site. Text without a scheme takes the home
// address's scheme, as a browser's address bar does, so "www.example.test" and
// "127.0.0.1:8765/" are host names (with a port), never schemes.
std::optional<QUrl> webAddressFromText(const QString& text, const QUrl& homeUrl);

// Whether the pane may open the address: http or https, valid, with a host.
bool isWebAddress(const QUrl& url);

// The message of the error box for text that names no web page.
QString notAWebAddressMessage(const QString& text);

} // namespace orvika::browser
