#include "executable_path.h"

#include <cstdlib>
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
            throw std::runtime_error("Программа не нашла свой исполняемый файл");
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name);
        }
        name.resize(name.size() * 2);
    }
}

std::vector<std::filesystem::path> system_program_folders()
{
    std::vector<std::filesystem::path> folders;
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"SystemRoot"}) {
        if (const wchar_t* value = ::_wgetenv(name); value && *value)
            folders.emplace_back(value);
    }
    return folders;
}

bool lies_inside(const std::filesystem::path& file, const std::vector<std::filesystem::path>& folders)
{
    const auto lower = [](std::filesystem::path path) {
        std::wstring text = path.lexically_normal().wstring();
        ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
        return std::filesystem::path(text);
    };
    const auto normal = lower(file);
    for (const auto& folder : folders) {
        const auto inside = normal.lexically_relative(lower(folder));
        if (!inside.empty() && *inside.begin() != L"..")
            return true;
    }
    return false;
}

} // namespace orvika::settings::detail
