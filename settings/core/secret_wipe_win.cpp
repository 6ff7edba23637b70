#include "secret_wipe.h"

#include <windows.h>

namespace orvika::settings {

void wipe(std::string& secret) noexcept
{
    // Growing to the capacity (no reallocation) brings the bytes left over
    // from a once longer content into reach as well. SecureZeroMemory is the
    // system's write that the compiler may not leave out.
    secret.resize(secret.capacity());
    ::SecureZeroMemory(secret.data(), secret.size());
    secret.clear();
}

} // namespace orvika::settings
