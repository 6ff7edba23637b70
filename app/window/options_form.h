#pragma once

#include <settings/options.h>

#include <QString>

#include <array>

class QAbstractButton;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace orvika::app {

class QuietScheduleField;
class SoundChoiceField;
class WindowFrame;

// The window's controls that show the options, and the window whose place they keep.
struct OptionsFields
{
    QWidget* window = nullptr;    // its position
    WindowFrame* frame = nullptr; // its outer size and state
    QLineEdit* url = nullptr;
    QLineEdit* login = nullptr;
    QLineEdit* password = nullptr;
    QAbstractButton* automatic = nullptr;
    std::array<QSpinBox*, 3> delays{};
    QAbstractButton* watch = nullptr; // the notification watcher's switch and interval
    QSpinBox* watchMinutes = nullptr;
    // The program in the desktop session.
    QAbstractButton* autostart = nullptr;
    QAbstractButton* startMinimized = nullptr;
    QAbstractButton* closeToTray = nullptr;
    QAbstractButton* foreignSitesInProgram = nullptr;
    // How the user is told of what came in.
    QLineEdit* lookFor = nullptr;
    QLineEdit* skip = nullptr;
    SoundChoiceField* sound = nullptr;
    QuietScheduleField* quiet = nullptr;
    QLineEdit* phone = nullptr;
};

// Moves the options between their value and the window's controls, and nothing more: what
// the values do in the program is the composition owner's.
class OptionsForm final
{
    Q_DISABLE_COPY_MOVE(OptionsForm)

public:
    explicit OptionsForm(OptionsFields fields);
    ~OptionsForm();

    // Shows the options and places the window as the value says. A window place the value
    // does not hold keeps the window's, and the window is maximized only when it says so.
    // The fields bring a number outside their range to the nearer bound.
    void show(const settings::Options& options);
    // The password alone, as read once it could be.
    void showPassword(const QString& password);
    // The stored password could not be read: the empty field says that a save keeps it.
    void showStoredPasswordUnread(bool unread);
    // The same for the phone's address, and the address once read.
    void showStoredPhoneUnread(bool unread);
    void showPhone(const QString& address);
    // The watcher's switch and minutes alone.
    void showWatcher(const settings::Options& options);
    // The desktop session's three switches alone.
    void showSession(const settings::SessionOptions& session);
    // What the controls show now, the window's whole place included, as a save writes it.
    settings::Options read() const;

    // What the sign-in steps and the watcher ask at the moment they act, not as last saved.
    QString siteAddressText() const;
    bool automaticSignIn() const;
    bool watchOn() const;
    int watchMinutes() const;
    settings::AlertOptions alerts() const;

private:
    OptionsFields m_fields;
};

} // namespace orvika::app
