#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace orvika::settings {

// Thrown when a stored position or delay is not an integer. Its message, in
// UTF-8, is the one the user sees in the error box.
class ConversionError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Converts code page 1251 text that must be one whole integer: optional
// leading blanks (any byte of code 32 or below), an optional "+" or "-", then
// either decimal digits within the signed 32-bit range or one to eight
// hexadecimal digits after "$", "x" or "0x" (either case). A hexadecimal
// value is a 32-bit pattern, so "$FFFFFFFF" is -1, and a sign before the
// prefix negates it. Anything else throws ConversionError with the message
// "«<text>» не является целым числом".
[[nodiscard]] std::int32_t to_int(std::string_view text);

} // namespace orvika::settings
