#pragma once

#include <filesystem>
#include <stdexcept>

namespace orvika::settings {

// Thrown when a value cannot be stored: the folder or the file is not
// writable, the disk is full, or a folder stands where the file should be.
// The message, in UTF-8, is the one the user sees in the error box:
// "Unable to write to " followed by the file's full path.
class WriteError final : public std::runtime_error {
public:
    explicit WriteError(const std::filesystem::path& file);
};

} // namespace orvika::settings
