#include "int_conversion.h"

#include "cp1251.h"

#include <optional>

namespace orvika::settings {

namespace {

std::optional<unsigned> hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// Reads one to eight hexadecimal digits that make up the whole rest.
std::optional<std::uint32_t> parse_hex(std::string_view digits)
{
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        const auto d = hex_digit(c);
        if (!d)
            return std::nullopt;
        value = (value << 4) | *d;
    }
    return value;
}

// Reads decimal digits that make up the whole rest, as a magnitude; the
// bound lets 2147483648 through only for a negative number.
std::optional<std::uint32_t> parse_decimal(std::string_view digits, std::uint32_t bound)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > bound)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::int32_t> parse(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    std::optional<std::uint32_t> magnitude;
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        magnitude = parse_hex(text.substr(1));
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        magnitude = parse_hex(text.substr(2));
    } else {
        magnitude = parse_decimal(text, negative ? 0x80000000u : 0x7FFFFFFFu);
    }
    if (!magnitude)
        return std::nullopt;
    // Unsigned wrap-around gives the two's complement pattern, which C++20
    // converts to the signed value it stands for.
    const std::uint32_t bits = negative ? 0u - *magnitude : *magnitude;
    return static_cast<std::int32_t>(bits);
}

} // namespace

std::int32_t to_int(std::string_view text)
{
    if (const auto value = parse(text))
        return *value;
    throw ConversionError("«" + cp1251_to_utf8(text) + "» не является целым числом");
}

} // namespace orvika::settings
