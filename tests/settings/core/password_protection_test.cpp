/*
 * Exercises protect and unprotect with keys held in files inside temporary folders. A password
 * goes through protect, which makes the key when there is none yet, and comes back through
 * unprotect, which must not make one. The cases separate three outcomes of reading: the password,
 * the stored text itself when it is not in the protected form, and an empty optional when it is
 * but cannot be opened. Other cases cover the key file's permissions, the default key location,
 * and the round trip through a settings file.
 */
#include "env_override.h"
#include "file_bytes.h"
#include "password_cases.h"
#include "password_fit.h"
#include "temp_folder.h"

#include <secrets/secret_wipe.h>
#include <settings/core/key_file_key_store.h>
#include <settings/core/password_protection.h>
#include <settings/core/settings_file.h>

#include <doctest/doctest.h>

#include <filesystem>
#include <string>

using orvika::settings::KeyFileKeyStore;
using orvika::settings::KeyStoreError;
using orvika::settings::protect;
using orvika::settings::unprotect;
using orvika::settings::test::EnvOverride;
using orvika::settings::test::password_cases;
using orvika::settings::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Follows symbolic links, as fs::status does, so the answer is the mode of the file or folder that
// the path finally leads to.
fs::perms mode_of(const fs::path& p)
{
    return fs::status(p).permissions();
}

} // namespace

