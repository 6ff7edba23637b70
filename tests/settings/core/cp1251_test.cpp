/*
 * Checks the conversion between code page 1251 and UTF-8 in both directions, and the folding of
 * single code page bytes to lower case. Tables of samples drive most of the tests, and one loop
 * goes through the 256 byte values. Conversion to the code page can fail and then gives an empty
 * optional, which the tests tell apart from the empty text.
 */
#include <settings/core/cp1251.h>

#include <doctest/doctest.h>

#include <optional>
#include <string>

using orvika::settings::cp1251_fold_case;
using orvika::settings::cp1251_to_utf8;
using orvika::settings::utf8_to_cp1251;

namespace {

// One row serves both directions: each text must convert exactly into the other.
struct TextCase final
{
    const char* name;
    std::string cp1251;
    std::string utf8;
};

const TextCase text_cases[] = {
    {"ASCII stays as it is", "orvika 1.0 [url]=", "orvika 1.0 [url]="},
    {"the Cyrillic alphabet maps both ways", "\xC2\xF5\xEE\xE4 \xCF\xE0\xF0\xEE\xEB\xFC", "Вход Пароль"},
    {"Yo in both cases maps both ways", "\xA8\xB8", "Ёё"},
    {"the whole lower-case range maps both ways", "\xE0\xFF", "ая"},
    {"the numero sign maps both ways", "\xB9", "№"},
    {"the euro sign maps both ways", "\x88", "€"},
    {"Ukrainian and Serbian letters map both ways", "\xAA\xBA\xAF\xBF\xB2\xB3\xA5\xB4\x80\x90", "ЄєЇїІіҐґЂђ"},
    {"typographic quotes and dashes map both ways", "\x93\x94\x96\x97\xAB\xBB", "“”–—«»"},
    {"the one byte without a character maps to the control U+0098", "\x98", "\xC2\x98"},
    {"the empty text stays empty", "", ""},
};

struct UnholdableCase final
{
    const char* name;
    std::string utf8;
};

// The first three rows are valid UTF-8 whose characters the code page lacks; the other four are
// not valid UTF-8 at all. Both kinds must give the same empty result.
const UnholdableCase unholdable_cases[] = {
    {"a Latin letter with an accent has no byte", "caf\xC3\xA9"},
    {"a Chinese character has no byte", "日本"},
    {"a character beyond the basic plane has no byte", "\xF0\x9F\x98\x80"},
    {"a cut-off sequence is not UTF-8", "\xD0"},
    {"a stray continuation byte is not UTF-8", "\x80"},
    {"an overlong encoding is not UTF-8", "\xC0\xAF"},
    {"an encoded surrogate is not UTF-8", "\xED\xA0\x80"},
};

} // namespace

TEST_SUITE("cp1251")
{
    TEST_CASE("code page 1251 text and UTF-8 convert into each other")
    {
        for (const auto& c : text_cases) {
            const std::string name = c.name;
            CAPTURE(name);
            CHECK(cp1251_to_utf8(c.cp1251) == c.utf8);
            CHECK(utf8_to_cp1251(c.utf8) == c.cp1251);
        }
    }

    TEST_CASE("every byte survives a round trip through UTF-8")
    {
        // The counter is an int because a byte could not reach 256, and the loop would not end.
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            CAPTURE(b);
            // Holds for 0x98 too, as it becomes U+0098 and is not dropped or replaced; otherwise
            // settings text with that byte would change on its way through UTF-8.
            CHECK(utf8_to_cp1251(cp1251_to_utf8(byte)) == byte);
        }
    }

    TEST_CASE("text the code page cannot hold converts to nothing")
    {
        for (const auto& c : unholdable_cases) {
            const std::string name = c.name;
            CAPTURE(name);
            CHECK(utf8_to_cp1251(c.utf8) == std::nullopt);
        }
    }

    TEST_CASE("letters fold to lower case and everything else stays")
    {
        // The distance between the cases is not the same everywhere, so no single offset will do:
        // 0xC0 to 0xE0 is 32, 0xA8 to 0xB8 is 16, 0xA3 to 0xBC is 25 and 0xA5 to 0xB4 is 15.
        const std::pair<char, char> folds[] = {
            {'A', 'a'},       {'Z', 'z'},       {'a', 'a'},       {'1', '1'},       {'[', '['},
            {'\xC0', '\xE0'}, {'\xDF', '\xFF'}, {'\xE0', '\xE0'}, {'\xA8', '\xB8'}, {'\xB8', '\xB8'},
            {'\xAA', '\xBA'}, {'\xA3', '\xBC'}, {'\xA5', '\xB4'}, {'\xB9', '\xB9'}, {'\x88', '\x88'},
        };
        for (const auto& fold : folds) {
            // Where char is signed, 0xC0 would be reported as -64; by way of unsigned char it
            // shows as 192.
            const int byte = static_cast<unsigned char>(fold.first);
            CAPTURE(byte);
            CHECK(cp1251_fold_case(fold.first) == fold.second);
        }
    }
}
