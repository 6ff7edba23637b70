#pragma once

#include <string_view>

namespace orvika::settings {

// Removes every leading and trailing byte whose code is 32 or below (blanks
// and control characters) and leaves the bytes inside alone. The login and
// the password are stored this way, so a stray blank or tab typed around them
// never reaches the site.
[[nodiscard]] constexpr std::string_view trim_control(std::string_view text) noexcept
{
    const auto is_control = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && is_control(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_control(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace orvika::settings
