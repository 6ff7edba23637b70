#pragma once

#include "settings_loader.h"

#include <QString>

#include <array>

namespace orvika::settings {

// What the option fields showed when they were last loaded or saved, to tell whether the user
// has changed any of them since: the URL, the login, the password, the three delays, automatic
// sign-in, and the watcher with its minutes. The window's place is no option the user edits
// here, so its position and size never count as a change. The values are compared as a save
// would write them from the fields (the texts untrimmed), not followed through edit signals,
// so that typing a value and typing the old one back is no change.
class OptionsSnapshot final
{
public:
    OptionsSnapshot() = default;
    ~OptionsSnapshot();
    Q_DISABLE_COPY_MOVE(OptionsSnapshot)

    // Remembers what the fields show now: after a load, however it ended, and after a save
    // that wrote every value.
    void take(const OptionsControls& controls);
    // Whether any field shows something other than at the last take(); before the first
    // take(), every field counts as changed.
    bool changedSince(const OptionsControls& controls) const;

private:
    struct Values
    {
        QString url;
        QString login;
        QString password; // characters of its own, wiped when replaced and at the end
        bool automatic = false;
        std::array<QString, 3> delays; // the fields' texts, as a save writes them
        bool watch = false;
        int watchMinutes = 0;
    };
    static bool same(const Values& taken, const OptionsControls& controls);

    Values m_taken;
    bool m_hasTaken = false;
};

} // namespace orvika::settings
