#include "cp1251.h"

#include <array>
#include <cstdint>

namespace orvika::settings {

namespace {

// The code points of the bytes 0x80 to 0xFF; the lower half is ASCII.
constexpr std::array<char16_t, 128> upper_half = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // 0xF8
};

void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // The table holds nothing beyond the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[pos], advancing pos; nullopt for
// anything that is not the shortest well-formed encoding of a scalar value.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - pos < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto cont = static_cast<unsigned char>(text[pos + i]);
        if ((cont & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (cont & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    pos += length;
    return cp;
}

std::optional<char> cp1251_byte_for(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<char>(cp);
    // A linear walk over 128 entries is cheap next to everything else the
    // settings code does (it runs once per value read or written).
    for (std::size_t i = 0; i < upper_half.size(); ++i) {
        if (upper_half[i] == cp)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

char cp1251_from_utf16(char16_t unit) noexcept
{
    if (unit < 0x80)
        return static_cast<char>(unit);
    // A UTF-16 file is read a code unit at a time, perhaps megabytes of them, so the
    // upper half is looked up in a table of every code unit, made once.
    static const auto bytes = [] {
        std::array<char, 0x10000> table{};
        table.fill('?');
        for (std::size_t i = 0; i < upper_half.size(); ++i)
            table[upper_half[i]] = static_cast<char>(0x80 + i);
        return table;
    }();
    return bytes[unit];
}

char16_t cp1251_to_utf16(char byte) noexcept
{
    const auto b = static_cast<unsigned char>(byte);
    return b < 0x80 ? char16_t{b} : upper_half[b - 0x80];
}

std::string cp1251_to_utf8(std::string_view cp1251)
{
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (const char c : cp1251) {
        const auto byte = static_cast<unsigned char>(c);
        append_utf8(out, byte < 0x80 ? char32_t{byte} : char32_t{upper_half[byte - 0x80]});
    }
    return out;
}

std::optional<std::string> utf8_to_cp1251(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto cp = next_code_point(utf8, pos);
        if (!cp)
            return std::nullopt;
        const auto byte = cp1251_byte_for(*cp);
        if (!byte)
            return std::nullopt;
        out += *byte;
    }
    return out;
}

char cp1251_fold_case(char byte) noexcept
{
    const auto b = static_cast<unsigned char>(byte);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
        return static_cast<char>(b + 0x20);
    // The capitals of the upper half whose small letters do not sit at a
    // fixed distance from them.
    switch (b) {
    case 0x80:
        return static_cast<char>(0x90); // Ђ ђ
    case 0x81:
        return static_cast<char>(0x83); // Ѓ ѓ
    case 0x8A:
        return static_cast<char>(0x9A); // Љ љ
    case 0x8C:
        return static_cast<char>(0x9C); // Њ њ
    case 0x8D:
        return static_cast<char>(0x9D); // Ќ ќ
    case 0x8E:
        return static_cast<char>(0x9E); // Ћ ћ
    case 0x8F:
        return static_cast<char>(0x9F); // Џ џ
    case 0xA1:
        return static_cast<char>(0xA2); // Ў ў
    case 0xA3:
        return static_cast<char>(0xBC); // Ј ј
    case 0xA5:
        return static_cast<char>(0xB4); // Ґ ґ
    case 0xA8:
        return static_cast<char>(0xB8); // Ё ё
    case 0xAA:
        return static_cast<char>(0xBA); // Є є
    case 0xAF:
        return static_cast<char>(0xBF); // Ї ї
    case 0xB2:
        return static_cast<char>(0xB3); // І і
    case 0xBD:
        return static_cast<char>(0xBE); // Ѕ ѕ
    default:
        return byte;
    }
}

} // namespace orvika::settings
