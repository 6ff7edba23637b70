#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvika::settings {

// The settings file holds single-byte text in code page 1251, and the settings
// core works on those bytes as they are. These functions are the one place
// where that text meets Unicode: the window converts at its edge with them.

// Every byte has a character (0x98, unassigned in the code page, maps to
// U+0098 as the web's encoding standard does), so this never fails and a
// round trip through utf8_to_cp1251 gives back the same bytes.
[[nodiscard]] std::string cp1251_to_utf8(std::string_view cp1251);

// Gives nullopt when the text holds a character that code page 1251 cannot
// hold, or when it is not valid UTF-8, so that nothing is silently replaced.
[[nodiscard]] std::optional<std::string> utf8_to_cp1251(std::string_view utf8);

// One UTF-16 code unit's byte in code page 1251, or '?' when the code page
// cannot hold it (each half of a surrogate pair included), as a Windows "A"
// function gives text it reads from a UTF-16 file; except that Windows gives
// some such characters a look-alike letter instead (é as e), which would
// pass for a different, valid text.
[[nodiscard]] char cp1251_from_utf16(char16_t unit) noexcept;

// The UTF-16 code unit of one code page 1251 byte.
[[nodiscard]] char16_t cp1251_to_utf16(char byte) noexcept;

// The lower-case form of one code page 1251 byte: ASCII letters and every
// Cyrillic capital of the code page (Ё, Ђ, Ї, ...) fold to their small letter.
// Section and key names are matched through it.
[[nodiscard]] char cp1251_fold_case(char byte) noexcept;

} // namespace orvika::settings
