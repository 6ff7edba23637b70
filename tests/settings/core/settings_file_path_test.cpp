/*
 * Checks where the program keeps its settings: in a file beside the executable or under the user's
 * configuration folder. One case asks the real settings_file_path() about the running test
 * program. The table case feeds choose_settings_file() made-up SettingsPlaces, so installed copies
 * and unwritable folders are tried without touching the machine's own. The other cases take the
 * pieces of that decision singly: the test for program folders, the write probe and the
 * configuration folder of each platform.
 */
#include "env_override.h"
#include "file_bytes.h"
#include "temp_folder.h"

#include <settings/core/executable_path.h>
#include <settings/core/file_access.h>
#include <settings/core/settings_file.h>
#include <settings/core/user_config_folder.h>

#include <doctest/doctest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using orvika::settings::SettingsPlaces;
using orvika::settings::test::EnvOverride;
using orvika::settings::test::TempFolder;
namespace fs = std::filesystem;

namespace {
#ifdef _WIN32
// Must match the file name of the built test program, which the first case looks for on disk.
constexpr const char* test_executable = "orvika_settings_core_tests.exe";
#else
constexpr const char* test_executable = "orvika_settings_core_tests";
#endif
} // namespace

TEST_SUITE("settings_file_path")
{
    TEST_CASE("the settings file is orvika.ini beside the executable, whatever the current folder, when the "
              "executable's folder is writable")
    {
        // The tests run from their build folder, which the user who built them can write.
        const auto previous = fs::current_path();
        // Moves away from the build folder, so that a path taken from the current folder would
        // fail the checks below. The current folder belongs to the whole process, so it is put
        // back before anything is checked.
        fs::current_path(fs::temp_directory_path());
        const auto path = orvika::settings::settings_file_path();
        fs::current_path(previous);

        CHECK(path.is_absolute());
        CHECK(path.filename() == "orvika.ini");
        // Finding the test program in the same folder shows that the path came from the
        // executable's place.
        CHECK(fs::is_regular_file(path.parent_path() / test_executable));
    }

    TEST_CASE("a portable copy uses the file beside it when it exists or can be made, an installed copy never")
    {
        const struct
        {
            const char* name;
            bool installed;     // in a system's folder for programs
            const char* beside; // "file", "folder" or nothing at all at the name beside the executable
            bool folder_writable;
            bool expect_beside;
        } cases[] = {
            {"a portable copy in a writable folder, before its first save", false, nullptr, true, true},
            {"a portable copy with its file", false, "file", true, true},
            {"a portable copy in a folder the user cannot write", false, nullptr, false, false},
            {"a portable copy with a file beside it, readable even if not writable", false, "file", false, true},
            {"a portable copy with a folder of that name beside it", false, "folder", false, false},
            {"an installed copy", true, nullptr, false, false},
            {"an installed copy run by the superuser, who can write its folder", true, nullptr, true, false},
            {"an installed copy with a file the superuser left beside it", true, "file", false, false},
        };
        for (const auto& c : cases) {
            // doctest enters the test case again for each subcase and tells those on one line
            // apart by name, so every row needs a name of its own.
            SUBCASE(c.name)
            {
                const TempFolder folder;
                const auto program = folder.path() / "bin";
                const auto config = folder.path() / "config";
                fs::create_directory(program);
                // A std::string must not be built from a null pointer; null becomes an empty
                // string, which matches neither kind below.
                const std::string beside = c.beside ? c.beside : "";
                if (beside == "file")
                    orvika::settings::test::put_file_bytes(program / "orvika.ini", "");
                // A folder exists under the name but cannot serve as the file, so the probe is
                // still asked; it answers no and the path falls back to the configuration folder.
                if (beside == "folder")
                    fs::create_directory(program / "orvika.ini");
                int probes = 0;
                const SettingsPlaces places{program, c.installed,
                                            [&](const fs::path& file) {
                                                ++probes;
                                                CHECK(file == program / "orvika.ini");
                                                return c.folder_writable;
                                            },
                                            [&] { return config; }};

                const auto path = orvika::settings::choose_settings_file(places);
                // Only the fallback has an "orvika" folder in between. For the installed copy with
                // a leftover file, the result is config/orvika/orvika.ini although bin/orvika.ini
                // exists.
                CHECK(path == (c.expect_beside ? program / "orvika.ini" : config / "orvika" / "orvika.ini"));
                // An existing file decides without touching the folder, and an installed copy
                // never touches it.
                CHECK(probes == (c.installed || beside == "file" ? 0 : 1));
            }
        }
    }

    TEST_CASE("an executable in a system's folder for programs is an installed copy")
    {
        using orvika::settings::detail::lies_inside;
#ifdef _WIN32
        const std::vector<fs::path> folders{L"C:\\Program Files", L"C:\\Windows"};
        CHECK(lies_inside(L"C:\\Program Files\\orvika\\orvika.exe", folders));
        // Windows paths ignore case, so the lower-case spelling must match too.
        CHECK(lies_inside(L"c:\\program files\\orvika\\orvika.exe", folders));
        // Whole folder names are compared: "Program Files Portable" merely begins with the same
        // letters.
        CHECK_FALSE(lies_inside(L"C:\\Program Files Portable\\orvika.exe", folders));
        CHECK_FALSE(lies_inside(L"C:\\Users\\bob\\orvika\\orvika.exe", folders));
#else
        // Uses the program's real list, so these checks also pin what it holds.
        const auto folders = orvika::settings::detail::system_program_folders();
        CHECK(lies_inside("/usr/bin/orvika", folders));
        CHECK(lies_inside("/usr/local/lib/orvika/orvika", folders));
        CHECK(lies_inside("/opt/orvika/orvika", folders));
        CHECK_FALSE(lies_inside("/usrlocal/orvika", folders));
        CHECK_FALSE(lies_inside("/home/bob/orvika/orvika", folders));
        CHECK_FALSE(lies_inside("/root/orvika/orvika", folders));
        // The match must start at the root; a "usr" further down does not count.
        CHECK_FALSE(lies_inside("/tmp/usr/orvika", folders));
#endif
    }

    TEST_CASE("the probe creates a file in the folder and leaves nothing behind")
    {
        const TempFolder folder;
        CHECK(orvika::settings::detail::can_create_file_beside(folder.path() / "orvika.ini"));
        // A leftover empty orvika.ini would later count as an existing settings file and decide
        // the choice by itself.
        CHECK(fs::is_empty(folder.path()));
        // A missing parent folder gives false rather than an exception, and the probe does not
        // create it.
        CHECK_FALSE(orvika::settings::detail::can_create_file_beside(folder.path() / "missing" / "orvika.ini"));
        CHECK(fs::is_empty(folder.path()));
    }

#ifndef _WIN32
    TEST_CASE("the user's settings folder follows the base directory rules")
    {
        const struct
        {
            const char* name;
            // nullopt stands for an unset variable, as distinct from one set to an empty string;
            // both must fall back to HOME.
            std::optional<std::string> config_home;
            std::optional<std::string> home;
            std::string expected;
        } cases[] = {
            {"XDG_CONFIG_HOME set", "/srv/cfg", "/home/u", "/srv/cfg"},
            {"XDG_CONFIG_HOME unset", std::nullopt, "/home/u", "/home/u/.config"},
            {"XDG_CONFIG_HOME empty", "", "/home/u", "/home/u/.config"},
            {"XDG_CONFIG_HOME relative, which the rules ignore", "cfg", "/home/u", "/home/u/.config"},
        };
        for (const auto& c : cases) {
            const std::string name = c.name;
            // The rows share one pass here, so a failure needs the name to show which row it came
            // from.
            CAPTURE(name);
            const EnvOverride config_home("XDG_CONFIG_HOME", c.config_home);
            const EnvOverride home("HOME", c.home);
            CHECK(orvika::settings::detail::user_config_folder() == fs::path(c.expected));
        }
    }
#else
    TEST_CASE("the user's settings folder is the application data folder")
    {
        {
            // This override ends with its block, before the next one takes over the same variable.
            const EnvOverride app_data("APPDATA", "C:\\Users\\u\\AppData\\Roaming");
            CHECK(orvika::settings::detail::user_config_folder() == fs::path(L"C:\\Users\\u\\AppData\\Roaming"));
        }
        // Without the variable the system names the folder itself.
        const EnvOverride app_data("APPDATA", std::nullopt);
        const auto folder = orvika::settings::detail::user_config_folder();
        // The folder differs between machines, so only its form can be checked.
        CHECK(folder.is_absolute());
    }
#endif
}
