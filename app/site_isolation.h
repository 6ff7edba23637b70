#pragma once

class QUrl;

namespace orvika::app {

// Gives every site its own renderer process (the engine's --site-per-process switch), and
// within the site every origin of the home host its own (--isolate-origins with the home
// host and its subdomains), added to the engine's arguments in QTWEBENGINE_CHROMIUM_FLAGS,
// where the user's and the tests' own switches stay as they are. Without the first, a foreign
// frame on the sign-in page, or a foreign document in the watcher's hidden page, could share
// the renderer that holds the password; without the second, a frame of a subdomain (files of
// the site's users, served from another host of the same site) could. Call it before the
// application object is built; the engine reads its arguments once, when it starts.
void isolateSitesInTheirOwnProcesses(const QUrl& homeUrl);

} // namespace orvika::app
