#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <filesystem>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace orvika::settings {

// The window's place beyond its position, as the options file keeps it: its outer size (frame
// included) and whether it is maximized. The window implements it, so that loading and saving
// know nothing of screens and frames.
class WindowFrame
{
public:
    // The position and outer size of the normal state, which a maximized window goes back to.
    virtual QRect normalFrame() const = 0;
    virtual bool isMaximized() const = 0;
    // The outer size the window is to open with, one side at a time, as the file gives them.
    virtual void setOuterWidth(int width) = 0;
    virtual void setOuterHeight(int height) = 0;
    virtual void openMaximized() = 0;

protected:
    ~WindowFrame() = default;
};

// The parts of the window whose state the options file keeps.
struct OptionsControls
{
    QWidget* window = nullptr;    // its position
    WindowFrame* frame = nullptr; // its size and state; without it only the position is kept
    QLineEdit* url = nullptr;
    QLineEdit* login = nullptr;
    QLineEdit* password = nullptr;
    QAbstractButton* automatic = nullptr;
    std::array<QSpinBox*, 3> delayFields{};
    QString* currentLogin = nullptr; // the credentials the fill step types
    QString* currentPassword = nullptr;
    std::function<void(int step, int delay)> setStepDelay; // step 0, 1, 2
    std::function<void()> pressOpenSite;
    std::function<void(const QString&)> siteAddressChanged;
    std::function<void()> confirmSaved;
    QAbstractButton* watch = nullptr; // the notification watcher's switch and interval
    QSpinBox* watchMinutes = nullptr;
    std::function<void()> saved; // every value is written, before the confirmation
};

// Moves the options between the settings file and the window: all of them once at
// start-up, and all of them on every save. Every value is read or written on its own, the
// file located afresh each time. Errors (a stored number that is no number, a write that
// fails) are thrown and end the load or save at that value. A save makes and checks every
// value before its first write, so that a value the file cannot hold leaves the file as it was.
class SettingsLoader final
{
public:
    using FileLocator = std::function<std::filesystem::path()>;

    // The locator defaults to settings_file_path(): beside the executable, or in the user's
    // config folder for an installed copy.
    explicit SettingsLoader(OptionsControls controls, FileLocator locateFile = {});

    void load();
    void save();

private:
    void saveValue(const char* section, const std::string& value, const char* key) const;
    std::string loadValue(const char* section, const char* key, const char* defaultValue) const;
    void loadWatch();
    void saveWatch();

    OptionsControls m_controls;
    FileLocator m_locateFile;
};

} // namespace orvika::settings
