#include "file_bytes.h"
#include "temp_folder.h"

#include <settings/core/ini_file.h>
#include <settings/core/settings_file.h>

#include <doctest/doctest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <csignal>
#include <fcntl.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

using orvika::settings::SettingsFile;
using orvika::settings::test::file_bytes;
using orvika::settings::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// The child saves the two values in turn for ever and sends one byte down
// the pipe after each save, so the parent knows it is well into its loop.
[[noreturn]] void save_forever(const fs::path& file, const std::string (&values)[2], int progress)
{
    const SettingsFile settings(file);
    for (unsigned i = 0;; ++i) {
        try {
            settings.save_setting("url", values[i % 2], "url");
        } catch (...) {
            ::_exit(3);
        }
        const char tick = 1;
        // A full pipe only means the parent has not looked yet. (The result is kept in a name:
        // glibc's fortified headers ask for it to be used.)
        [[maybe_unused]] const ssize_t written = ::write(progress, &tick, 1);
    }
}

} // namespace

TEST_SUITE("atomic_write")
{
#ifdef __linux__
    TEST_CASE("many values written at once replace the file once")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        SettingsFile(file).save_setting("form1", "1", "top");
        // The kernel queues one event for every file renamed into the folder, so the queue
        // counts the replacements however fast they came.
        const int watch = ::inotify_init1(IN_NONBLOCK);
        REQUIRE(watch >= 0);
        REQUIRE(::inotify_add_watch(watch, folder.path().c_str(), IN_MOVED_TO | IN_CREATE) >= 0);
        const orvika::settings::IniValue values[] = {{"form1", "top", "2"},  {"form1", "left", "3"},
                                                     {"url", "url", "x"},    {"login", "login", "bob"},
                                                     {"timers", "1", "300"}, {"watch", "on", "1"}};

        orvika::settings::IniFile(file).write_all(values);

        int renamed_into_file = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && std::string(event->name) == "orvika.ini")
                    ++renamed_into_file;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);
        CHECK(renamed_into_file == 1);
        CHECK(file_bytes(file)
              == "[form1]\r\ntop=2\r\nleft=3\r\n[url]\r\nurl=x\r\n[login]\r\nlogin=bob\r\n"
                 "[timers]\r\n1=300\r\n[watch]\r\non=1\r\n");
    }
#endif

    TEST_CASE("a writer killed at any moment leaves the old or the new file, never a torn one")
    {
        const TempFolder folder;
        const auto file = folder.path() / "orvika.ini";
        // Values of different lengths, so that a torn file could not pass for either.
        const std::string values[2] = {"https://orvika.example/" + std::string(100, 'a'),
                                       "https://orvika.example/" + std::string(2000, 'b')};
        const std::string contents[2] = {"[form1]\r\ntop=1\r\n[url]\r\nurl=" + values[0] + "\r\n",
                                         "[form1]\r\ntop=1\r\n[url]\r\nurl=" + values[1] + "\r\n"};
        SettingsFile(file).save_setting("form1", "1", "top");
        SettingsFile(file).save_setting("url", values[0], "url");

        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> delay_us(0, 3000);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int kills = 0;
        int saw_stale_temp = 0;
        for (; kills < 200 && std::chrono::steady_clock::now() < deadline; ++kills) {
            int pipe_ends[2];
            REQUIRE(::pipe(pipe_ends) == 0);
            const pid_t child = ::fork();
            REQUIRE(child >= 0);
            if (child == 0) {
                ::close(pipe_ends[0]);
                ::fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK);
                save_forever(file, values, pipe_ends[1]);
            }
            ::close(pipe_ends[1]);
            char tick = 0;
            // Waits for the child's first completed save.
            const auto got = ::read(pipe_ends[0], &tick, 1);
            // The random delay only picks the moment of the kill.
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ::close(pipe_ends[0]);
            REQUIRE(got == 1);
            REQUIRE(WIFSIGNALED(status));

            const auto bytes = file_bytes(file);
            REQUIRE(bytes);
            const bool whole = *bytes == contents[0] || *bytes == contents[1];
            CAPTURE(kills);
            REQUIRE(whole);
            const auto read = orvika::settings::IniFile(file).read("url", "url", " ");
            REQUIRE((read == values[0] || read == values[1]));
            if (std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()) > 1)
                ++saw_stale_temp;
        }
        MESSAGE(kills << " kills, " << saw_stale_temp << " of them left a temporary file behind");
        CHECK(kills >= 20);

        SettingsFile(file).save_setting("url", values[1], "url");
        CHECK(file_bytes(file) == contents[1]);
        for (const auto& entry : fs::directory_iterator(folder.path()))
            CHECK(entry.path().filename() == "orvika.ini");
    }
}
