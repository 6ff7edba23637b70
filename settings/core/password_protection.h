#pragma once

#include "key_store.h"

#include <string>
#include <string_view>

namespace orvika::settings {

// Turns a password (code page 1251 bytes) into the text stored in the
// settings file: "v1:" and the Base64 of a random nonce followed by the
// password sealed with an authenticated cipher (XSalsa20-Poly1305) under the
// per-user key, which is made on first use. Only the same user, holding the
// same key, can recover it. Throws KeyStoreError when no key can be had.
[[nodiscard]] std::string protect(std::string_view password);
[[nodiscard]] std::string protect(std::string_view password, KeyStore& keys);

// Turns stored text back into the password. An empty text is an empty
// password. A text that does not open under the user's key (a password
// written by hand, one protected by another user, a damaged value) is taken
// to be the password itself and comes back unchanged; the next save then
// protects it. Reading never creates a key. Throws KeyStoreError only when a
// key exists but must not be used (see KeyFileKeyStore, SecretServiceKeyStore).
[[nodiscard]] std::string unprotect(std::string_view stored);
[[nodiscard]] std::string unprotect(std::string_view stored, KeyStore& keys);

} // namespace orvika::settings
