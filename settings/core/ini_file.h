#pragma once

#include "write_error.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvika::settings {

// One value to store: its section, its key and the value, as write takes them.
struct IniValue final
{
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// One INI file on disk under the rules of ini_text.h. Nothing is kept open or
// cached: every call reads the file afresh and lets go of it before it
// returns, so changes made by another program in between are always seen.
// Names and values are code page 1251 bytes, as the file holds them; a file
// in UTF-16LE is read and written as ini_encoding.h tells, and one in UTF-16BE
// makes both calls throw UnsupportedEncodingError and stays as it is.
class IniFile final
{
public:
    explicit IniFile(std::filesystem::path file);

    // nullopt when no regular file is at the path (a folder of that name is
    // no file); nothing is created then. Otherwise the key's value, or, when
    // the section or the key is missing, default_value without its trailing
    // blanks. A key with nothing after its "=" yields "", not the default.
    [[nodiscard]] std::optional<std::string> read(std::string_view section, std::string_view key,
                                                  std::string_view default_value) const;

    // Stores the value, creating the file's folder, the file, the section and
    // the key as needed (see with_ini_value for where they go; a new folder and
    // a new file are for their owner only), and replaces the file in one
    // atomic step. Throws WriteError when that fails, std::invalid_argument
    // for a name or value that cannot be written as one line.
    void write(std::string_view section, std::string_view key, std::string_view value) const;

    // Stores every value, in their order, in one atomic replacement of the
    // file: the bytes are those that one write per value would leave, but a
    // crash or a full disk leaves the old file or the new one, never a mix of
    // old and new values. Every value is checked before the file is touched,
    // so one that cannot be written leaves the file as it was. Throws as write.
    void write_all(std::span<const IniValue> values) const;

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return file_; }

private:
    std::filesystem::path file_;
};

} // namespace orvika::settings
