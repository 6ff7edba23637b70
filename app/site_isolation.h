#pragma once

namespace orvika::app {

// Gives every site its own renderer process: the engine's --site-per-process switch, added to
// the engine's arguments in QTWEBENGINE_CHROMIUM_FLAGS, where the user's and the tests' own
// switches stay as they are. Without it a foreign frame on the sign-in page, or a foreign
// document in the watcher's hidden page, could share the renderer that holds the password.
// Call it before the application object is built; the engine reads its arguments once, when
// it starts.
void isolateSitesInTheirOwnProcesses();

} // namespace orvika::app
