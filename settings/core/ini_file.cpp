#include "ini_file.h"

#include "file_access.h"
#include "ini_text.h"

#include <utility>

namespace orvika::settings {

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<std::string> IniFile::read(std::string_view section, std::string_view key,
                                         std::string_view default_value) const
{
    if (!detail::regular_file_exists(file_))
        return std::nullopt;
    // Read through a small buffer, so that a large file costs no more memory
    // than its longest line. A file that exists but cannot be read holds no
    // keys: reading has no error of its own, so the default stands in.
    const auto read_pieces = [this](const IniPieceSink& sink) { return detail::read_file_pieces(file_, sink); };
    if (auto value = find_ini_value(read_pieces, section, key))
        return value;
    while (!default_value.empty()
           && (default_value.back() == ' ' || default_value.back() == '\t' || default_value.back() == '\v'))
        default_value.remove_suffix(1);
    return std::string(default_value.substr(0, max_ini_value_length));
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) const
{
    std::string content;
    if (detail::regular_file_exists(file_)) {
        auto existing = detail::read_file_bytes(file_);
        // Rewriting a file we cannot read would lose its other lines.
        if (!existing)
            throw WriteError(file_);
        content = std::move(*existing);
    }
    auto rewritten = with_ini_value(content, section, key, value);
    // The first save in the user's own settings folder makes its folder too.
    if (file_.has_parent_path() && !detail::make_folders(file_.parent_path()))
        throw WriteError(file_);
    detail::replace_file_contents(file_, rewritten);
}

} // namespace orvika::settings
