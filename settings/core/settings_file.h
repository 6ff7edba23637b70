#pragma once

#include "ini_file.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace orvika::settings {

// What decides where the settings file lives.
struct SettingsPlaces final
{
    std::filesystem::path executable_folder;
    // Whether the executable lies in a system's folder for installed programs.
    bool installed = false;
    // Whether the running user can create a new file beside the given one.
    std::function<bool(const std::filesystem::path&)> can_create_file_beside;
    // The platform's folder for the user's program settings.
    std::function<std::filesystem::path()> user_config_folder;
};

// For an installed copy (a package, an install into a system prefix),
// "orvika.ini" in an "orvika" folder of the user's own settings folder,
// whoever runs it: a file beside the executable is never read or written, so
// that the superuser's one run neither leaves a file in the system's folder
// nor changes what every other user reads. For a portable copy elsewhere,
// "orvika.ini" beside the executable when that file exists or the running
// user can create files in the executable's folder, so that it keeps its
// settings with it; otherwise the user's own file as above. That file and its
// folder are made by the first save.
[[nodiscard]] std::filesystem::path choose_settings_file(const SettingsPlaces& places);

// The same for the running executable and user, found afresh at every call so
// that it never depends on the current folder.
[[nodiscard]] std::filesystem::path settings_file_path();

// The two settings primitives over one settings file. The program uses the
// free functions below, which work on settings_file_path(); tests point this
// class at a file in a temporary folder.
class SettingsFile final
{
public:
    explicit SettingsFile(std::filesystem::path file);

    // Stores value under key in section. The value comes before the key, the
    // order every caller of this primitive has always used. Throws WriteError.
    void save_setting(std::string_view section, std::string_view value, std::string_view key) const;

    // Sets out to the key's value, or to default_value without trailing
    // blanks when the file lacks the section or the key. Leaves out as it was
    // when there is no file.
    void load_setting(std::string_view section, std::string_view key, std::string_view default_value,
                      std::string& out) const;

private:
    IniFile file_;
};

void save_setting(std::string_view section, std::string_view value, std::string_view key);
void load_setting(std::string_view section, std::string_view key, std::string_view default_value, std::string& out);

} // namespace orvika::settings
