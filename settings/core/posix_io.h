#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvika::settings::detail {

// Writes every byte, going on after short writes and interrupted calls.
// False on any other error, with errno as the call left it.
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

// Letters and digits from the system's random source, for the names of
// temporary files that must not collide with another writer's.
[[nodiscard]] std::string random_name_part(std::size_t length);

} // namespace orvika::settings::detail
