/*
 * Seals passwords for storage with libsodium's secretbox and opens them again. The sealed bytes
 * are laid out as nonce, then tag and ciphertext, which are turned into Base64 behind the format
 * prefix; unprotect() takes that layout apart by the same two sizes. The overloads without a key
 * store pass default_key_store().
 */
#include "password_protection.h"

#include "base64.h"
#include "sodium_ready.h"

#include <sodium.h>

#include <vector>

namespace orvika::settings {

namespace {

// Names the format, so that a later change of cipher can tell old values.
constexpr std::string_view format_prefix = "v1:";
constexpr std::size_t nonce_size = crypto_secretbox_NONCEBYTES;
constexpr std::size_t tag_size = crypto_secretbox_MACBYTES;

const unsigned char* bytes_of(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

std::string protect(std::string_view password)
{
    return protect(password, default_key_store());
}

std::string protect(std::string_view password, KeyStore& keys)
{
    detail::ensure_sodium_ready();
    const SecretKey key = keys.load_or_create();
    // With a 24-byte nonce and a 16-byte tag, a 3-byte password takes 43 bytes, an empty one 40.
    std::vector<unsigned char> sealed(nonce_size + tag_size + password.size());
    randombytes_buf(sealed.data(), nonce_size);
    crypto_secretbox_easy(sealed.data() + nonce_size, bytes_of(password), password.size(), sealed.data(), key.data());
    return std::string(format_prefix) + detail::base64_encode(sealed.data(), sealed.size());
}

std::optional<std::string> unprotect(std::string_view stored)
{
    return unprotect(stored, default_key_store());
}

std::optional<std::string> unprotect(std::string_view stored, KeyStore& keys)
{
    if (!stored.starts_with(format_prefix))
        return std::string(stored);
    detail::ensure_sodium_ready();
    const auto text = stored.substr(format_prefix.size());
    // Base64 decodes to fewer bytes than it has characters, so the text's own length is room
    // enough.
    std::vector<unsigned char> sealed(text.size());
    std::size_t length = 0;
    if (!detail::base64_decode(text, sealed.data(), sealed.size(), length) || length < nonce_size + tag_size)
        return std::string(stored);
    // The length check above keeps this subtraction from wrapping below zero; exactly 40 bytes
    // give an empty password.
    std::string password(length - nonce_size - tag_size, '\0');
    for (const auto& key : keys.load_all()) {
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(password.data()), sealed.data() + nonce_size,
                                       length - nonce_size, sealed.data(), key.data())
            == 0)
            return password;
    }
    return std::nullopt;
}

} // namespace orvika::settings
