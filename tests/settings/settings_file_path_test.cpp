#include <settings_file.h>

#include <doctest/doctest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
#ifdef _WIN32
constexpr const char* test_executable = "orvika_settings_core_tests.exe";
#else
constexpr const char* test_executable = "orvika_settings_core_tests";
#endif
} // namespace

TEST_SUITE("settings_file_path")
{
    TEST_CASE("the settings file is orvika.ini beside the executable, whatever the current folder")
    {
        const auto previous = fs::current_path();
        fs::current_path(fs::temp_directory_path());
        const auto path = orvika::settings::settings_file_path();
        fs::current_path(previous);

        CHECK(path.is_absolute());
        CHECK(path.filename() == "orvika.ini");
        CHECK(fs::is_regular_file(path.parent_path() / test_executable));
    }
}
