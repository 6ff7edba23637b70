#include "key_file_key_store.h"
#include "key_store.h"

#include <utility>

#ifdef ORVIKA_HAVE_SECRET_SERVICE
#include "secret_service_key_store.h"
#endif

namespace orvika::settings {

namespace {

// Uses the desktop's keyring when a Secret Service runs or D-Bus starts one on
// request, else the key file.
// A key is looked for in both places before a new one is made, and a stored
// value is tried under both keys, so that passwords protected while the
// keyring was away (key file) or present (keyring) stay readable when that
// changes between runs. The key file's
// path is worked out at every call, as the environment may name another
// data folder by then.
class DesktopKeyStore final : public KeyStore
{
public:
    std::optional<SecretKey> load() override
    {
        auto keys = load_all();
        if (keys.empty())
            return std::nullopt;
        return std::move(keys.front());
    }

    std::vector<SecretKey> load_all() override
    {
        std::vector<SecretKey> keys;
#ifdef ORVIKA_HAVE_SECRET_SERVICE
        if (SecretServiceKeyStore::service_available()) {
            if (auto key = keyring_.load())
                keys.push_back(std::move(*key));
        }
#endif
        if (auto key = KeyFileKeyStore(KeyFileKeyStore::default_path()).load())
            keys.push_back(std::move(*key));
        return keys;
    }

    SecretKey load_or_create() override
    {
        if (auto key = load())
            return std::move(*key);
#ifdef ORVIKA_HAVE_SECRET_SERVICE
        if (SecretServiceKeyStore::service_available() && keyring_.can_store())
            return keyring_.load_or_create();
#endif
        return KeyFileKeyStore(KeyFileKeyStore::default_path()).load_or_create();
    }

private:
#ifdef ORVIKA_HAVE_SECRET_SERVICE
    SecretServiceKeyStore keyring_;
#endif
};

} // namespace

KeyStore& default_key_store()
{
    static DesktopKeyStore store;
    return store;
}

} // namespace orvika::settings
