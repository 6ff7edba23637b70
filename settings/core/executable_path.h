#pragma once

#include <filesystem>
#include <vector>

namespace orvika::settings::detail {

// The full path of the running executable, asked of the system at every call
// (executable_path_posix.cpp, executable_path_win.cpp).
[[nodiscard]] std::filesystem::path executable_path();

// The system's folders for installed programs, where a package or an install
// into a system prefix puts the program: /usr, /opt and the root folders for
// programs and libraries on POSIX systems; the program files folders and the
// Windows folder on Windows.
[[nodiscard]] std::vector<std::filesystem::path> system_program_folders();

// True when the file lies inside one of the folders, compared by whole path
// components (on Windows without regard to letter case).
[[nodiscard]] bool lies_inside(const std::filesystem::path& file, const std::vector<std::filesystem::path>& folders);

} // namespace orvika::settings::detail
