/*
 * Tells a settings file's encoding from its leading byte-order mark and converts between UTF-16LE
 * code units and code page 1251 bytes. The decoder does this piece by piece: take holds bytes back
 * until two are there to decide on, strips a UTF-16LE mark, and passes the rest through hand_on to
 * the sink. Pieces must come in file order, with finish after the last one.
 */
#include "ini_encoding.h"

#include "cp1251.h"
#include "write_error.h"

namespace orvika::settings {

namespace {

constexpr std::string_view utf16le_mark = "\xFF\xFE";
constexpr std::string_view utf16be_mark = "\xFE\xFF";

char16_t unit_at(const char* bytes) noexcept
{
    // The low byte comes first: 10 04 gives 0x0410. Without the unsigned casts, a byte from 0x80
    // up could be sign-extended and spoil the other half.
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8);
}

void append_as_cp1251(std::string& out, std::string_view bytes)
{
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += cp1251_from_utf16(unit_at(bytes.data() + i));
}

} // namespace

IniEncoding ini_encoding_of(std::string_view start) noexcept
{
    if (start.starts_with(utf16le_mark))
        return IniEncoding::utf16le;
    if (start.starts_with(utf16be_mark))
        return IniEncoding::utf16be;
    return IniEncoding::cp1251;
}

std::string utf16le_as_cp1251(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() / 2);
    append_as_cp1251(text, bytes);
    return text;
}

std::string cp1251_as_utf16le(std::string_view cp1251)
{
    std::string bytes;
    bytes.reserve(cp1251.size() * 2);
    for (const char c : cp1251) {
        const char16_t unit = cp1251_to_utf16(c);
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

bool IniPieceDecoder::take(std::string_view piece)
{
    if (!decided_) {
        // The mark is looked for in the file's first two bytes, which the
        // first piece nearly always holds whole.
        if (start_.empty() && piece.size() >= 2) {
            encoding_ = ini_encoding_of(piece);
        } else {
            start_ += piece;
            if (start_.size() < 2)
                return true;
            encoding_ = ini_encoding_of(start_);
            // Takes in the byte held back earlier too. The view stays good because start_ is not
            // changed once decided_ is set.
            piece = start_;
        }
        decided_ = true;
        if (encoding_ == IniEncoding::utf16be)
            return false;
        if (encoding_ == IniEncoding::utf16le)
            piece.remove_prefix(utf16le_mark.size());
    }
    return hand_on(piece);
}

bool IniPieceDecoder::hand_on(std::string_view piece)
{
    if (encoding_ == IniEncoding::cp1251)
        return piece.empty() || sink_(piece);
    text_.clear();
    // Pieces may split a code unit. With 41, then 00 42, the first call only stores 41; the second
    // joins it to 00 as 0x0041 and stores 42.
    if (odd_ && !piece.empty()) {
        const char unit[2] = {odd_byte_, piece.front()};
        text_ += cp1251_from_utf16(unit_at(unit));
        piece.remove_prefix(1);
        odd_ = false;
    }
    append_as_cp1251(text_, piece);
    if (piece.size() % 2 != 0) {
        odd_ = true;
        odd_byte_ = piece.back();
    }
    // The sink is not called with empty text, which it could not have refused, so reading goes on.
    return text_.empty() || sink_(text_);
}

void IniPieceDecoder::finish()
{
    // A file of one byte holds no mark: it is code page 1251 text.
    if (!decided_ && !start_.empty()) {
        decided_ = true;
        // No piece follows, so the sink's answer changes nothing.
        static_cast<void>(sink_(start_));
    }
}

UnsupportedEncodingError::UnsupportedEncodingError(const std::filesystem::path& file)
    : std::runtime_error("Файл настроек " + detail::full_path_utf8(file)
                         + " записан в кодировке UTF-16BE, которую программа не читает; он оставлен как есть. "
                           "Сохраните его в кодировке windows-1251 или UTF-16LE.")
{
}

} // namespace orvika::settings
