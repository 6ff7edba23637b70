#include "secret_wipe.h"

#include <windows.h>

namespace orvika::secrets {

void wipe_memory(void* data, std::size_t size) noexcept
{
    // The system's write that the compiler may not leave out.
    ::SecureZeroMemory(data, size);
}

void wipe(std::string& secret) noexcept
{
    // Growing to the capacity (no reallocation) brings the bytes left over
    // from a once longer content into reach as well.
    secret.resize(secret.capacity());
    wipe_memory(secret.data(), secret.size());
    secret.clear();
}

} // namespace orvika::secrets
