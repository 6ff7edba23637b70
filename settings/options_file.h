#pragma once

#include "options.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvika::settings {

// Reads and writes the options whole, the file located afresh for each load and save. It
// knows nothing of the window: what a value does in the program is its caller's.
class OptionsFile final
{
    Q_DISABLE_COPY_MOVE(OptionsFile)

public:
    using FileLocator = std::function<std::filesystem::path()>;

    struct Loaded final
    {
        Options options;
        QString error; // every error's message, one a line; empty when there was none
    };

    // What the program says when the stored password is in its protected form but cannot be
    // opened now, in the error box and on the status line.
    static constexpr QStringView kPasswordUnreadText =
        u"Пароль не расшифрован: связка ключей заблокирована или недоступна. Разблокируйте её — вход "
        u"продолжится сам. Или введите пароль заново и сохраните.";

    // The locator defaults to settings_file_path(): beside the executable for a portable copy,
    // or in the user's config folder for an installed one.
    explicit OptionsFile(FileLocator locateFile = {});
    ~OptionsFile();

    // Where the file is now.
    std::filesystem::path path() const { return m_locateFile(); }

    // The options the file holds over `defaults`. A value the file lacks keeps the default,
    // and so does one in error (a stored number that is no number); every other value is read
    // all the same, so that a save after a failed load does not write defaults over them. A
    // password that does not open leaves `password` empty and sets storedPasswordUnread. A
    // file that cannot be read at all gives the defaults. Errors are answered, not thrown.
    Loaded load(const Options& defaults) const;

    // The stored password alone, once more: the password when it opens now (or is no
    // protected value), nullopt while it still does not or the file cannot be read.
    std::optional<QString> loadPassword() const;
    // The same for the phone's address.
    std::optional<QString> loadPhone() const;

    // Writes every option and the window's place in one atomic replacement of the file, and
    // answers them as the file now holds them (the URL, the login and the password without the
    // blanks and control characters around them). Every value is made and checked before the
    // file is touched, so that one the file cannot hold leaves the file as it was. With
    // storedPasswordUnread and an empty password, the stored password is kept as it is. A
    // refusal or a failed write is thrown as std::runtime_error with its message.
    Options save(const Options& options) const;

private:
    void read(Options& options, QStringList& errors) const;

    FileLocator m_locateFile;
};

} // namespace orvika::settings
