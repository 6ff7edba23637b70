#include "file_access.h"

#include "file_descriptor_posix.h"
#include "posix_io.h"
#include "write_error.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvika::settings::detail {

namespace {

namespace fs = std::filesystem;

// Temporary files are named ".<file name>.<six characters>.tmp" in the file's
// own folder, so a rename can put them in place, and so that one left behind
// by a process that died mid-write is recognisable and removed later.
constexpr std::size_t random_part_length = 6;
constexpr std::string_view temp_suffix = ".tmp";

std::string temp_prefix(const fs::path& target)
{
    return "." + target.filename().string() + ".";
}

bool same_file(int fd, const fs::path& name)
{
    struct stat by_fd
    {
    };
    struct stat by_name
    {
    };
    return ::fstat(fd, &by_fd) == 0 && ::lstat(name.c_str(), &by_name) == 0 && by_fd.st_dev == by_name.st_dev
        && by_fd.st_ino == by_name.st_ino;
}

// A writer holds an exclusive lock on its temporary file until the rename,
// and the system drops the lock when the writer dies. So a temporary file
// whose lock can be taken belongs to nobody any more and can go.
void remove_stale_temp_files(const fs::path& folder, const fs::path& target)
{
    const auto prefix = temp_prefix(target);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const auto name = entry.path().filename().string();
        if (name.size() != prefix.size() + random_part_length + temp_suffix.size() || !name.starts_with(prefix)
            || !name.ends_with(temp_suffix))
            continue;
        const FileDescriptor fd(::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (same_file(fd.get(), entry.path()))
            ::unlink(entry.path().c_str());
    }
}

// Creates and locks a new temporary file beside the target. The check after
// locking catches the narrow case where another writer's clean-up removed the
// name between our open and our lock.
int create_temp_file(const fs::path& folder, const fs::path& target, mode_t mode, fs::path& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder / (temp_prefix(target) + random_name_part(random_part_length) + std::string(temp_suffix));
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && same_file(fd, temp))
            return fd;
        ::close(fd);
    }
    return -1;
}

bool sync_folder(const fs::path& folder)
{
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return false;
    // Some file systems cannot sync a folder and say so with EINVAL; the
    // rename is then as durable as they make it.
    return ::fsync(fd.get()) == 0 || errno == EINVAL;
}

// Where a chain of symbolic links ends, followed one link at a time because its last
// name need not exist. Gives up, as the system does, after 40 links.
fs::path link_target(const fs::path& link)
{
    fs::path path = link;
    std::error_code ec;
    for (int links = 0; links < 40 && fs::is_symlink(path, ec); ++links) {
        const fs::path next = fs::read_symlink(path, ec);
        if (ec)
            throw WriteError(link);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    if (fs::is_symlink(path, ec))
        throw WriteError(link);
    return path;
}

} // namespace

bool regular_file_exists(const fs::path& file) noexcept
{
    struct stat st
    {
    };
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> read_file_bytes(const fs::path& file)
{
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st
    {
    };
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // Read straight into a string of the file's size, so that a large file
    // costs its own size in memory once, not the doubling of a growing buffer.
    // The loop still copes with a file that another program changes meanwhile.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + bytes.size() / 2 + 8192);
        const auto got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0) {
            bytes.resize(filled);
            return bytes;
        }
        filled += static_cast<std::size_t>(got);
    }
}

bool read_file_pieces(const fs::path& file, const std::function<bool(std::string_view piece)>& sink)
{
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st
    {
    };
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const auto got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0 || !sink(std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return true;
    }
}

void replace_file_contents(const fs::path& file, std::string_view bytes)
{
    // Writing through a link replaces the file it points to, not the link.
    fs::path target = file;
    struct stat old
    {
    };
    const bool exists = ::stat(file.c_str(), &old) == 0;
    if (exists) {
        // The file's own permission bits decide, as they would for an in-place
        // write: the superuser may write anywhere, but a file that nobody may
        // write to is read-only for it too.
        if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0
            || ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
            throw WriteError(file);
        std::error_code ec;
        if (fs::is_symlink(file, ec)) {
            target = fs::canonical(file, ec);
            if (ec)
                throw WriteError(file);
        }
    } else if (errno != ENOENT) {
        throw WriteError(file);
    } else if (std::error_code ec; fs::is_symlink(file, ec)) {
        // A link to a file that is not there yet: the write makes that file, as writing
        // through the link in place would, rather than putting a file where the link was.
        target = link_target(file);
    }

    const auto folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path temp;
    // A new file is for its owner's eyes only: it holds the login and the
    // protected password. An existing one keeps its own mode, set below.
    const FileDescriptor fd(create_temp_file(folder, target, 0600, temp));
    if (!fd.valid())
        throw WriteError(file);

    bool ok = write_all(fd.get(), bytes);
    if (ok && exists) {
        ok = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
        // Keeps the owner when the superuser rewrites another user's file;
        // anyone else may not give files away, and then nothing changes.
        // (The result is kept in a name: glibc's fortified headers ask for it to be used.)
        if (ok && ::geteuid() == 0) {
            [[maybe_unused]] const int given = ::fchown(fd.get(), old.st_uid, old.st_gid);
        }
    }
    ok = ok && ::fsync(fd.get()) == 0 && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        throw WriteError(file);
    }
    if (!sync_folder(folder))
        throw WriteError(file);
    remove_stale_temp_files(folder, target);
}

bool can_create_file_beside(const fs::path& file) noexcept
{
    try {
        const auto folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
        fs::path probe;
        const int fd = create_temp_file(folder, file, 0600, probe);
        if (fd < 0)
            return false;
        ::unlink(probe.c_str());
        ::close(fd);
        return true;
    } catch (...) {
        return false;
    }
}

bool make_folders(const fs::path& folder) noexcept
{
    try {
        fs::path prefix;
        for (const auto& part : folder) {
            prefix /= part;
            if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        struct stat st
        {
        };
        return folder.empty() || (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    } catch (...) {
        return false;
    }
}

} // namespace orvika::settings::detail
