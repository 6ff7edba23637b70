#include "executable_path.h"

#include <stdexcept>
#include <string>

#include <windows.h>

namespace orvika::settings::detail {

std::filesystem::path executable_path()
{
    // The wide form, so that a folder name outside the ANSI code page comes
    // back whole. The buffer grows until the name fits: a full buffer may
    // mean a cut name.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            throw std::runtime_error("The program cannot find its own executable");
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name);
        }
        name.resize(name.size() * 2);
    }
}

} // namespace orvika::settings::detail
