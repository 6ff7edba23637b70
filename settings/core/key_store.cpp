/*
 * Wipes a key's old bytes when it is moved or destroyed, makes random keys, and lists a store's
 * keys through load().
 */
#include "key_store.h"

#include "sodium_ready.h"

#include <sodium.h>

namespace orvika::settings {

// random() lets libsodium write this many bytes into the array, so a smaller one would overflow.
static_assert(SecretKey::size == crypto_secretbox_KEYBYTES);

SecretKey::SecretKey(SecretKey&& other) noexcept
    : bytes_(other.bytes_)
{
    sodium_memzero(other.bytes_.data(), other.bytes_.size());
}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept
{
    // Without this check a self-move would zero the key.
    if (this != &other) {
        bytes_ = other.bytes_;
        sodium_memzero(other.bytes_.data(), other.bytes_.size());
    }
    return *this;
}

SecretKey::~SecretKey()
{
    sodium_memzero(bytes_.data(), bytes_.size());
}

SecretKey SecretKey::random()
{
    detail::ensure_sodium_ready();
    SecretKey key;
    crypto_secretbox_keygen(key.bytes_.data());
    return key;
}

std::vector<SecretKey> KeyStore::load_all()
{
    std::vector<SecretKey> keys;
    // No stored key gives an empty list; exceptions from load() pass through.
    if (auto key = load())
        keys.push_back(std::move(*key));
    return keys;
}

} // namespace orvika::settings
