/*
 * Applies the settings file's length limit to protected passwords, on either platform.
 */
#include "password_protection.h"

#include "ini_text.h"

namespace orvika::settings {

namespace {

std::optional<std::string> if_it_fits(std::string stored)
{
    // Measured on the protected text, prefix included; a length equal to the limit still passes.
    if (stored.size() > max_ini_value_length)
        return std::nullopt;
    return stored;
}

} // namespace

std::optional<std::string> protect_for_settings_file(std::string_view password)
{
    return if_it_fits(protect(password));
}

#ifndef _WIN32
std::optional<std::string> protect_for_settings_file(std::string_view password, KeyStore& keys)
{
    return if_it_fits(protect(password, keys));
}
#endif

} // namespace orvika::settings
