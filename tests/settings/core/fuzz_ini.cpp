// libFuzzer target over the INI reader and writer. The input is split at NUL
// bytes into the file's content, a section, a key and a value. Whatever the
// input, nothing may crash; and when the section, key and value are ones a
// read gives back unchanged, writing then reading must give back the value,
// with every other line of the file unchanged.

#include <settings/core/ini_encoding.h>
#include <settings/core/ini_file.h>
#include <settings/core/ini_text.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;
using namespace orvika::settings;

std::vector<std::string_view> split_at_nul(std::string_view data)
{
    std::vector<std::string_view> parts;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto nul = data.find('\0');
        if (nul == std::string_view::npos)
            break;
        parts.push_back(data.substr(0, nul));
        data.remove_prefix(nul + 1);
    }
    parts.push_back(data);
    return parts;
}

// The lines' texts, without their line ends: LF, CR LF, CR CR LF or CR.
std::vector<std::string_view> line_texts(std::string_view content)
{
    std::vector<std::string_view> lines;
    while (!content.empty()) {
        const auto end = content.find_first_of("\r\n");
        lines.push_back(content.substr(0, end));
        if (end == std::string_view::npos)
            break;
        content.remove_prefix(end);
        for (const std::string_view line_end : {"\r\r\n", "\r\n", "\n", "\r"}) {
            if (content.starts_with(line_end)) {
                content.remove_prefix(line_end.size());
                break;
            }
        }
    }
    return lines;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

// A value that a read delivers exactly as written.
bool reads_back_unchanged(std::string_view value)
{
    if (value.size() > max_ini_value_length || !is_valid_ini_value(value))
        return false;
    if (!value.empty() && (is_blank(value.front()) || is_blank(value.back())))
        return false;
    return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front());
}

// The new lines are the old ones with one line replaced, or with one or two
// lines inserted in one place (or unchanged, when a line was rewritten with
// the text it had).
bool only_one_place_changed(std::string_view before, std::string_view after)
{
    const auto old_lines = line_texts(before);
    const auto new_lines = line_texts(after);
    std::size_t prefix = 0;
    while (prefix < old_lines.size() && prefix < new_lines.size() && old_lines[prefix] == new_lines[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < old_lines.size() - prefix && suffix < new_lines.size() - prefix
           && old_lines[old_lines.size() - 1 - suffix] == new_lines[new_lines.size() - 1 - suffix])
        ++suffix;
    const auto removed = old_lines.size() - prefix - suffix;
    const auto added = new_lines.size() - prefix - suffix;
    return (removed == 1 && added == 1) || (removed == 0 && added <= 2);
}

const fs::path& scratch_file()
{
    // A memory file system keeps the fsync of every write cheap. The path
    // lives on the heap for the whole run, so the clean-up at exit can still
    // use it after static objects are gone.
    static const fs::path* const file = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string name = (base / "orvika-fuzz-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            std::abort();
        return new fs::path(fs::path(name) / "orvika.ini");
    }();
    static const bool cleanup_registered = std::atexit([] {
                                               std::error_code ec;
                                               fs::remove_all(file->parent_path(), ec);
                                           })
        == 0;
    static_cast<void>(cleanup_registered);
    return *file;
}

std::string read_scratch_file()
{
    std::string bytes;
    if (FILE* raw = std::fopen(scratch_file().c_str(), "rb")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, raw)) > 0)
            bytes.append(buffer, got);
        std::fclose(raw);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parts = split_at_nul(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view content = parts[0];
    const std::string_view section = parts.size() > 1 ? parts[1] : "url";
    const std::string_view key = parts.size() > 2 ? parts[2] : "url";
    const std::string_view value = parts.size() > 3 ? parts[3] : "value";

    const auto found = find_ini_value(content, section, key);
    if (found && found->size() > max_ini_value_length)
        std::abort();
    // Read in pieces, the way a file is read, the answer is the same.
    const std::size_t piece_size = 1 + size % 5;
    const auto in_pieces = [&](const IniPieceSink& sink) {
        for (std::size_t at = 0; at < content.size(); at += piece_size) {
            if (!sink(content.substr(at, piece_size)))
                break;
        }
        return true;
    };
    if (find_ini_value(in_pieces, section, key) != found)
        std::abort();

    if (!is_valid_ini_section(section) || !is_valid_ini_key(key) || !is_valid_ini_value(value))
        return 0;
    const auto written = with_ini_value(content, section, key, value);
    if (reads_back_unchanged(value)) {
        if (find_ini_value(written, section, key) != value)
            std::abort();
        if (!only_one_place_changed(content, written))
            std::abort();
    }

    // The same through a file on disk: the file ends up holding exactly the
    // rewritten content, and reads back the value.
    if (FILE* raw = std::fopen(scratch_file().c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), raw);
        std::fclose(raw);
    } else {
        std::abort();
    }
    const IniFile file(scratch_file());
    const IniEncoding encoding = ini_encoding_of(content);
    if (encoding == IniEncoding::utf16be) {
        // Refused, and left exactly as it was.
        bool refused = false;
        try {
            file.write(section, key, value);
        } catch (const UnsupportedEncodingError&) {
            refused = true;
        }
        if (!refused || read_scratch_file() != content)
            std::abort();
        return 0;
    }
    file.write(section, key, value);
    // A UTF-16LE file is written in UTF-16LE, which the byte-for-byte comparison below does not
    // describe; its own tests cover it.
    if (encoding == IniEncoding::utf16le)
        return 0;
    const std::string on_disk = read_scratch_file();
    if (on_disk != written)
        std::abort();
    if (reads_back_unchanged(value) && file.read(section, key, "") != value)
        std::abort();
    return 0;
}
