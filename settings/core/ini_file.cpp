#include "ini_file.h"

#include "file_access.h"
#include "ini_encoding.h"
#include "ini_text.h"

#include <utility>

namespace orvika::settings {

namespace {

// The file's new bytes with the value stored. A UTF-16LE file stays UTF-16LE:
// the rules find their place in its text read one byte per code unit, and the
// change is made on the code units, so that every character they do not touch
// stays as it was, also one that code page 1251 cannot hold.
std::string rewritten(const std::filesystem::path& file, std::string_view content, std::string_view section,
                      std::string_view key, std::string_view value)
{
    switch (ini_encoding_of(content)) {
    case IniEncoding::cp1251:
        return with_ini_value(content, section, key, value);
    case IniEncoding::utf16be:
        throw UnsupportedEncodingError(file);
    case IniEncoding::utf16le:
        break;
    }
    const std::string_view mark = content.substr(0, 2);
    const std::string_view units = content.substr(2);
    const IniEdit edit = ini_value_edit(utf16le_as_cp1251(units), section, key, value);
    const auto bytes = [&](std::size_t from, std::size_t to) { return units.substr(2 * from, 2 * (to - from)); };
    std::string out;
    out.reserve(content.size() + 2 * (edit.added.size() + edit.after_key.size()));
    out += mark;
    out += bytes(0, edit.keep_before);
    out += cp1251_as_utf16le(edit.added);
    out += bytes(edit.key_begin, edit.key_end);
    out += cp1251_as_utf16le(edit.after_key);
    // With the odd byte, if the file ends in one.
    out += units.substr(2 * edit.resume_at);
    return out;
}

} // namespace

IniFile::IniFile(std::filesystem::path file)
    : file_(std::move(file))
{
}

std::optional<std::string> IniFile::read(std::string_view section, std::string_view key,
                                         std::string_view default_value) const
{
    if (!detail::regular_file_exists(file_))
        return std::nullopt;
    // Read through a small buffer, so that a large file costs no more memory
    // than its longest line.
    auto encoding = IniEncoding::cp1251;
    const auto read_pieces = [this, &encoding](const IniPieceSink& sink) {
        IniPieceDecoder decoder(sink);
        const bool read = detail::read_file_pieces(file_,
                                                   [&decoder](std::string_view piece) { return decoder.take(piece); });
        decoder.finish();
        encoding = decoder.encoding();
        return read;
    };
    bool readable = true;
    auto value = find_ini_value(
        [&](const IniPieceSink& sink) {
            readable = read_pieces(sink);
            return readable;
        },
        section, key);
    // A file that is there but cannot be read is no empty file: defaults in
    // its place would be saved over what it holds.
    if (!readable)
        throw ReadError(file_);
    // Not a file without the key: the program cannot tell what it holds.
    if (encoding == IniEncoding::utf16be)
        throw UnsupportedEncodingError(file_);
    if (value)
        return value;
    while (!default_value.empty()
           && (default_value.back() == ' ' || default_value.back() == '\t' || default_value.back() == '\v'))
        default_value.remove_suffix(1);
    return std::string(default_value.substr(0, max_ini_value_length));
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) const
{
    const IniValue one{section, key, value};
    write_all(std::span(&one, 1));
}

void IniFile::write_all(std::span<const IniValue> values) const
{
    std::string content;
    if (detail::regular_file_exists(file_)) {
        auto existing = detail::read_file_bytes(file_);
        // Rewriting a file we cannot read would lose its other lines.
        if (!existing)
            throw ReadError(file_);
        content = std::move(*existing);
    }
    // The values go in one after another on the content in memory, as separate writes
    // would put them, so that the file's bytes are the same as they have always been.
    for (const IniValue& value : values)
        content = rewritten(file_, content, value.section, value.key, value.value);
    // The first save in the user's own settings folder makes its folder too.
    if (file_.has_parent_path() && !detail::make_folders(file_.parent_path()))
        throw WriteError(file_);
    detail::replace_file_contents(file_, content);
}

} // namespace orvika::settings
