#include "base64.h"

#include <windows.h>

#include <wincrypt.h>

namespace orvika::settings::detail {

namespace {
constexpr DWORD base64_flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
}

std::string base64_encode(const unsigned char* bytes, std::size_t size)
{
    if (size == 0)
        return {};
    DWORD length = 0;
    if (!::CryptBinaryToStringA(bytes, static_cast<DWORD>(size), base64_flags, nullptr, &length))
        return {};
    std::string text(length, '\0');
    if (!::CryptBinaryToStringA(bytes, static_cast<DWORD>(size), base64_flags, text.data(), &length))
        return {};
    // The first call counts the terminating NUL, the second one does not.
    text.resize(length);
    return text;
}

bool base64_decode(std::string_view text, unsigned char* out, std::size_t capacity, std::size_t& length) noexcept
{
    length = 0;
    if (text.empty())
        return true;
    // The system's decoder forgives line breaks, blanks and missing padding,
    // so the result must also encode back to exactly the same text.
    DWORD decoded = 0;
    if (!::CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &decoded,
                                nullptr, nullptr)
        || decoded > capacity)
        return false;
    if (!::CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, out, &decoded,
                                nullptr, nullptr))
        return false;
    try {
        if (base64_encode(out, decoded) != text)
            return false;
    } catch (...) {
        return false;
    }
    length = decoded;
    return true;
}

} // namespace orvika::settings::detail
