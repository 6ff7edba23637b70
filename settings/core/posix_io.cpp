/*
 * Helpers for writing files on POSIX systems: a write loop that finishes partial writes, and
 * random text for file names.
 */
#include "posix_io.h"

#include <cerrno>
#include <random>

#include <unistd.h>

namespace orvika::settings::detail {

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // If 4 of 10 bytes were written, the next round starts at the fifth; an interrupted call
        // leaves the view unchanged.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string random_name_part(std::size_t length)
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    // Both bounds are inclusive, so 62 characters need indexes 0 to 61.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string part;
    part.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        part += alphabet[pick(device)];
    return part;
}

} // namespace orvika::settings::detail
