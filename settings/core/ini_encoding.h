#pragma once

#include "ini_text.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvika::settings {

// How a settings file's text is stored. The program makes files in code page
// 1251. Windows also reads a file that starts with the UTF-16LE byte-order
// mark (FF FE), and keeps writing such a file in UTF-16LE, so a file made or
// converted that way on Windows is read and written the same way here. A file
// that starts with the UTF-16BE mark (FE FF) is neither read nor written.
enum class IniEncoding { cp1251, utf16le, utf16be };

// The encoding that the file's first bytes show; two bytes are enough.
[[nodiscard]] IniEncoding ini_encoding_of(std::string_view start) noexcept;

// The text of a UTF-16LE file, after its mark, as the INI rules read it: one
// code page 1251 byte per code unit (cp1251_from_utf16), so that a position
// in the text is the position of a code unit in the file. A last odd byte is
// no code unit and is left out.
[[nodiscard]] std::string utf16le_as_cp1251(std::string_view bytes);

// Code page 1251 text as UTF-16LE code units, for what a write adds.
[[nodiscard]] std::string cp1251_as_utf16le(std::string_view cp1251);

// Stands between a file's bytes and a reader of the INI rules, handing the
// file's content on as code page 1251 text whatever its encoding: the bytes of
// a code page 1251 file as they are, a UTF-16LE one converted as
// utf16le_as_cp1251 does. Nothing at all is handed on from a UTF-16BE file.
class IniPieceDecoder final
{
public:
    explicit IniPieceDecoder(const IniPieceSink& sink)
        : sink_(sink)
    {
    }

    // Takes the file's next piece. False once the sink wants no more, and
    // for a UTF-16BE file.
    bool take(std::string_view piece);
    // Hands on what is still held after the last piece.
    void finish();
    // Known once two bytes were taken, or at the end of a shorter file.
    [[nodiscard]] IniEncoding encoding() const noexcept { return encoding_; }

private:
    bool hand_on(std::string_view piece);

    const IniPieceSink& sink_;
    bool decided_ = false;
    IniEncoding encoding_ = IniEncoding::cp1251;
    std::string start_; // the first bytes, until they tell the encoding
    std::string text_;  // a converted piece, kept to save allocations
    bool odd_ = false;  // a UTF-16LE code unit's first byte ended the last piece
    char odd_byte_ = 0;
};

// Thrown for a settings file in an encoding the program does not read, which
// it then leaves as it is. The message, in UTF-8, is the one the user sees.
class UnsupportedEncodingError final : public std::runtime_error
{
public:
    explicit UnsupportedEncodingError(const std::filesystem::path& file);
};

} // namespace orvika::settings
