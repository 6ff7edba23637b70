#pragma once

#include <secrets/secret_fingerprint.h>

#include <QString>
#include <QTime>

#include <array>
#include <optional>

namespace orvika::settings {

// The window's place as the options file keeps it. A coordinate or side the file does not
// give (missing or empty) keeps what the window has.
struct WindowPlace
{
    std::optional<int> left;
    std::optional<int> top;
    std::optional<int> width; // the outer size, frame included
    std::optional<int> height;
    bool maximized = false;
};

// One sign-in step's delay: the text its field shows, which is what a save writes and what
// tells whether the user changed it, and the milliseconds its timer waits.
struct StepDelay
{
    QString text;
    int milliseconds = 0;
};

// How the program lives in the desktop session: whether it starts with it, starts in the
// tray (or minimized where there is none), and goes to the tray when its window is closed.
struct SessionOptions
{
    bool autostart = false;
    bool startMinimized = false;
    bool closeToTray = false;

    bool operator==(const SessionOptions&) const = default;
};

// What plays when a check brings something new that the user is told of.
struct SoundOptions
{
    enum class Kind { Off, Desktop, File };
    Kind kind = Kind::Off; // Desktop: the desktop sound theme's "new message" sound
    QString file;          // the sound file the user picked, for Kind::File

    bool operator==(const SoundOptions&) const = default;
};

// A daily time without notices and sounds, from `from` to `to`; across midnight when `to`
// comes first.
struct QuietSchedule
{
    bool on = false;
    QTime from{22, 0};
    QTime to{8, 0};

    bool operator==(const QuietSchedule&) const = default;
};

// How the program tells the user of what came in, beyond the desktop notice: the words that
// pick out the items worth it (for every watched list), a sound, quiet hours, and the phone.
struct AlertOptions
{
    QString lookFor; // words as typed, separated by commas
    QString skip;
    SoundOptions sound;
    QuietSchedule quiet;
    QString phone; // the address each announced item is also sent to; empty: none
    // The file holds an address with a user name and token, protected as the password is, that
    // could not be opened when it was read: `phone` is empty and stands for "unchanged".
    bool storedPhoneUnread = false;
};

// The options the settings file keeps, as one value: what the user sets on the options tab
// and the window's place. The password is kept in characters of its own in every copy, so
// that wiping reaches them, and it is wiped when the value goes.
class Options final
{
public:
    Options() = default;
    Options(const Options& other);
    Options(Options&& other) noexcept;
    Options& operator=(const Options& other);
    Options& operator=(Options&& other) noexcept;
    ~Options();

    // Whether the user's options are the same, compared as a save would write them from the
    // fields (the texts untrimmed, the delays as their fields' texts), so that typing a value
    // and typing the old one back is no change. The window's place never counts.
    bool sameOptionsAs(const Options& other) const;
    // The same besides the two secrets, the password and the phone's address. Whether a stored
    // secret could be read is the file's state, not an option.
    bool sameOptionsBesidesSecrets(const Options& other) const;

    WindowPlace window;
    QString url;
    QString login;
    QString password;
    // The file holds a password in the program's protected form that could not be opened when
    // it was read (the key's keyring locked or away): `password` is then empty and stands for
    // "unchanged", so that a save that gets no new password keeps the stored value as it is.
    bool storedPasswordUnread = false;
    bool automatic = false;
    std::array<StepDelay, 3> delays;
    bool watch = false;
    int watchMinutes = 0;
    SessionOptions session;
    // Links and new windows that lead to other sites open in the program, as they once did,
    // instead of in the desktop's browser.
    bool foreignSitesInProgram = false;
    AlertOptions alerts;
};

// The options as last loaded or saved, which closing the window compares with. It lasts the
// whole run, so it keeps no copy of the password or of the phone's address (which may hold a
// token): only their fingerprints.
class OptionsSnapshot final
{
public:
    // Not explicit: the options the fields show are remembered as they are.
    OptionsSnapshot(const Options& options);

    // The stored password read later (the keyring opened), which the fields now show.
    void setPassword(QStringView password);
    // The same for the phone's address.
    void setPhone(const QString& address);

    bool sameOptionsAs(const Options& now) const;

private:
    Options m_options; // its password and phone address empty
    secrets::SecretFingerprint m_password;
    secrets::SecretFingerprint m_phone;
};

// Whether the options shown now differ from those last loaded or saved; with none loaded or
// saved yet, every option counts as changed.
bool optionsChangedSince(const std::optional<OptionsSnapshot>& loadedOrSaved, const Options& now);

} // namespace orvika::settings
