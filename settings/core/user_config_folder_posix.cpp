#include "user_config_folder.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

namespace orvika::settings::detail {

namespace {

namespace fs = std::filesystem;

// The base directory rules take only absolute paths from the environment;
// anything else counts as unset.
std::optional<fs::path> absolute_from_environment(const char* name)
{
    const char* value = ::getenv(name);
    if (!value || *value == '\0' || *value != '/')
        return std::nullopt;
    return fs::path(value);
}

std::optional<fs::path> home_folder()
{
    if (auto home = absolute_from_environment("HOME"))
        return home;
    // A program started without HOME (from some service managers) still has
    // a home in the user database.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return fs::path(found->pw_dir);
    return std::nullopt;
}

} // namespace

fs::path user_config_folder()
{
    if (auto config = absolute_from_environment("XDG_CONFIG_HOME"))
        return *config;
    if (auto home = home_folder())
        return *home / ".config";
    throw std::runtime_error("Программа не нашла домашнюю папку пользователя для своих настроек");
}

} // namespace orvika::settings::detail
