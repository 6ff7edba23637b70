#include "password_protection.h"

#include "base64.h"

#include <windows.h>

#include <dpapi.h>

#include <stdexcept>
#include <vector>

namespace orvika::settings {

namespace {

// Names the format, so that a later change can tell old values, and keeps
// the values of this platform apart from those of the libsodium one ("v1:").
constexpr std::string_view format_prefix = "w1:";

// Mixed into every blob, so that another program of the same user that calls
// CryptUnprotectData on our file gets nothing. It must never change.
constexpr char entropy_text[] = "orvika settings password";

DATA_BLOB blob_of(std::string_view bytes)
{
    // The system only reads the input blobs, whatever their pointer type says.
    return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

DATA_BLOB entropy()
{
    return blob_of(std::string_view(entropy_text, sizeof entropy_text - 1));
}

// Frees a blob that the system allocated, wiping it first when it held a
// password.
class SystemBlob final
{
public:
    explicit SystemBlob(bool secret) noexcept
        : secret_(secret)
    {
    }
    SystemBlob(const SystemBlob&) = delete;
    SystemBlob& operator=(const SystemBlob&) = delete;
    ~SystemBlob()
    {
        if (!blob_.pbData)
            return;
        if (secret_)
            ::SecureZeroMemory(blob_.pbData, blob_.cbData);
        ::LocalFree(blob_.pbData);
    }
    [[nodiscard]] DATA_BLOB* get() noexcept { return &blob_; }

private:
    DATA_BLOB blob_{};
    bool secret_;
};

} // namespace

std::string protect(std::string_view password)
{
    DATA_BLOB in = blob_of(password);
    DATA_BLOB extra = entropy();
    SystemBlob sealed(false);
    // Current-user scope (no CRYPTPROTECT_LOCAL_MACHINE), and never a prompt.
    if (!::CryptProtectData(&in, L"orvika", &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, sealed.get()))
        throw std::runtime_error("Windows не смогла защитить пароль (ошибка " + std::to_string(::GetLastError()) + ")");
    return std::string(format_prefix) + detail::base64_encode(sealed.get()->pbData, sealed.get()->cbData);
}

std::optional<std::string> unprotect(std::string_view stored)
{
    if (!stored.starts_with(format_prefix))
        return std::string(stored);
    const auto text = stored.substr(format_prefix.size());
    std::vector<unsigned char> sealed(text.size());
    std::size_t length = 0;
    if (!detail::base64_decode(text, sealed.data(), sealed.size(), length) || length == 0)
        return std::string(stored);
    DATA_BLOB in{static_cast<DWORD>(length), sealed.data()};
    DATA_BLOB extra = entropy();
    SystemBlob opened(true);
    // A blob of another user, of another machine, or one that was changed
    // does not open; neither does one that would need a prompt.
    if (!::CryptUnprotectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, opened.get()))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(opened.get()->pbData), opened.get()->cbData);
}

} // namespace orvika::settings
