#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvika::settings {

// The INI rules on a file's bytes, with no file access, so that they can be
// tested and fuzzed on their own. IniFile puts them on a file. They read a
// hand-edited file the way the Windows profile functions do.
//
// A line ends with LF, CR LF, or a CR alone (CR CR LF, which a text-mode
// write of CR LF text leaves behind, counts as one line end). Blanks are
// space, tab and vertical tab. A line whose first character after its blanks
// is "[" is a section header: its name runs to the first "]", or to the end
// of the line when there is none, without the blanks around it; the rest of
// the line after the "]" is ignored. Any other line with an "=" is a value
// line, its key being the text before the first "=" without the blanks around
// it; every other line is passed over. A value line belongs to the nearest
// header above it, and lines above the first header belong to no section.
// Names match without regard to letter case (ASCII and code page 1251
// letters). When a section or a key appears twice, the first one counts.
//
// Every function here takes time in proportion to the content, so that even
// a huge file costs one pass per value.

// The most bytes of a value that a read delivers; longer values are cut.
inline constexpr std::size_t max_ini_value_length = 2047;

// The value of key in section, or nullopt when the section or the key is
// missing. The value is the text after the first "=" without the blanks
// around it, ending at its first NUL byte, without one matching pair of
// surrounding double or single quotes, and cut to max_ini_value_length
// bytes. It never holds a CR, an LF or a NUL.
[[nodiscard]] std::optional<std::string> find_ini_value(std::string_view content, std::string_view section,
                                                        std::string_view key);

// The same over content that arrives in pieces of any size, so that a file
// can be read through a small buffer: read_pieces hands each piece in turn to
// the sink it is given, stops when the sink answers false, and itself answers
// false when the content cannot be read (which then holds nothing). Memory
// beyond the pieces is the longest line, kept only while a line spans pieces.
using IniPieceSink = std::function<bool(std::string_view piece)>;
[[nodiscard]] std::optional<std::string> find_ini_value(const std::function<bool(const IniPieceSink&)>& read_pieces,
                                                        std::string_view section, std::string_view key);

// The names and values that a write can store so that a read gives them back
// as they are: no line breaks or NUL bytes anywhere; a section name that is
// not empty, has no blanks around it and no "]"; a key that is not empty, has
// no "=" and no blanks around it and does not start with "[" (it would read
// as a header).
[[nodiscard]] bool is_valid_ini_section(std::string_view section) noexcept;
[[nodiscard]] bool is_valid_ini_key(std::string_view key) noexcept;
[[nodiscard]] bool is_valid_ini_value(std::string_view value) noexcept;

// The content with the value stored under key in section. An existing key's
// line becomes "key=value" with the key spelt as it was; a missing key goes
// right after the last value line of the section (or after its header when it
// has none), so blank lines and comments that end the section stay in front
// of the next header; a missing section goes at the end of the content, its
// header followed by the value line. Lines written here end with CR LF,
// whatever the file used before; every other line keeps its bytes, except
// that a last line without a line end gets one when something is added after
// it. Throws std::invalid_argument for a name or value that the is_valid_ini_*
// checks reject.
[[nodiscard]] std::string with_ini_value(std::string_view content, std::string_view section, std::string_view key,
                                         std::string_view value);

// The same change told as what stays and what comes in, so that it can be made
// on a file whose bytes are not the content's own: a UTF-16 file, whose
// content the rules read as one code page 1251 byte per code unit. The new
// content is the content's first keep_before bytes, then `added`, then the
// content's bytes from key_begin to key_end (the key of a line that is
// rewritten, as the file spells it; none for a new key), then after_key, then
// the content from resume_at on. Throws as with_ini_value does.
struct IniEdit final
{
    std::size_t keep_before = 0;
    std::string added;
    std::size_t key_begin = 0;
    std::size_t key_end = 0;
    std::string after_key;
    std::size_t resume_at = 0;
};
[[nodiscard]] IniEdit ini_value_edit(std::string_view content, std::string_view section, std::string_view key,
                                     std::string_view value);

} // namespace orvika::settings
