#include "secret_fingerprint.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdlib>

#ifndef BCRYPT_HMAC_SHA256_ALG_HANDLE
// The system's own HMAC-SHA-256 (Windows 10), which older MinGW headers do not name.
#define BCRYPT_HMAC_SHA256_ALG_HANDLE (reinterpret_cast<BCRYPT_ALG_HANDLE>(0x000000a1))
#endif

namespace orvika::secrets {

namespace {

const std::array<unsigned char, 32>& runKey()
{
    static const auto key = [] {
        std::array<unsigned char, 32> made{};
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, made.data(), ULONG(made.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            std::abort(); // no random source: nothing could be told apart safely
        return made;
    }();
    return key;
}

} // namespace

SecretFingerprint::SecretFingerprint(QStringView secret)
{
    // HMAC-SHA-256 in one call, whose state the system wipes.
    const auto& key = runKey();
    const NTSTATUS status = BCryptHash(BCRYPT_HMAC_SHA256_ALG_HANDLE, const_cast<PUCHAR>(key.data()), ULONG(key.size()),
                                       reinterpret_cast<PUCHAR>(const_cast<char16_t*>(secret.utf16())),
                                       ULONG(secret.size() * sizeof(char16_t)), m_hash.data(), ULONG(m_hash.size()));
    if (!BCRYPT_SUCCESS(status))
        std::abort();
}

} // namespace orvika::secrets
