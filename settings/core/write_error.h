#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace orvika::settings {

namespace detail {

// The file's full path in UTF-8, as the error messages name it.
[[nodiscard]] std::string full_path_utf8(const std::filesystem::path& file);

} // namespace detail

// Thrown when a value cannot be stored: the folder or the file is not
// writable, the disk is full, or a folder stands where the file should be.
// The message, in UTF-8, is the one the user sees in the error box:
// "Unable to write to " followed by the file's full path.
class WriteError final : public std::runtime_error
{
public:
    explicit WriteError(const std::filesystem::path& file);
};

} // namespace orvika::settings
