#pragma once

#include <cstddef>
#include <string>

namespace orvika::secrets {

// The one wiping primitive: overwrites the bytes in a way the compiler may not
// leave out. Every buffer that held a secret goes through it.
void wipe_memory(void* data, std::size_t size) noexcept;

// Overwrites every byte the string holds, up to its capacity, in a way the
// compiler may not leave out, then empties it. For the in-memory password at
// shutdown and for temporaries that held a password or a key.
void wipe(std::string& secret) noexcept;

} // namespace orvika::secrets
