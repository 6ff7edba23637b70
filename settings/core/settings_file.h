#pragma once

#include "ini_file.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace orvika::settings {

// The settings file "orvika.ini" in the folder of the running executable,
// formed afresh at every call so that it never depends on the current folder.
[[nodiscard]] std::filesystem::path settings_file_path();

// The two settings primitives over one settings file. The program uses the
// free functions below, which work on settings_file_path(); tests point this
// class at a file in a temporary folder.
class SettingsFile final {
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
