#include "user_config_folder.h"

#include <stdexcept>
#include <string>

#include <windows.h>

#include <shlobj.h>

namespace orvika::settings::detail {

namespace fs = std::filesystem;

fs::path user_config_folder()
{
    // %APPDATA% as the user's environment names it, so that a redirected
    // profile is honoured; the system's own answer when it is missing.
    if (const wchar_t* value = ::_wgetenv(L"APPDATA"); value && *value != L'\0') {
        fs::path folder(value);
        if (folder.is_absolute())
            return folder;
    }
    PWSTR known = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &known);
    if (FAILED(result)) {
        ::CoTaskMemFree(known);
        throw std::runtime_error("Программа не нашла папку данных приложений пользователя для своих настроек");
    }
    fs::path folder(known);
    ::CoTaskMemFree(known);
    return folder;
}

} // namespace orvika::settings::detail
