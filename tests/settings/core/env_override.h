#pragma once

#include <optional>
#include <string>

#include <stdlib.h>

namespace orvika::settings::test {

// Sets (or, given nullopt, removes) an environment variable for the life of
// the object, then puts back what was there.
class EnvOverride final
{
public:
    EnvOverride(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name))
    {
        if (const char* old = ::getenv(name_.c_str()))
            old_ = old;
        set(value);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;
    ~EnvOverride() { set(old_); }

private:
    void set(const std::optional<std::string>& value)
    {
#ifdef _WIN32
        // An empty value removes the variable there; the wide environment
        // follows the narrow one.
        ::_putenv_s(name_.c_str(), value ? value->c_str() : "");
#else
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
#endif
    }

    std::string name_;
    std::optional<std::string> old_;
};

} // namespace orvika::settings::test
