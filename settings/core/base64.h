#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvika::settings::detail {

// Standard Base64 with padding, the text form of protected passwords and of
// the key kept in the keyring.
[[nodiscard]] std::string base64_encode(const unsigned char* bytes, std::size_t size);

// Decodes the whole text into out; false when the text is not Base64 in the
// form base64_encode writes, or when more than capacity bytes would come out.
[[nodiscard]] bool base64_decode(std::string_view text, unsigned char* out, std::size_t capacity,
                                 std::size_t& length) noexcept;

} // namespace orvika::settings::detail
