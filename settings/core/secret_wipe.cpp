#include "secret_wipe.h"

#include <sodium.h>

namespace orvika::settings {

void wipe(std::string& secret) noexcept
{
    // Growing to the capacity (no reallocation) brings the bytes left over
    // from a once longer content into reach as well.
    secret.resize(secret.capacity());
    sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

} // namespace orvika::settings
