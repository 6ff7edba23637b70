#pragma once

#include "key_store.h"

#include <filesystem>

namespace orvika::settings {

// Keeps the key as 32 raw bytes in a file that only the user may read
// (mode 0600, in a folder of mode 0700), for desktops without a Secret
// Service. A key file that the group or others may read, or that belongs to
// another user, may have leaked or been planted: it is never used, and load
// and load_or_create throw KeyStoreError saying so rather than quietly
// making a new key (which would leave stored passwords unreadable) or using
// a key that others may know.
class KeyFileKeyStore final : public KeyStore
{
public:
    explicit KeyFileKeyStore(std::filesystem::path key_file);

    // $XDG_DATA_HOME/orvika/password.key, or ~/.local/share/orvika/password.key
    // when XDG_DATA_HOME is unset or not an absolute path.
    [[nodiscard]] static std::filesystem::path default_path();

    [[nodiscard]] std::optional<SecretKey> load() override;
    [[nodiscard]] SecretKey load_or_create() override;

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return key_file_; }

private:
    std::filesystem::path key_file_;
};

} // namespace orvika::settings
