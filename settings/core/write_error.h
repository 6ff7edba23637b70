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
// "Не удаётся записать файл настроек " followed by the file's full path.
class WriteError final : public std::runtime_error
{
public:
    explicit WriteError(const std::filesystem::path& file);
};

// Thrown when the settings file is there but cannot be read (its permissions,
// or a file another user made). The program then neither reads defaults in
// its place nor writes over it, since that would lose what it holds; the
// message names the file and says it was left alone.
class ReadError final : public std::runtime_error
{
public:
    explicit ReadError(const std::filesystem::path& file);
};

} // namespace orvika::settings
