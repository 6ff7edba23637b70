// The settings file on Windows: the read-only attribute, folders whose names
// lie outside the ANSI code page, the attributes a rewrite keeps, and the
// clean-up of temporary files that open handles protect.

#include "file_bytes.h"
#include "temp_folder.h"

#include <settings/core/settings_file.h>
#include <settings/core/write_error.h>

#include <doctest/doctest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <windows.h>

using orvika::settings::SettingsFile;
using orvika::settings::WriteError;
using orvika::settings::test::file_bytes;
using orvika::settings::test::put_file_bytes;
using orvika::settings::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// "Настройки ✓ 設定": Cyrillic, a symbol and CJK, so that the name fits no
// single ANSI code page and only wide-character calls get it right.
const fs::path non_ansi_name = L"\u041D\u0430\u0441\u0442\u0440\u043E\u0439\u043A\u0438 \u2713 \u8A2D\u5B9A";

std::string utf8(const fs::path& path)
{
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string write_error_message(const fs::path& file)
{
    return "Не удаётся записать файл настроек " + utf8(file);
}

std::size_t entries_in(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

void require_read_only(const fs::path& file)
{
    REQUIRE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
}

// Runs an executable with arguments and waits for it to end; its exit code.
DWORD run_and_wait(const fs::path& executable, const std::wstring& arguments)
{
    std::wstring command_line = L"\"" + executable.native() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    REQUIRE(::CreateProcessW(executable.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
    ::CloseHandle(process.hThread);
    // The child's own doctest run ends it; the limit only stops a hung one.
    const DWORD waited = ::WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 1;
    if (waited != WAIT_OBJECT_0)
        ::TerminateProcess(process.hProcess, 1);
    else
        ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    REQUIRE(waited == WAIT_OBJECT_0);
    return code;
}

} // namespace

TEST_SUITE("windows_file")
{
    TEST_CASE("a file with the read-only attribute cannot be written and stays as it was")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        const std::string content = "[form1]\r\ntop=1\r\n";
        put_file_bytes(file, content);
        require_read_only(file);
        const SettingsFile settings(file);

        // Both a write that replaces a line and one that adds a section.
        for (const auto& entry : {std::pair{"form1", "top"}, std::pair{"url", "url"}}) {
            const std::string key = entry.second;
            CAPTURE(key);
            CHECK_THROWS_WITH_AS(settings.save_setting(entry.first, "2", key), write_error_message(file).c_str(),
                                 WriteError);
        }
        CHECK(file_bytes(file) == content);
        CHECK((::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY) != 0);
        CHECK(entries_in(folder.path()) == 1);

        std::string out;
        settings.load_setting("form1", "top", " ", out);
        CHECK(out == "1");
    }

    TEST_CASE("a folder whose name lies outside the ANSI code page works for reading, writing and the message")
    {
        const TempFolder root;
        const auto folder = root.path() / non_ansi_name;
        fs::create_directory(folder);
        const auto file = folder / "orvika.ini";
        const SettingsFile settings(file);

        std::string out = "unchanged";
        settings.load_setting("url", "url", " ", out);
        CHECK(out == "unchanged");

        settings.save_setting("url", "https://orvika.example/", "url");
        settings.save_setting("login", "\xE1\xEE\xE1", "login");
        CHECK(file_bytes(file) == "[url]\r\nurl=https://orvika.example/\r\n[login]\r\nlogin=\xE1\xEE\xE1\r\n");
        settings.load_setting("url", "url", " ", out);
        CHECK(out == "https://orvika.example/");
        CHECK(entries_in(folder) == 1);

        require_read_only(file);
        const auto message = write_error_message(file);
        CHECK(message.find("\xD0\x9D\xD0\xB0\xD1\x81") != std::string::npos); // "Нас" in UTF-8
        CHECK_THROWS_WITH_AS(settings.save_setting("url", "x", "url"), message.c_str(), WriteError);
    }

    TEST_CASE("a rewrite keeps the file's hidden attribute")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        put_file_bytes(file, "[url]\r\nurl=a\r\n");
        REQUIRE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

        SettingsFile(file).save_setting("url", "b", "url");
        CHECK(file_bytes(file) == "[url]\r\nurl=b\r\n");
        const DWORD attributes = ::GetFileAttributesW(file.c_str());
        CHECK((attributes & FILE_ATTRIBUTE_HIDDEN) != 0);
        CHECK((attributes & FILE_ATTRIBUTE_READONLY) == 0);
    }

    TEST_CASE("a write removes temporary files left by a crashed writer but not one a live writer holds open")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        const auto stale = folder.path() / ".orvika.ini.AbC123.tmp";
        const auto live = folder.path() / ".orvika.ini.XyZ789.tmp";
        const auto unrelated = folder.path() / ".other.ini.AbC123.tmp";
        for (const auto& p : {stale, live, unrelated})
            put_file_bytes(p, "[url]\r\nurl=torn");
        // A writer in progress holds its temporary file open, shared for
        // reading and deletion only, as replace_file_contents does.
        const HANDLE held = ::CreateFileW(live.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        REQUIRE(held != INVALID_HANDLE_VALUE);

        SettingsFile(file).save_setting("url", "x", "url");
        CHECK_FALSE(fs::exists(stale));
        CHECK(fs::exists(live));
        CHECK(fs::exists(unrelated));
        CHECK(file_bytes(file) == "[url]\r\nurl=x\r\n");
        ::CloseHandle(held);
    }

    TEST_CASE("a write while another program holds the file open replaces it whole or fails cleanly")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        put_file_bytes(file, "[url]\r\nurl=a\r\n");
        // Shared every way, as this program's own reads are. Whether the
        // system lets a file that is open be replaced depends on its version
        // and file system; either way nothing may be torn or left behind.
        const HANDLE reader = ::CreateFileW(file.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        REQUIRE(reader != INVALID_HANDLE_VALUE);
        bool written = true;
        try {
            SettingsFile(file).save_setting("url", "b", "url");
        } catch (const WriteError& error) {
            written = false;
            CHECK(std::string(error.what()) == write_error_message(file));
        }
        ::CloseHandle(reader);
        const std::string outcome = written ? "replaced it" : "failed with the write error";
        MESSAGE("a write over a file held open " << outcome);
        CHECK(file_bytes(file) == (written ? "[url]\r\nurl=b\r\n" : "[url]\r\nurl=a\r\n"));
        CHECK(entries_in(folder.path()) == 1);

        // Once the other program lets go, the write goes through.
        SettingsFile(file).save_setting("url", "c", "url");
        CHECK(file_bytes(file) == "[url]\r\nurl=c\r\n");
    }

    // Only does something in the copy that the next test starts, with the
    // variable set: a plain run must not leave a settings file beside the
    // test executable.
    TEST_CASE("helper: save one value beside the running executable")
    {
        if (!std::getenv("ORVIKA_TEST_SAVE_BESIDE_EXECUTABLE"))
            return;
        orvika::settings::save_setting("probe", "1", "key");
        std::string out;
        orvika::settings::load_setting("probe", "key", " ", out);
        CHECK(out == "1");
    }

    TEST_CASE("an executable in a folder outside the ANSI code page finds its settings file beside it")
    {
        const TempFolder root;
        const auto folder = root.path() / non_ansi_name;
        fs::create_directory(folder);
        wchar_t self[32768];
        const DWORD length = ::GetModuleFileNameW(nullptr, self, 32768);
        REQUIRE((length > 0 && length < 32768));
        const auto copy = folder / fs::path(self).filename();
        fs::copy_file(self, copy);

        REQUIRE(::SetEnvironmentVariableW(L"ORVIKA_TEST_SAVE_BESIDE_EXECUTABLE", L"1"));
        const DWORD code = run_and_wait(
            copy, L"--test-case=\"helper: save one value beside the running executable\" --minimal --no-version");
        ::SetEnvironmentVariableW(L"ORVIKA_TEST_SAVE_BESIDE_EXECUTABLE", nullptr);
        CHECK(code == 0);
        CHECK(file_bytes(folder / "orvika.ini") == "[probe]\r\nkey=1\r\n");
    }
}
