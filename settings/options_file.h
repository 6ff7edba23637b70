#pragma once

#include "options.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string>

namespace orvika::settings {

// Reads and writes the options whole, one value at a time as the file has always been read
// and written, the file located afresh for each. It knows nothing of the window: what a value
// does in the program is its caller's.
class OptionsFile final
{
    Q_DISABLE_COPY_MOVE(OptionsFile)

public:
    using FileLocator = std::function<std::filesystem::path()>;

    struct Loaded final
    {
        Options options;
        QString error; // the first error's message; empty when there was none
    };

    // The values a save has written that the program follows at once, the moment the file
    // holds them: then a save that fails halfway leaves the program with what the file holds.
    enum class Written { Login, Password, FirstDelay, SecondDelay, ThirdDelay };
    using WrittenObserver = std::function<void(Written value, const Options& stored)>;

    // The locator defaults to settings_file_path(): beside the executable, or in the user's
    // config folder for an installed copy.
    explicit OptionsFile(FileLocator locateFile = {});
    ~OptionsFile();

    // The options the file holds over `defaults`. A value the file lacks keeps the default,
    // and so does every value after one that is in error (a stored number that is no number,
    // a file that cannot be read): the first error ends the reading there and is answered,
    // not thrown.
    Loaded load(const Options& defaults) const;

    // Writes every option and the window's place, and answers them as the file now holds them
    // (the URL, the login and the password without the blanks and control characters around
    // them). Every value is made and checked before the first write, so that one the file
    // cannot hold leaves the file as it was. A refusal or a failed write is thrown as
    // std::runtime_error with its message, and ends the save at that value.
    Options save(const Options& options, const WrittenObserver& written = {}) const;

private:
    void read(Options& options) const;
    void readSession(SessionOptions& session) const;
    void saveSession(const SessionOptions& session) const;
    std::string loadValue(const char* section, const char* key, const char* defaultValue) const;
    void saveValue(const char* section, const std::string& value, const char* key) const;

    FileLocator m_locateFile;
};

} // namespace orvika::settings
