#include "write_error.h"

#include <string>

namespace orvika::settings {

namespace detail {

std::string full_path_utf8(const std::filesystem::path& file)
{
    std::error_code ec;
    auto full = std::filesystem::absolute(file, ec);
    if (ec)
        full = file;
    const auto utf8 = full.u8string();
    return std::string(utf8.begin(), utf8.end());
}

} // namespace detail

WriteError::WriteError(const std::filesystem::path& file)
    : std::runtime_error("Unable to write to " + detail::full_path_utf8(file))
{
}

} // namespace orvika::settings
