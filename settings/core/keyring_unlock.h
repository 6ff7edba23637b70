#pragma once

#include <functional>

namespace orvika::settings {

// Asks the desktop's keyring to unlock the collection that holds the password key, through
// the desktop's own unlock prompt, without waiting for the user: the call returns at once and
// the answer comes back through the program's main loop (GLib's, which Qt's event loop runs
// on Linux desktops). Where there is no keyring to ask, asking does nothing.
class KeyringUnlock final
{
public:
    KeyringUnlock() = default;
    KeyringUnlock(const KeyringUnlock&) = delete;
    KeyringUnlock& operator=(const KeyringUnlock&) = delete;
    // Withdraws a prompt still up.
    ~KeyringUnlock();

    // Puts the keyring's prompt up and returns true, or false when nothing is locked, no
    // keyring can be reached, or a prompt of ours is already up. `settled` runs once the
    // prompt has gone, whether the user unlocked the keyring or dismissed it; never after
    // withdraw().
    bool ask(std::function<void()> settled);
    [[nodiscard]] bool asking() const noexcept { return pending_ != nullptr; }
    // Takes the prompt down, as when the password could be read some other way meanwhile.
    void withdraw() noexcept;

    struct Pending;

private:
    Pending* pending_ = nullptr;
};

} // namespace orvika::settings
