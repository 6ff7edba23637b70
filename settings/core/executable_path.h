#pragma once

#include <filesystem>

namespace orvika::settings::detail {

// The full path of the running executable, asked of the system at every call
// (executable_path_posix.cpp, executable_path_win.cpp).
[[nodiscard]] std::filesystem::path executable_path();

} // namespace orvika::settings::detail
