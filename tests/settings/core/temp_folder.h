#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <random>
#else
#include <stdlib.h>
#endif

namespace orvika::settings::test {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the test ends (permissions a test took away are given back first).
class TempFolder final
{
public:
    TempFolder()
    {
#ifdef _WIN32
        // No mkdtemp here; creating a folder fails when the name is taken,
        // so a random name is tried until one is free.
        std::random_device device;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            auto name = std::filesystem::temp_directory_path() / ("orvika-test-" + std::to_string(device()));
            if (std::filesystem::create_directory(name))
                path_ = name;
        }
        if (path_.empty())
            throw std::runtime_error("cannot create a temporary folder");
#else
        std::string name = (std::filesystem::temp_directory_path() / "orvika-test-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("cannot create a temporary folder");
        path_ = name;
#endif
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    [[nodiscard]] const std::filesystem::path& path() const noexcept
    {
        return path_;
    }

private:
    std::filesystem::path path_;
};

} // namespace orvika::settings::test
