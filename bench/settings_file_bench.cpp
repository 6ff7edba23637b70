// Loads and saves the options the way the program does (OptionsFile, every value read or written
// on its own, the file located afresh each time) from settings files of
// 1, 20 and 50 MB, and prints the time and the peak memory each takes. Hand-edited files are
// small, but nothing stops one from growing: a file of blank lines, one of comment lines and one
// with a single huge value, each with the program's own sections at its end, so that every
// look-up walks the whole file.
//
// Peak memory is the process's resident high-water mark (VmHWM), reset before each
// measurement through /proc/self/clear_refs, less what was resident just before.

#include <settings/options_file.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace {

namespace fs = std::filesystem;

constexpr double kMiB = 1024.0 * 1024.0;

// A figure from /proc/self/status, in bytes.
long long statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.starts_with(prefix))
            return std::stoll(line.substr(prefix.size())) * 1024;
    }
    throw std::runtime_error("no " + prefix + " in /proc/self/status");
}

// Runs the work and answers its time in milliseconds and the memory it added at its peak.
struct Measurement final
{
    double milliseconds = 0;
    long long peakBytes = 0;
};

Measurement measure(const std::function<void()>& work)
{
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5"; // resets the high-water mark to what is resident now
    }
    const long long before = statusBytes("VmRSS");
    QElapsedTimer timer;
    timer.start();
    work();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return {ms, statusBytes("VmHWM") - before};
}

const std::string kProgramSections = "[form1]\r\nleft=40\r\ntop=30\r\n[url]\r\nurl=https://site.example/\r\n"
                                     "[login]\r\nlogin=bob\r\npasswd=hunter2\r\n[work]\r\nauto=0\r\n"
                                     "[timers]\r\n1=500\r\n2=600\r\n3=700\r\n";

// Writes a file of about `size` bytes in pieces, so that making it costs the benchmark nothing.
void writeFile(const fs::path& file, const std::string& kind, std::size_t size)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string piece;
    if (kind == "blank lines") {
        piece.reserve(1 << 20);
        while (piece.size() + 2 <= piece.capacity())
            piece += "\r\n";
    } else if (kind == "comment lines") {
        out << "[notes]\r\n";
        const std::string line = "; a note written by hand, long enough to look like one\r\n";
        while (piece.size() + line.size() <= (1u << 20))
            piece += line;
    } else {
        out << "[notes]\r\nhuge=";
        piece.assign(1 << 20, 'x');
    }
    for (std::size_t written = 0; written + piece.size() <= size; written += piece.size())
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    out << "\r\n" << kProgramSections;
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // The key that protects the password at the save goes to the benchmark's own folder.
    qputenv("XDG_DATA_HOME", folder.filePath(u"data"_s).toLocal8Bit());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication application(argc, argv);
    const fs::path file = folder.filePath(u"orvika.ini"_s).toStdString();

    std::printf("| file | size (MB) | start-up load (ms) | load peak memory (MiB) | peak / file size | "
                "save (ms) | save peak memory (MiB) | peak / file size |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const char* kind : {"blank lines", "comment lines", "one huge value"}) {
        for (const std::size_t megabytes : {1u, 20u, 50u}) {
            std::fprintf(stderr, "%s, %zu MB\n", kind, megabytes);
            writeFile(file, kind, megabytes << 20);
            const double fileMiB = static_cast<double>(fs::file_size(file)) / kMiB;

            const orvika::settings::OptionsFile optionsFile([&] { return file; });
            orvika::settings::OptionsFile::Loaded loaded;
            const Measurement load = measure([&] { loaded = optionsFile.load({}); });
            if (!loaded.error.isEmpty() || loaded.options.login != u"bob"_s
                || loaded.options.delays[2].milliseconds != 700)
                throw std::runtime_error("the file did not load");
            const Measurement save = measure([&] { optionsFile.save(loaded.options); });

            std::printf("| %s | %zu | %.0f | %.1f | %.2f | %.0f | %.1f | %.2f |\n", kind, megabytes, load.milliseconds,
                        static_cast<double>(load.peakBytes) / kMiB,
                        static_cast<double>(load.peakBytes) / kMiB / fileMiB, save.milliseconds,
                        static_cast<double>(save.peakBytes) / kMiB,
                        static_cast<double>(save.peakBytes) / kMiB / fileMiB);
            std::fflush(stdout);
        }
    }
    return 0;
}
