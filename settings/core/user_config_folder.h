#pragma once

#include <filesystem>

namespace orvika::settings::detail {

// The folder in which the platform keeps the running user's program settings,
// asked afresh at every call (user_config_folder_posix.cpp,
// user_config_folder_win.cpp): $XDG_CONFIG_HOME, or $HOME/.config when that is
// unset, empty or not absolute, on POSIX systems; %APPDATA% on Windows.
// Throws std::runtime_error when the system names no such folder.
[[nodiscard]] std::filesystem::path user_config_folder();

} // namespace orvika::settings::detail
