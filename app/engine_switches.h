#pragma once

#include <QByteArray>

namespace orvika::app {

// Adds the program's own switches to the engine's arguments in QTWEBENGINE_CHROMIUM_FLAGS,
// where the user's and the tests' own switches stay as they are:
// - --site-per-process gives every site its own renderer process. Without it a foreign frame
//   on the sign-in page, or a foreign document in the watcher's hidden page, could share the
//   renderer that holds the password.
// - WebRTC sends no UDP but through a proxy: the engine's public-interfaces-only setting still
//   lets a page's TURN request reach a listener on this machine, and with it a page can learn
//   the machine's addresses.
// - --js-flags=--jitless runs scripts without the JavaScript engine's compilers to machine
//   code, where most of the engine's exploited flaws were; this engine gets no security
//   fixes, and the site's pages and the program's steps barely feel it (bench/README.md).
// - StrictOriginIsolation gives every origin, not only every site, its own renderer: a frame
//   of the site's subdomain (files., a user's page) never runs in the process that holds the
//   sign-in page. --isolate-origins cannot do it here: it wants each host named before the
//   engine starts, and a named host still shares its renderer with its own subdomains.
// A switch already set there, with whatever value, stays as it was set; the feature comes in a
// list of its own at the end, with the features of the last list given, unless a list given
// disables it. The variable is read as Qt reads it: blanks separate, quotes group.
// Call it before the application object is built; the engine reads its arguments once, when
// it starts.
void addEngineSwitches();

// The engine's arguments given, with the program's own added as above.
[[nodiscard]] QByteArray withEngineSwitches(const QByteArray& given);

} // namespace orvika::app
