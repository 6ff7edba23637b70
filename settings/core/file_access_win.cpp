#include "file_access.h"

#include "write_error.h"

#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <windows.h>

namespace orvika::settings::detail {

namespace {

namespace fs = std::filesystem;

// Temporary files are named ".<file name>.<six characters>.tmp" in the file's
// own folder, so a move can put them in place, and so that one left behind by
// a process that died mid-write is recognisable and removed later.
constexpr std::size_t random_part_length = 6;
constexpr std::wstring_view temp_suffix = L".tmp";

// The attributes a rewritten file takes over from the one it replaces. The
// read-only one never gets this far (a read-only file is not rewritten), and
// the others belong to the file system, not to the file's content.
constexpr DWORD kept_attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
    | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::wstring temp_prefix(const fs::path& target)
{
    return L"." + target.filename().native() + L".";
}

std::wstring random_part()
{
    static constexpr std::wstring_view alphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::wstring part;
    for (std::size_t i = 0; i < random_part_length; ++i)
        part += alphabet[pick(device)];
    return part;
}

// Closes a handle on every path out of a scope.
class Handle final
{
public:
    explicit Handle(HANDLE handle) noexcept
        : handle_(handle)
    {
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    [[nodiscard]] HANDLE get() const noexcept { return handle_; }
    [[nodiscard]] bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    void close() noexcept
    {
        if (valid())
            ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What is at the path, following links: its attributes, or nullopt with the
// system's error when nothing can be opened there.
std::optional<DWORD> attributes_of(const fs::path& path, DWORD& error)
{
    // No access at all is needed to read attributes; backup semantics let
    // the call open a folder too.
    const Handle handle(
        ::CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info)) {
        error = ::GetLastError();
        return std::nullopt;
    }
    error = ERROR_SUCCESS;
    return info.dwFileAttributes;
}

// The file a link points to, so that a rewrite replaces it and not the link.
std::optional<fs::path> final_path(const fs::path& path)
{
    const Handle handle(
        ::CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid())
        return std::nullopt;
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle.get(), name.data(), static_cast<DWORD>(name.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return std::nullopt;
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(length);
    }
    // The call answers in the long form, "\\?\C:\..." or "\\?\UNC\server\...".
    if (name.starts_with(L"\\\\?\\UNC\\"))
        name = L"\\\\" + name.substr(8);
    else if (name.starts_with(L"\\\\?\\"))
        name = name.substr(4);
    return fs::path(name);
}

bool write_all(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// A writer holds its temporary file open until it has moved it into place,
// and the system closes the handle when the writer dies. A temporary file
// that can be opened with no sharing at all therefore belongs to nobody any
// more, and opening it for deletion on close removes it.
void remove_stale_temp_files(const fs::path& folder, const fs::path& target)
{
    const auto prefix = temp_prefix(target);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::wstring name = entry.path().filename().native();
        if (name.size() != prefix.size() + random_part_length + temp_suffix.size() || !name.starts_with(prefix)
            || !name.ends_with(temp_suffix))
            continue;
        const Handle stale(::CreateFileW(entry.path().c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        static_cast<void>(stale);
    }
}

// Creates a new temporary file beside the target. It is shared for deletion
// only, so that its own writer can move it while it is still open, while the
// clean-up of other writers (which asks for no sharing) keeps its hands off.
HANDLE create_temp_file(const fs::path& folder, const fs::path& target, DWORD attributes, fs::path& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder / (temp_prefix(target) + random_part() + std::wstring(temp_suffix));
        const HANDLE handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                            CREATE_NEW, attributes, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return handle;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

bool regular_file_exists(const fs::path& file) noexcept
{
    DWORD error = ERROR_SUCCESS;
    const auto attributes = attributes_of(file, error);
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::string> read_file_bytes(const fs::path& file)
{
    // Shared every way, so that reading never stands in the way of another
    // program (or a second copy of this one) that writes the file.
    const Handle handle(
        ::CreateFileW(file.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid())
        return std::nullopt;
    // Read straight into a string of the file's size, so that a large file
    // costs its own size in memory once, not the doubling of a growing buffer.
    // The loop still copes with a file that another program changes meanwhile.
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle.get(), &size) || size.QuadPart < 0)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.QuadPart) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + bytes.size() / 2 + 8192);
        const std::size_t room = bytes.size() - filled;
        const DWORD chunk = room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room);
        DWORD got = 0;
        if (!::ReadFile(handle.get(), bytes.data() + filled, chunk, &got, nullptr))
            return std::nullopt;
        if (got == 0) {
            bytes.resize(filled);
            return bytes;
        }
        filled += got;
    }
}

bool read_file_pieces(const fs::path& file, const std::function<bool(std::string_view piece)>& sink)
{
    // Shared every way, as read_file_bytes.
    const Handle handle(
        ::CreateFileW(file.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid())
        return false;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return false;
        if (got == 0 || !sink(std::string_view(buffer.data(), got)))
            return true;
    }
}

void replace_file_contents(const fs::path& file, std::string_view bytes)
{
    fs::path target = file;
    DWORD error = ERROR_SUCCESS;
    const auto old_attributes = attributes_of(file, error);
    if (old_attributes) {
        // The read-only attribute makes the file read-only for every user,
        // administrators included, as the system's own writes treat it.
        if ((*old_attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
            throw WriteError(file);
        // A file the user may not write to stays as it is, even where the
        // folder would let a new file take its place.
        if (!Handle(::CreateFileW(file.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr))
                 .valid())
            throw WriteError(file);
        // Writing through a link replaces the file it points to, not the link.
        const DWORD own = ::GetFileAttributesW(file.c_str());
        if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            auto resolved = final_path(file);
            if (!resolved)
                throw WriteError(file);
            target = std::move(*resolved);
        }
    } else if (error != ERROR_FILE_NOT_FOUND) {
        throw WriteError(file);
    }

    const auto folder = target.has_parent_path() ? target.parent_path() : fs::path(L".");
    fs::path temp;
    const DWORD attributes = old_attributes ? (*old_attributes & kept_attributes) : 0;
    Handle handle(create_temp_file(folder, target, attributes ? attributes : FILE_ATTRIBUTE_NORMAL, temp));
    if (!handle.valid())
        throw WriteError(file);

    // The move happens while the handle is still open, so that no other
    // writer's clean-up can take the temporary file away in between.
    const bool ok = write_all(handle.get(), bytes) && ::FlushFileBuffers(handle.get())
        && ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    handle.close();
    if (!ok) {
        ::DeleteFileW(temp.c_str());
        throw WriteError(file);
    }
    remove_stale_temp_files(folder, target);
}

bool can_create_file_beside(const fs::path& file) noexcept
{
    try {
        const auto folder = file.has_parent_path() ? file.parent_path() : fs::path(L".");
        fs::path probe;
        Handle handle(create_temp_file(folder, file, FILE_ATTRIBUTE_NORMAL, probe));
        if (!handle.valid())
            return false;
        handle.close();
        ::DeleteFileW(probe.c_str());
        return true;
    } catch (...) {
        return false;
    }
}

bool make_folders(const fs::path& folder) noexcept
{
    // New folders take the access rules of the folder they are made in, which
    // for the user's application data folder is the user alone.
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder.empty() || fs::is_directory(folder, ec);
}

} // namespace orvika::settings::detail
