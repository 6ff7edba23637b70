#pragma once

#include <QString>

#include <filesystem>
#include <functional>

namespace orvika::settings {

// The credentials the site last turned down, kept across restarts so that the next start
// does not send them again by itself: accounts get locked for repeated failures. They are
// kept protected under the user's own key, as the password is in the settings file, so that
// nothing in the file tells the password, or lets one try guesses at it, without that key.
class RejectedSignIn final
{
    Q_DISABLE_COPY_MOVE(RejectedSignIn)

public:
    // Where the file is, asked afresh each time; empty, or giving an empty path, keeps nothing.
    using FileLocator = std::function<std::filesystem::path()>;
    explicit RejectedSignIn(FileLocator locateFile);

    void remember(const QString& login, const QString& password) const;
    // Whether these are the credentials last turned down; false also when the key that
    // protects them cannot be had now.
    bool matches(const QString& login, const QString& password) const;
    void forget() const;

private:
    std::filesystem::path file() const;

    FileLocator m_locateFile;
};

} // namespace orvika::settings
