#pragma once

namespace orvika::app {

// Keeps the password out of core dumps, as password managers do on Linux: the process is
// made non-dumpable (no core file, and no other process of the user may read its memory)
// and its core size limit set to zero, which the engine's helper processes inherit.
// Elsewhere it does nothing.
void keepSecretsOutOfCoreDumps();

} // namespace orvika::app
