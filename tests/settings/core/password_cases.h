#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvika::settings::test {

struct PasswordCase final
{
    const char* name;
    std::string password;
};

// Passwords that every protection must give back unchanged. `prefix` is the stored form's own
// prefix, so that one password looks like a protected value.
inline std::vector<PasswordCase> password_cases(std::string_view prefix)
{
    return {
        {"a plain ASCII password", "hunter2hunter2"},
        {"a Cyrillic password in code page 1251", "\xCF\xE0\xF0\xEE\xEB\xFC\xA8"},
        {"a password that looks like a protected value", std::string(prefix) + "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"a password with blanks, quotes and =", " a \"b\" = 'c' "},
        {"a long password", std::string(3000, 'p')},
        {"a one-character password", "x"},
        {"an empty password", ""},
    };
}

} // namespace orvika::settings::test
