#pragma once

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
// A switch already set there, with whatever value, stays as it was set.
// Call it before the application object is built; the engine reads its arguments once, when
// it starts.
void addEngineSwitches();

} // namespace orvika::app