TEST_SUITE("password_protection")
{
    TEST_CASE("a password comes back from its protected form and never shows in it")
    {
        const TempFolder folder;
        // The "orvika" folder does not exist yet, so the first protect has to make both the folder
        // and the key; the later calls in the loop find that key and use it again.
        KeyFileKeyStore keys(folder.path() / "orvika" / "password.key");
        for (const auto& c : password_cases("v1:")) {
            const std::string name = c.name;
            CAPTURE(name);
            const auto stored = protect(c.password, keys);
            CHECK(stored.starts_with("v1:"));
            // Base64 may hold a very short password by chance, a longer one not.
            if (c.password.size() >= 4)
                CHECK(stored.find(c.password) == std::string::npos);
            // The stored form has to fit on one line of the settings file, where a line end would
            // cut the value.
            CHECK(stored.find_first_of("\r\n") == std::string::npos);
            // A fresh nonce each time: equal passwords do not give equal texts.
            CHECK(protect(c.password, keys) != stored);
            // The store has served a second protect since this text was made, so this also fails
            // if that call replaced the key.
            CHECK(unprotect(stored, keys) == c.password);
        }
    }

    TEST_CASE("a stored value not in the protected form is the password itself; one in it that does not open is none")
    {
        const TempFolder folder;
        KeyFileKeyStore keys(folder.path() / "mine.key");
        KeyFileKeyStore other_keys(folder.path() / "theirs.key");
        const auto protected_by_other = protect("secret", other_keys);
        // This call gives `keys` a key of its own, so the value from the other store fails below
        // because the keys differ, not because there is none.
        auto tampered = protect("secret", keys);
        // Choosing between A and B makes sure that the character changes and stays in the Base64
        // alphabet. The text therefore still counts as protected, and it is the opening that must
        // fail. The middle lies beyond the prefix and before any padding.
        tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';

        const std::pair<const char*, std::string> cases[] = {
            {"an empty value is an empty password", ""},
            {"a password written by hand", "plain password"},
            {"the bare prefix", "v1:"},
            {"a prefix followed by what is not Base64", "v1:!!not base64!!"},
            {"a prefix followed by Base64 too short to hold a nonce and a tag", "v1:AAAA"},
        };
        for (const auto& c : cases) {
            const std::string name = c.first;
            CAPTURE(name);
            // unprotect returns an optional, and an empty one never equals a string, so this also
            // fails when a plain value is taken for one that does not open.
            CHECK(unprotect(c.second, keys) == c.second);
        }
        // In the protected form but not opening under any key there is now: never taken for
        // a password, so it is neither sent to the site nor protected again.
        const std::pair<const char*, std::string> unopened[] = {
            {"a value protected under another user's key", protected_by_other},
            {"a protected value that was tampered with", tampered},
        };
        for (const auto& c : unopened) {
            const std::string name = c.first;
            CAPTURE(name);
            CHECK_FALSE(unprotect(c.second, keys).has_value());
        }
    }

    TEST_CASE("reading a protected value never creates a key")
    {
        const TempFolder folder;
        KeyFileKeyStore producer(folder.path() / "a.key");
        const auto stored = protect("secret", producer);
        // A second store with a path of its own: the value is in proper form, but the key it needs
        // is not here.
        KeyFileKeyStore keys(folder.path() / "missing" / "password.key");
        CHECK_FALSE(unprotect(stored, keys).has_value());
        // Not even the parent folder may appear, so the check is on the folder and not on the key
        // file.
        CHECK_FALSE(fs::exists(folder.path() / "missing"));
    }

    TEST_CASE("the key file is made private in a private folder under the user's data folder")
    {
        const TempFolder folder;
        const EnvOverride data_home("XDG_DATA_HOME", (folder.path() / "data").string());
        // No session bus: the default store falls back to the key file.
        const EnvOverride bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);

        // Without a key store argument, protect picks the default one, which has to follow the two
        // variables set above.
        const auto stored = protect("secret");
        const auto key_file = folder.path() / "data" / "orvika" / "password.key";
        CHECK(KeyFileKeyStore::default_path() == key_file);
        REQUIRE(fs::is_regular_file(key_file));
        // The file holds the bare key: a line end or a text encoding would change the size.
        CHECK(fs::file_size(key_file) == 32);
        CHECK(mode_of(key_file) == (fs::perms::owner_read | fs::perms::owner_write));
        CHECK(mode_of(key_file.parent_path()) == fs::perms::owner_all);
        CHECK(unprotect(stored) == "secret");
        // Only the key file is there: no temporary file stays beside it.
        CHECK(std::distance(fs::directory_iterator(key_file.parent_path()), fs::directory_iterator()) == 1);
    }

    TEST_CASE("a key file that others may read is refused, not used and not replaced")
    {
        const TempFolder folder;
        const auto key_file = folder.path() / "orvika" / "password.key";
        KeyFileKeyStore keys(key_file);
        const auto stored = protect("secret", keys);
        // Taken before the permissions change, so that the comparison after the loop shows whether
        // a refused call rewrote the key.
        const auto key_bytes = orvika::settings::test::file_bytes(key_file);

        for (const auto extra : {fs::perms::group_read, fs::perms::others_read}) {
            // fs::permissions replaces the whole mode by default, so the passes test 0640 and then
            // 0604, one extra reader at a time.
            fs::permissions(key_file, fs::perms::owner_read | fs::perms::owner_write | extra);
            CHECK_THROWS_AS(static_cast<void>(protect("secret", keys)), KeyStoreError);
            CHECK_THROWS_AS(static_cast<void>(unprotect(stored, keys)), KeyStoreError);
            // A plain value needs no key, so it still reads.
            CHECK(unprotect("plain", keys) == "plain");
        }
        CHECK(orvika::settings::test::file_bytes(key_file) == key_bytes);
    }

    TEST_CASE("a password written by hand in the file reads as itself and is protected by the next save")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        orvika::settings::test::put_file_bytes(file, "[login]\r\npasswd=plain pw\r\n");
        KeyFileKeyStore keys(folder.path() / "password.key");
        const orvika::settings::SettingsFile settings(file);

        std::string stored;
        // load_setting takes the key before the default, while save_setting further down takes the
        // value before the key.
        settings.load_setting("login", "passwd", " ", stored);
        const auto password = unprotect(stored, keys);
        // REQUIRE ends the case here if the optional is empty, since *password is used next.
        REQUIRE(password == "plain pw");

        settings.save_setting("login", protect(*password, keys), "passwd");
        const auto bytes = orvika::settings::test::file_bytes(file);
        REQUIRE(bytes);
        CHECK(bytes->find("plain pw") == std::string::npos);
        settings.load_setting("login", "passwd", " ", stored);
        CHECK(unprotect(stored, keys) == "plain pw");
    }

    TEST_CASE("the longest password whose protected form a read delivers whole comes back; a longer one is refused")
    {
        const TempFolder folder;
        KeyFileKeyStore keys(folder.path() / "password.key");
        // Here the protection for the settings file is used, which answers with an optional, so
        // that a password too long for a read is refused instead of being cut.
        orvika::settings::test::check_longest_fitting_password(
            [&](const std::string& password) { return orvika::settings::protect_for_settings_file(password, keys); },
            [&](const std::string& stored) { return unprotect(stored, keys); });
    }

    TEST_CASE("wiping a password empties it")
    {
        std::string password = "a long password that lives on the heap, not in the string itself";
        orvika::secrets::wipe(password);
        CHECK(password.empty());
    }
}
