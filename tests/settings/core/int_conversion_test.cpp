/*
 * Runs to_int over a table of texts, each paired with the 32-bit value it must give or with
 * nullopt where a ConversionError must come. The wording of the error is checked as strictly as
 * its type, and a separate case checks it for a text outside ASCII.
 */
#include <settings/core/int_conversion.h>

#include <doctest/doctest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

using orvika::settings::ConversionError;
using orvika::settings::to_int;

namespace {

struct IntCase final
{
    std::string text;
    std::optional<std::int32_t> value; // nullopt: the conversion fails
};

constexpr auto int_min = std::numeric_limits<std::int32_t>::min();
constexpr auto int_max = std::numeric_limits<std::int32_t>::max();

// Hex digits give a 32-bit pattern, so $FFFFFFFF is -1 and -$FFFFFFFF is 1; negating $80000000
// wraps round to int_min again. Hex takes at most eight digits, so $000000001 fails although its
// value is 1, while decimal allows leading zeros beyond that. Blanks may stand before the sign,
// but not after it or at the end.
const IntCase int_cases[] = {
    {"0", 0},
    {"47", 47},
    {"-15", -15},
    {"+15", 15},
    {"-0", 0},
    {"   12", 12},
    {"\t\r\n 12", 12},
    {"0000000000000000000042", 42},
    {"2147483647", int_max},
    {"-2147483648", int_min},
    {"$FF", 255},
    {"$ff", 255},
    {"x1A", 26},
    {"X1a", 26},
    {"0x10", 16},
    {"0X10", 16},
    {"  -$10", -16},
    {"+0x10", 16},
    {"$00000001", 1},
    {"$7FFFFFFF", int_max},
    {"$80000000", int_min},
    {"$FFFFFFFF", -1},
    {"-$FFFFFFFF", 1},
    {"-x80000000", int_min},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"$000000001", std::nullopt},
    {"$100000000", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"$", std::nullopt},
    {"x", std::nullopt},
    {"0x", std::nullopt},
    {"-0x", std::nullopt},
    {"12 ", std::nullopt},
    {"12abc", std::nullopt},
    {"abc", std::nullopt},
    {"1.5", std::nullopt},
    {"1,5", std::nullopt},
    {"1e3", std::nullopt},
    {"- 5", std::nullopt},
    {"--5", std::nullopt},
    {"+-5", std::nullopt},
    {"$-5", std::nullopt},
    {"$ 5", std::nullopt},
    {"0x-1", std::nullopt},
    {"0x0x1", std::nullopt},
    {"$G", std::nullopt},
    {"h10", std::nullopt},
    {"10h", std::nullopt},
};

} // namespace

TEST_SUITE("int_conversion")
{
    TEST_CASE("a text converts only when the whole of it is one integer")
    {
        for (const auto& c : int_cases) {
            CAPTURE(c.text);
            if (c.value) {
                CHECK(to_int(c.text) == *c.value);
            } else {
                // The message quotes the text exactly as it was given, blanks included, and even
                // when it is empty.
                CHECK_THROWS_WITH_AS(static_cast<void>(to_int(c.text)),
                                     ("«" + c.text + "» не является целым числом").c_str(), ConversionError);
            }
        }
    }

    TEST_CASE("the conversion error shows Cyrillic text as the user typed it")
    {
        // The three bytes are "абв" in code page 1251, so the message must convert them rather
        // than copy them in.
        CHECK_THROWS_WITH_AS(static_cast<void>(to_int("\xE0\xE1\xE2")), "«абв» не является целым числом",
                             ConversionError);
    }
}
