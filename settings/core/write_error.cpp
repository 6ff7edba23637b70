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
    : std::runtime_error("Не удаётся записать файл настроек " + detail::full_path_utf8(file))
{
}

ReadError::ReadError(const std::filesystem::path& file)
    : std::runtime_error("Файл настроек " + detail::full_path_utf8(file)
                         + " не удаётся прочитать; он оставлен как есть. Проверьте, что это ваш файл и что у вас "
                           "есть право его читать.")
{
}

} // namespace orvika::settings
