#pragma once

#include <string>

namespace orvika::settings {

// Overwrites every byte the string holds, up to its capacity, in a way the
// compiler may not leave out, then empties it. For the in-memory password at
// shutdown and for temporaries that held a password or a key.
void wipe(std::string& secret) noexcept;

} // namespace orvika::settings
