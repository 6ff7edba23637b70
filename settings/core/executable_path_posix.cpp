#include "executable_path.h"

namespace orvika::settings::detail {

std::filesystem::path executable_path()
{
    // The kernel's link names the executable itself, wherever the program
    // was started from and whatever its argv[0] says.
    return std::filesystem::read_symlink("/proc/self/exe");
}

std::vector<std::filesystem::path> system_program_folders()
{
    return {"/usr", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/snap"};
}

bool lies_inside(const std::filesystem::path& file, const std::vector<std::filesystem::path>& folders)
{
    const auto normal = file.lexically_normal();
    for (const auto& folder : folders) {
        const auto inside = normal.lexically_relative(folder.lexically_normal());
        if (!inside.empty() && *inside.begin() != "..")
            return true;
    }
    return false;
}

} // namespace orvika::settings::detail
