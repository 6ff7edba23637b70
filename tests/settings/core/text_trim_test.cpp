/*
 * Runs trim_control over a table of texts, pinning down which bytes count as blank: those up to
 * 32, and only at the ends.
 */
#include <settings/core/text_trim.h>

#include <doctest/doctest.h>

#include <string>
#include <string_view>

using orvika::settings::trim_control;

TEST_SUITE("text_trim")
{
    TEST_CASE("trimming drops blanks and control characters at both ends only")
    {
        // The row with NUL bytes gives its length, 3, because a plain literal would end at the
        // first NUL and test an empty text.
        const std::pair<std::string_view, std::string_view> cases[] = {
            {"  bob  ", "bob"},
            {"\t\r\n bob\x01\x1F", "bob"},
            {"b o b", "b o b"},
            {" \x7F ", "\x7F"},         // DEL is above 32 and stays
            {"\xA0x\xA0", "\xA0x\xA0"}, // so does the no-break space of code page 1251
            {"   ", ""},
            {"", ""},
            {std::string_view("\0x\0", 3), "x"},
        };
        for (const auto& c : cases) {
            const std::string text(c.first);
            CAPTURE(text);
            CHECK(trim_control(c.first) == c.second);
        }
    }
}
