#include "executable_path.h"

namespace orvika::settings::detail {

std::filesystem::path executable_path()
{
    // The kernel's link names the executable itself, wherever the program
    // was started from and whatever its argv[0] says.
    return std::filesystem::read_symlink("/proc/self/exe");
}

} // namespace orvika::settings::detail
