// Password protection on Windows: the system's per-user data protection
// under "w1:", with the same reading rules as everywhere.

#include "file_bytes.h"
#include "password_cases.h"
#include "password_fit.h"
#include "temp_folder.h"

#include <secrets/secret_wipe.h>
#include <settings/core/base64.h>
#include <settings/core/password_protection.h>
#include <settings/core/settings_file.h>

#include <doctest/doctest.h>

#include <string>
#include <vector>

#include <windows.h>

#include <dpapi.h>

using orvika::settings::protect;
using orvika::settings::unprotect;
using orvika::settings::test::password_cases;
using orvika::settings::test::TempFolder;

namespace {

// Undoes stored_form: skips the three characters of "w1:" and decodes the rest, so that a test can
// alter the bytes of the blob itself.
std::vector<unsigned char> blob_of(const std::string& stored)
{
    const auto text = std::string_view(stored).substr(3);
    // Base64 gives at most three bytes for four characters, so a buffer as long as the text is
    // large enough; it is cut to the real length after decoding.
    std::vector<unsigned char> blob(text.size());
    std::size_t length = 0;
    REQUIRE(orvika::settings::detail::base64_decode(text, blob.data(), blob.size(), length));
    blob.resize(length);
    return blob;
}

// Encodes an altered blob again, so that the result is still well-formed Base64 and only the
// system's opening of it can fail.
std::string stored_form(const std::vector<unsigned char>& blob)
{
    return "w1:" + orvika::settings::detail::base64_encode(blob.data(), blob.size());
}

// What another program of the same user (or a differently keyed protection)
// would store: a valid blob, but not under this program's entropy.
std::string protected_elsewhere(std::string_view password)
{
    // DATA_BLOB has a non-const pointer for input and output alike; CryptProtectData only reads
    // its input, which makes the const_cast acceptable here.
    DATA_BLOB in{static_cast<DWORD>(password.size()), reinterpret_cast<BYTE*>(const_cast<char*>(password.data()))};
    DATA_BLOB out{};
    REQUIRE(::CryptProtectData(&in, L"other", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
    // Copied first, because the system allocated this memory and it is given back with LocalFree
    // on the next line.
    const std::vector<unsigned char> blob(out.pbData, out.pbData + out.cbData);
    ::LocalFree(out.pbData);
    return stored_form(blob);
}

} // namespace

TEST_SUITE("password_protection")
{
    TEST_CASE("a password comes back from its protected form and never shows in it")
    {
        for (const auto& c : password_cases("w1:")) {
            const std::string name = c.name;
            CAPTURE(name);
            const auto stored = protect(c.password);
            CHECK(stored.starts_with("w1:"));
            // Matters for the empty password: a bare "w1:" reads back as a password of three
            // characters, so even an empty one needs a blob after the prefix.
            CHECK(stored.size() > 3);
            // Base64 may hold a very short password by chance, a longer one not.
            if (c.password.size() >= 4)
                CHECK(stored.find(c.password) == std::string::npos);
            CHECK(stored.find_first_of("\r\n") == std::string::npos);
            // Each blob is salted afresh: equal passwords do not give equal texts.
            CHECK(protect(c.password) != stored);
            CHECK(unprotect(stored) == c.password);
        }
    }

    TEST_CASE("a stored value not in the protected form is the password itself; one in it that does not open is none")
    {
        const auto good = protect("secret");
        // The signature sits at the end of the blob: changing its last byte
        // makes the system refuse it.
        auto blob = blob_of(good);
        // XOR with a value other than zero changes the byte whatever it was, so the tampering
        // cannot leave the blob as it stood.
        blob.back() ^= 0x5A;
        const auto tampered = stored_form(blob);
        auto cut_blob = blob_of(good);
        cut_blob.resize(cut_blob.size() / 2);
        const auto cut = stored_form(cut_blob);

        // Each of these must come back as it stands. The line-break row takes a good value apart
        // after its first eight Base64 characters (positions 3 to 10) and puts CR LF between the
        // pieces: strict decoding rejects it, so it counts as plain text. The value with the "v1:"
        // prefix is plain here too, since this platform's form begins with "w1:".
        const std::pair<const char*, std::string> cases[] = {
            {"an empty value is an empty password", ""},
            {"a password written by hand", "plain password"},
            {"the bare prefix", "w1:"},
            {"a prefix followed by what is not Base64", "w1:!!not base64!!"},
            {"Base64 with a line break inside", "w1:" + good.substr(3, 8) + "\r\n" + good.substr(11)},
            {"a value protected on Linux", "v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        };
        for (const auto& c : cases) {
            const std::string name = c.first;
            CAPTURE(name);
            CHECK(unprotect(c.second) == c.second);
        }
        // In the protected form but not opening: never taken for a password, so it is
        // neither sent to the site nor protected again.
        const std::pair<const char*, std::string> unopened[] = {
            {"a prefix followed by Base64 that is no blob", "w1:AAAA"},
            {"a protected value that was tampered with", tampered},
            {"a protected value cut in half", cut},
            {"a value protected by another program of the user, without our entropy", protected_elsewhere("secret")},
        };
        // Well-formed Base64 after the prefix is enough to count as protected here: "w1:AAAA"
        // decodes to three zero bytes, which the system cannot open, so the answer is an empty
        // optional and not the text.
        for (const auto& c : unopened) {
            const std::string name = c.first;
            CAPTURE(name);
            CHECK_FALSE(unprotect(c.second).has_value());
        }
    }

    TEST_CASE("Base64 decodes only the form it encodes")
    {
        using orvika::settings::detail::base64_decode;
        using orvika::settings::detail::base64_encode;
        const unsigned char bytes[] = {0, 1, 2, 0xFE, 0xFF};
        // Lengths 0 to 5 cover each remainder of division by three, and so no padding, one "=" and
        // two.
        for (std::size_t n = 0; n <= sizeof bytes; ++n) {
            CAPTURE(n);
            const auto text = base64_encode(bytes, n);
            // Every started group of three bytes takes four characters: 0 bytes give 0, 3 give 4,
            // and 5 give (5 + 2) / 3 * 4 = 8.
            CHECK(text.size() == (n + 2) / 3 * 4);
            unsigned char out[8] = {};
            // A value that no pass expects, so a decoder that forgets to set the length is caught,
            // also for n = 0.
            std::size_t length = 99;
            REQUIRE(base64_decode(text, out, sizeof out, length));
            // Compared with explicit lengths, because the data begins with a zero byte that would
            // end a C string.
            CHECK(std::string(reinterpret_cast<const char*>(out), length)
                  == std::string(reinterpret_cast<const char*>(bytes), n));
        }
        // Bytes 00 01 02 give "AAEC"; FE FF give "/v8" and one "=". The slash shows that the
        // standard alphabet is used, not the URL-safe one.
        CHECK(base64_encode(bytes, 5) == "AAEC/v8=");
        unsigned char out[8];
        std::size_t length = 0;
        CHECK_FALSE(base64_decode("AAEC/v8", out, sizeof out, length));    // padding missing
        CHECK_FALSE(base64_decode("AAEC /v8=", out, sizeof out, length));  // a blank inside
        CHECK_FALSE(base64_decode("AAEC/v8=\n", out, sizeof out, length)); // a line end
        CHECK_FALSE(base64_decode("AAEC/v8=", out, 4, length));            // more than fits
    }

    TEST_CASE("a password written by hand in the file reads as itself and is protected by the next save")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        orvika::settings::test::put_file_bytes(file, "[login]\r\npasswd=plain pw\r\n");
        const orvika::settings::SettingsFile settings(file);

        std::string stored;
        // The value lies in the file without quotes and with a blank inside, and it must arrive
        // whole.
        settings.load_setting("login", "passwd", " ", stored);
        const auto password = unprotect(stored);
        REQUIRE(password == "plain pw");

        settings.save_setting("login", protect(*password), "passwd");
        const auto bytes = orvika::settings::test::file_bytes(file);
        REQUIRE(bytes);
        // The save has to replace the old line; adding a second one would leave the plain text in
        // the file.
        CHECK(bytes->find("plain pw") == std::string::npos);
        // Also shows that the prefix follows the "=" directly, with no quotes or blanks written
        // between them.
        CHECK(bytes->find("passwd=w1:") != std::string::npos);
        settings.load_setting("login", "passwd", " ", stored);
        CHECK(unprotect(stored) == "plain pw");
    }

    TEST_CASE("the longest password whose protected form a read delivers whole comes back; a longer one is refused")
    {
        // Protection without a key store argument, since the system holds the keys; the limit is
        // still that of the settings file.
        orvika::settings::test::check_longest_fitting_password(
            [](const std::string& password) { return orvika::settings::protect_for_settings_file(password); },
            [](const std::string& stored) { return orvika::settings::unprotect(stored); });
    }

    TEST_CASE("wiping a password empties it")
    {
        // Longer than the buffer inside common std::string implementations, so wiping has to deal
        // with heap memory.
        std::string password = "a long password that lives on the heap, not in the string itself";
        orvika::secrets::wipe(password);
        CHECK(password.empty());
    }
}
