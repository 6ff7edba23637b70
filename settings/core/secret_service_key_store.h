#pragma once

#include "key_store.h"

namespace orvika::settings {

// Keeps the key in the desktop's keyring through the Secret Service (GNOME
// Keyring, KWallet), as the item of schema "org.orvika.PasswordKey" with the
// attribute purpose = "settings-password-key", its secret the key in Base64.
// Reading and storing never ask the user anything: a keyring that is locked is
// reported as an error; KeyringUnlock is what puts up the keyring's prompt.
class SecretServiceKeyStore final : public KeyStore
{
public:
    SecretServiceKeyStore() = default;

    // True when a Secret Service is running on the session bus right now.
    // Asks the bus with a short timeout and starts no service, so a desktop
    // without a keyring costs no waiting; false at once without a session bus.
    [[nodiscard]] static bool service_running();

    // True when a Secret Service runs, or when D-Bus starts one on request
    // (as Debian's GNOME Keyring is started on desktops whose session does not
    // start it): the first call to it then starts it, as libsecret's own
    // callers do. Asks the bus with a short timeout and starts nothing itself.
    [[nodiscard]] static bool service_available();

    // True when a new key can be stored without a prompt: the keyring's
    // default collection exists and is unlocked.
    [[nodiscard]] bool can_store();

    // nullopt when the keyring holds no key; KeyStoreError when it holds one
    // that is locked or when the service cannot be reached.
    [[nodiscard]] std::optional<SecretKey> load() override;
    [[nodiscard]] SecretKey load_or_create() override;
};

} // namespace orvika::settings
