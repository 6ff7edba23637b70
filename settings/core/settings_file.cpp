/*
 * Decides which settings file the program uses and reads and writes single values in it. The free
 * functions work out the path for the running executable and pass the call to a temporary
 * SettingsFile, which hands it to IniFile.
 */
#include "settings_file.h"

#include "executable_path.h"
#include "file_access.h"
#include "user_config_folder.h"

#include <utility>

namespace orvika::settings {

namespace {

constexpr const char* file_name = "orvika.ini";

} // namespace

std::filesystem::path choose_settings_file(const SettingsPlaces& places)
{
    auto beside = places.executable_folder / file_name;
    // The order matters: an installed copy never probes its own folder, and an existing file is
    // chosen even if the folder admits no new ones.
    if (!places.installed && (detail::regular_file_exists(beside) || places.can_create_file_beside(beside)))
        return beside;
    return places.user_config_folder() / "orvika" / file_name;
}

std::filesystem::path settings_file_path()
{
    const auto executable = detail::executable_path();
    return choose_settings_file({executable.parent_path(),
                                 detail::lies_inside(executable, detail::system_program_folders()),
                                 &detail::can_create_file_beside, &detail::user_config_folder});
}

SettingsFile::SettingsFile(std::filesystem::path file)
    : file_(std::move(file))
{
}

void SettingsFile::save_setting(std::string_view section, std::string_view value, std::string_view key) const
{
    // The arguments change places here: callers give value before key, IniFile takes key before
    // value.
    file_.write(section, key, value);
}

void SettingsFile::load_setting(std::string_view section, std::string_view key, std::string_view default_value,
                                std::string& out) const
{
    // When the read delivers nothing, the caller's string keeps its content.
    if (auto value = file_.read(section, key, default_value))
        out = std::move(*value);
}

void save_setting(std::string_view section, std::string_view value, std::string_view key)
{
    SettingsFile(settings_file_path()).save_setting(section, value, key);
}

void load_setting(std::string_view section, std::string_view key, std::string_view default_value, std::string& out)
{
    SettingsFile(settings_file_path()).load_setting(section, key, default_value, out);
}

} // namespace orvika::settings
