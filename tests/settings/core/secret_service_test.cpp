// Runs under run_with_secret_service.sh: a private D-Bus session with its own
// GNOME Keyring, unlocked, in a throwaway home folder; the unlock prompt is answered on the
// test's display when it has one (xdotool).

#include "env_override.h"
#include "keyring_daemon.h"
#include "temp_folder.h"

#include <settings/core/key_file_key_store.h>
#include <settings/core/keyring_unlock.h>
#include <settings/core/password_protection.h>
#include <settings/core/secret_service_key_store.h>

#include <doctest/doctest.h>

#include <libsecret/secret.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

using orvika::settings::default_key_store;
using orvika::settings::KeyFileKeyStore;
using orvika::settings::KeyringUnlock;
using orvika::settings::SecretServiceKeyStore;
using orvika::settings::test::EnvOverride;
using orvika::settings::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// The item the program stores, as another program would look it up.
const SecretSchema* key_schema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.orvika.PasswordKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

std::string stored_key_text()
{
    GError* error = nullptr;
    gchar* text = secret_password_lookup_sync(key_schema(), nullptr, &error, "purpose", "settings-password-key",
                                              nullptr);
    g_clear_error(&error);
    std::string result = text ? text : "";
    secret_password_free(text);
    return result;
}

// The keyring daemon claims its bus name while it starts; wait for that
// rather than for a fixed time.
bool wait_for_service()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (SecretServiceKeyStore::service_running())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Runs the main loop, as the program's event loop does, until `done` or 30 s.
template <typename Condition>
bool run_main_loop_until(Condition done)
{
    bool timed_out = false;
    const guint timeout = g_timeout_add_seconds(
        30,
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timed_out);
    while (!done() && !timed_out)
        g_main_context_iteration(nullptr, TRUE);
    if (!timed_out)
        g_source_remove(timeout);
    return done();
}

// The keyring's prompt answered from another thread, while this one runs the main loop.
std::thread answer_unlock_prompt()
{
    return std::thread([] { CHECK(std::system(orvika::settings::test::answer_unlock_prompt_command().c_str()) == 0); });
}

} // namespace

TEST_SUITE("secret_service")
{
    TEST_CASE("with a keyring on the session bus the key lives in the keyring and passwords round-trip")
    {
        REQUIRE(wait_for_service());
        const TempFolder folder;
        const EnvOverride data_home("XDG_DATA_HOME", (folder.path() / "data").string());
        SecretServiceKeyStore keyring;
        REQUIRE(keyring.can_store());
        REQUIRE(stored_key_text().empty());
        const std::string password = "\xCF\xE0\xF0\xEE\xEB\xFC secret";

        const auto stored = orvika::settings::protect(password, default_key_store());
        CHECK(stored.find(password) == std::string::npos);

        // The key is in the keyring, as 32 bytes in Base64, and not in a file.
        const auto key_text = stored_key_text();
        CHECK(key_text.size() == 44);
        CHECK_FALSE(fs::exists(KeyFileKeyStore::default_path()));

        CHECK(orvika::settings::unprotect(stored, default_key_store()) == password);
        CHECK(orvika::settings::unprotect(stored, keyring) == password);
        // A second protection uses the same key rather than making another.
        CHECK(orvika::settings::unprotect(orvika::settings::protect("again", default_key_store()), keyring) == "again");
        CHECK(stored_key_text() == key_text);
        // Without the keyring's key the value does not open, and it is no password.
        KeyFileKeyStore other(folder.path() / "other.key");
        CHECK_FALSE(orvika::settings::unprotect(stored, other).has_value());
    }

    TEST_CASE("a key made while no keyring ran is still found once one runs")
    {
        REQUIRE(wait_for_service());
        const TempFolder folder;
        const EnvOverride data_home("XDG_DATA_HOME", (folder.path() / "data").string());
        KeyFileKeyStore file_keys(KeyFileKeyStore::default_path());
        const auto stored = orvika::settings::protect("from the key file", file_keys);
        // The keyring already holds a key from the test above; the value still
        // opens, with the key file's key.
        CHECK(orvika::settings::unprotect(stored, default_key_store()) == "from the key file");
    }

    // Last: it ends the keyring that run_with_secret_service.sh started.
    TEST_CASE("a keyring that D-Bus starts on request is started, asked, and unlocked through its own prompt")
    {
        REQUIRE(wait_for_service());
        const TempFolder folder;
        const EnvOverride data_home("XDG_DATA_HOME", (folder.path() / "data").string());
        const auto stored = orvika::settings::protect("in the keyring", default_key_store());
        REQUIRE_FALSE(fs::exists(KeyFileKeyStore::default_path()));

        // The daemon ends; Debian's keyring stays activatable on the session bus.
        REQUIRE(orvika::settings::test::stop_keyring_daemon());
        CHECK(SecretServiceKeyStore::service_available());

        // Asked again, the keyring is started. It comes up locked, as at a desktop's automatic
        // login: the value does not open, and it is never taken for the password, whether the
        // keyring answers that it is locked or finds nothing; no key file is made in its place.
        bool opened = true;
        try {
            opened = orvika::settings::unprotect(stored, default_key_store()).has_value();
        } catch (const orvika::settings::KeyStoreError&) {
            opened = false;
        }
        CHECK_FALSE(opened);
        CHECK(SecretServiceKeyStore::service_running());
        CHECK_FALSE(fs::exists(KeyFileKeyStore::default_path()));

        // The keyring is asked to unlock through its own prompt, and the call does not wait
        // for the user; once the prompt is answered, the value opens.
        KeyringUnlock unlock;
        bool settled = false;
        REQUIRE(unlock.ask([&settled] { settled = true; }));
        CHECK(unlock.asking());
        CHECK_FALSE(unlock.ask([] {})); // one prompt at a time
        if (!orvika::settings::test::can_answer_unlock_prompts()) {
            // Without a display the prompt cannot show: it ends unanswered, and nothing opens.
            REQUIRE(run_main_loop_until([&settled] { return settled; }));
            CHECK_FALSE(unlock.asking());
            return;
        }
        std::thread user = answer_unlock_prompt();
        const bool answered = run_main_loop_until([&settled] { return settled; });
        user.join();
        REQUIRE(answered);
        CHECK_FALSE(unlock.asking());
        CHECK(orvika::settings::unprotect(stored, default_key_store()) == "in the keyring");
        // Unlocked, there is nothing left to ask.
        CHECK_FALSE(unlock.ask([] {}));
    }
}
