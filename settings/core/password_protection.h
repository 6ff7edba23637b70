#pragma once

#ifndef _WIN32
#include "key_store.h"
#endif

#include <optional>
#include <string>
#include <string_view>

namespace orvika::settings {

// Turns a password (code page 1251 bytes) into the text stored in the
// settings file, a short format prefix followed by Base64, so that only the
// same user can recover it:
// - on Linux and other POSIX systems, "v1:" and a random nonce followed by the
//   password sealed with an authenticated cipher (XSalsa20-Poly1305) under
//   the per-user key, which is made on first use (key_store.h). Throws
//   KeyStoreError when no key can be had;
// - on Windows, "w1:" and the blob of the system's per-user data protection
//   (CryptProtectData, current-user scope, never a prompt), which ties it to
//   the user's account on this machine. Throws std::runtime_error when the
//   system refuses.
[[nodiscard]] std::string protect(std::string_view password);

// Turns stored text back into the password. An empty text is an empty
// password, and a text that is not in this platform's protected form (a
// password written by hand, a bare prefix, a prefix followed by what is no
// Base64 of a whole sealed value) is the password itself; the next save then
// protects it. A text in the protected form that does not open under any key
// that can be had now (the keyring locked or away, another user's value, a
// damaged one) is no password at all: nullopt, so that it is neither sent
// anywhere nor protected again, and the file keeps it until the user types a
// new password. Reading never creates a key. On POSIX systems it throws
// KeyStoreError only when a key exists but must not be used (see
// KeyFileKeyStore, SecretServiceKeyStore).
[[nodiscard]] std::optional<std::string> unprotect(std::string_view stored);

// protect(password), or nullopt when that text is longer than a read of the
// settings file delivers (max_ini_value_length): stored, it would come back
// cut, open no more, and be taken for the password itself. The limit comes
// from the protected form, so each platform's protection gets its own.
[[nodiscard]] std::optional<std::string> protect_for_settings_file(std::string_view password);

#ifndef _WIN32
// The same under a given key store, for tests and for callers that pick one.
[[nodiscard]] std::string protect(std::string_view password, KeyStore& keys);
[[nodiscard]] std::optional<std::string> unprotect(std::string_view stored, KeyStore& keys);
[[nodiscard]] std::optional<std::string> protect_for_settings_file(std::string_view password, KeyStore& keys);
#endif

} // namespace orvika::settings
