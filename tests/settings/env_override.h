#pragma once

#include <optional>
#include <string>

#include <stdlib.h>

namespace orvika::settings::test {

// Sets (or, given nullopt, removes) an environment variable for the life of
// the object, then puts back what was there.
class EnvOverride final {
public:
    EnvOverride(std::string name, const std::optional<std::string>& value) : name_(std::move(name))
    {
        if (const char* old = ::getenv(name_.c_str()))
            old_ = old;
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;
    ~EnvOverride()
    {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace orvika::settings::test
