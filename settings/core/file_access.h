#pragma once

// The few file operations that the INI layer needs, one backend per platform
// (file_access_posix.cpp, file_access_win.cpp), so that the rules above them
// are the same everywhere.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvika::settings::detail {

// True when a regular file (or a link to one) is at the path. A folder of
// that name is not a file.
[[nodiscard]] bool regular_file_exists(const std::filesystem::path& file) noexcept;

// The file's bytes, or nullopt when it cannot be read.
[[nodiscard]] std::optional<std::string> read_file_bytes(const std::filesystem::path& file);

// Hands the file's bytes to the sink in pieces of a small buffer's size, until
// the end or until the sink answers false. False when the file cannot be read.
[[nodiscard]] bool read_file_pieces(const std::filesystem::path& file,
                                    const std::function<bool(std::string_view piece)>& sink);

// Replaces the file's content with bytes in one step: readers see the old
// content or the new one, never a mix, even when the process dies or the disk
// fills up in between. Creates the file when it is missing, readable and
// writable by its owner only; an existing file keeps its mode. A file without
// any write permission bit is read-only for every user, the superuser
// included. Throws WriteError on failure and then leaves the file as it was.
void replace_file_contents(const std::filesystem::path& file, std::string_view bytes);

// True when the running user can create a new file in the file's folder,
// found by creating one there and removing it again: the one answer that holds
// alike for the superuser, access control lists and read-only mounts. The
// probe is named like the file's temporary files, so that one left behind by
// a process that died in between goes with the next write's clean-up.
[[nodiscard]] bool can_create_file_beside(const std::filesystem::path& file) noexcept;

// Creates the folder and whichever of its parents are missing, the new ones
// for their owner only. True when the folder is there afterwards.
[[nodiscard]] bool make_folders(const std::filesystem::path& folder) noexcept;

} // namespace orvika::settings::detail
