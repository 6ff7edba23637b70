#include "keyring_unlock.h"

namespace orvika::settings {

// Builds without a desktop keyring (Windows, or no libsecret) have nothing to unlock.
struct KeyringUnlock::Pending
{
};

KeyringUnlock::~KeyringUnlock() = default;

bool KeyringUnlock::ask(std::function<void()>)
{
    return false;
}

void KeyringUnlock::withdraw() noexcept {}

} // namespace orvika::settings
