#pragma once

#include <unistd.h>

namespace orvika::settings::detail {

// Closes a descriptor on every path out of a scope.
class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd) noexcept
        : fd_(fd)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    [[nodiscard]] int get() const noexcept { return fd_; }
    [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }

private:
    int fd_;
};

} // namespace orvika::settings::detail
