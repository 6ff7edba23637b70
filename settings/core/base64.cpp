#include "base64.h"

#include "sodium_ready.h"

#include <sodium.h>

namespace orvika::settings::detail {

namespace {
constexpr int variant = sodium_base64_VARIANT_ORIGINAL;
}

std::string base64_encode(const unsigned char* bytes, std::size_t size)
{
    ensure_sodium_ready();
    std::string text(sodium_base64_encoded_len(size, variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, variant);
    text.pop_back(); // the terminating NUL that sodium writes
    return text;
}

bool base64_decode(std::string_view text, unsigned char* out, std::size_t capacity, std::size_t& length) noexcept
{
    const char* end = nullptr;
    length = 0;
    // An empty buffer's data() may be null, which libsodium declares its output never is;
    // with no room, only an empty text decodes.
    if (capacity == 0)
        return text.empty();
    return sodium_base642bin(out, capacity, text.data(), text.size(), nullptr, &length, &end, variant) == 0
        && end == text.data() + text.size();
}

} // namespace orvika::settings::detail
