#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orvika::settings {

// The per-user key under which passwords are protected. Its bytes are wiped
// when it goes away, and it cannot be copied, so no stray copy lingers.
class SecretKey final
{
public:
    static constexpr std::size_t size = 32;

    SecretKey() noexcept = default;
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    SecretKey(SecretKey&& other) noexcept;
    SecretKey& operator=(SecretKey&& other) noexcept;
    ~SecretKey();

    // A key from the system's cryptographic random source.
    [[nodiscard]] static SecretKey random();

    [[nodiscard]] unsigned char* data() noexcept { return bytes_.data(); }
    [[nodiscard]] const unsigned char* data() const noexcept { return bytes_.data(); }

private:
    std::array<unsigned char, size> bytes_{};
};

// Thrown when a key exists but must not or cannot be used (a key file that
// other users can read, a locked keyring), or a new key cannot be stored.
// The message tells the user what is wrong and names no secret.
class KeyStoreError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Where the per-user key lives. Implementations: SecretServiceKeyStore (the
// desktop's keyring), KeyFileKeyStore (a file only the user can read), and
// the one default_key_store() gives, which uses them in that order.
class KeyStore
{
public:
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;
    virtual ~KeyStore() = default;

    // The stored key, or nullopt when none has been made yet. Never creates
    // anything, so reading settings leaves no trace.
    [[nodiscard]] virtual std::optional<SecretKey> load() = 0;

    // The stored key, made and stored first when there is none.
    [[nodiscard]] virtual SecretKey load_or_create() = 0;

    // Every key that may have protected a stored value, the one load() gives
    // first. A store that looks in more than one place gives more than one,
    // so that values protected while another place was in use stay readable.
    [[nodiscard]] virtual std::vector<SecretKey> load_all();

protected:
    KeyStore() = default;
};

// The store the program uses: the desktop's Secret Service when one runs on
// the session bus, otherwise the key file under the user's data folder.
[[nodiscard]] KeyStore& default_key_store();

} // namespace orvika::settings
