#include "secret_fingerprint.h"

#include <sodium.h>

#include <cstdlib>

namespace orvika::secrets {

namespace {

const unsigned char* runKey()
{
    static const auto key = [] {
        if (sodium_init() < 0)
            std::abort(); // no random source: nothing could be told apart safely
        std::array<unsigned char, crypto_generichash_KEYBYTES> made{};
        randombytes_buf(made.data(), made.size());
        return made;
    }();
    return key.data();
}

} // namespace

SecretFingerprint::SecretFingerprint(QStringView secret)
{
    static_assert(std::tuple_size_v<decltype(m_hash)> >= crypto_generichash_BYTES_MIN);
    // The hash's state holds a block of the secret's characters; it is wiped here, not left
    // to the stack.
    crypto_generichash_state state;
    crypto_generichash_init(&state, runKey(), crypto_generichash_KEYBYTES, m_hash.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(secret.utf16()),
                              std::size_t(secret.size()) * sizeof(char16_t));
    crypto_generichash_final(&state, m_hash.data(), m_hash.size());
    sodium_memzero(&state, sizeof state);
}

} // namespace orvika::secrets
