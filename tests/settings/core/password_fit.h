#pragma once

#include "temp_folder.h"

#include <settings/core/ini_text.h>
#include <settings/core/settings_file.h>

#include <doctest/doctest.h>

#include <cstddef>
#include <optional>
#include <string>

namespace orvika::settings::test {

// Checks a platform's protection against the settings file's limit: the
// longest password that `protect_to_fit` accepts (found by bisection, the
// protected form growing with the password) comes back whole through a real
// file, and one byte more is refused, as is a password far too long.
template <class ProtectToFit, class Unprotect>
void check_longest_fitting_password(ProtectToFit protect_to_fit, Unprotect unprotect)
{
    const auto fits = [&](std::size_t length) { return protect_to_fit(std::string(length, 'p')).has_value(); };
    REQUIRE(fits(0));
    REQUIRE_FALSE(fits(max_ini_value_length));
    std::size_t accepted = 0;
    std::size_t refused = max_ini_value_length;
    while (refused - accepted > 1) {
        const std::size_t middle = accepted + (refused - accepted) / 2;
        (fits(middle) ? accepted : refused) = middle;
    }
    CAPTURE(accepted);
    CHECK(accepted > 1000); // room for any password a person types
    CHECK_FALSE(fits(accepted + 1));
    CHECK_FALSE(fits(3000));

    const std::string password(accepted, 'p');
    const std::optional<std::string> stored = protect_to_fit(password);
    REQUIRE(stored);
    const TempFolder folder;
    const SettingsFile settings(folder.path() / "orvika.ini");
    settings.save_setting("login", *stored, "passwd");
    std::string read;
    settings.load_setting("login", "passwd", " ", read);
    CHECK(read == *stored);
    CHECK(unprotect(read) == password);
}

} // namespace orvika::settings::test
