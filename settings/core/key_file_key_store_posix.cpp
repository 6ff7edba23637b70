#include "key_file_key_store.h"

#include "file_descriptor_posix.h"
#include "posix_io.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvika::settings {

namespace {

namespace fs = std::filesystem;

using detail::FileDescriptor;

[[noreturn]] void fail(const fs::path& file, std::string_view what)
{
    throw KeyStoreError("Файл ключа пароля " + file.string() + " " + std::string(what));
}

fs::path home_folder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    throw KeyStoreError("Домашняя папка неизвестна, поэтому ключу пароля негде храниться");
}

// Creates each missing folder on the way with mode 0700, so that a folder we
// create is the user's alone; existing folders are left as they are.
void create_private_folders(const fs::path& folder)
{
    fs::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            throw KeyStoreError("Не удаётся создать папку " + partial.string() + " для ключа пароля");
    }
}

// The folder that holds the key must be a real folder of this user that no
// one else can enter; one of ours that is too open is tightened.
void check_key_folder(const fs::path& folder)
{
    struct stat st
    {
    };
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw KeyStoreError("Папка " + folder.string() + " для ключа пароля принадлежит другому пользователю");
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw KeyStoreError("Папку " + folder.string()
                            + " для ключа пароля не удаётся закрыть от других пользователей");
}

} // namespace

KeyFileKeyStore::KeyFileKeyStore(fs::path key_file)
    : key_file_(std::move(key_file))
{
}

fs::path KeyFileKeyStore::default_path()
{
    fs::path data_home;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        data_home = xdg;
    else
        data_home = home_folder() / ".local" / "share";
    return data_home / "orvika" / "password.key";
}

std::optional<SecretKey> KeyFileKeyStore::load()
{
    // O_NOFOLLOW: a link in place of the key file is not ours to trust.
    const FileDescriptor fd(::open(key_file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail(key_file_, "не удаётся прочитать");
    }
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        fail(key_file_, "— не обычный файл; он не используется");
    if (st.st_uid != ::geteuid())
        fail(key_file_, "принадлежит другому пользователю; он не используется");
    if ((st.st_mode & 077) != 0)
        fail(key_file_, "могут читать другие пользователи; он не используется. Закройте его (права 600) или удалите");
    if (st.st_size != static_cast<off_t>(SecretKey::size))
        fail(key_file_, "повреждён; он не используется");

    SecretKey key;
    std::size_t got = 0;
    while (got < SecretKey::size) {
        const auto n = ::read(fd.get(), key.data() + got, SecretKey::size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(key_file_, "не удаётся прочитать");
        got += static_cast<std::size_t>(n);
    }
    return key;
}

SecretKey KeyFileKeyStore::load_or_create()
{
    if (auto key = load())
        return std::move(*key);

    const auto folder = key_file_.parent_path();
    create_private_folders(folder);
    check_key_folder(folder);

    // The key is written whole to a new file of its own first (O_EXCL, mode
    // 0600) and only then given its name by link(), which fails when the name
    // exists. So a reader never sees a half-written key, and when two copies
    // of the program race, both end up with the one key that won.
    auto key = SecretKey::random();
    const auto temp = folder / (".password.key." + detail::random_name_part(12) + ".tmp");
    {
        const FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid())
            fail(key_file_, "не удаётся создать");
        if (!detail::write_all(fd.get(), {reinterpret_cast<const char*>(key.data()), SecretKey::size})
            || ::fsync(fd.get()) != 0) {
            ::unlink(temp.c_str());
            fail(key_file_, "не удаётся записать");
        }
    }
    const int linked = ::link(temp.c_str(), key_file_.c_str());
    const int link_error = errno;
    ::unlink(temp.c_str());
    if (linked != 0) {
        if (link_error == EEXIST) {
            if (auto theirs = load())
                return std::move(*theirs);
        }
        fail(key_file_, "не удаётся создать");
    }
    if (const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.valid())
        static_cast<void>(::fsync(dir.get()));
    return key;
}

} // namespace orvika::settings
