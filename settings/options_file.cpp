#include "options_file.h"

#include <secrets/secret_text.h>
#include <secrets/secret_wipe.h>
#include <settings/core/cp1251.h>
#include <settings/core/ini_text.h>
#include <settings/core/int_conversion.h>
#include <settings/core/password_protection.h>
#include <settings/core/settings_file.h>
#include <settings/core/text_trim.h>

#include <array>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

using namespace Qt::StringLiterals;

namespace orvika::settings {

using secrets::keepSecret;
using secrets::wipe;

namespace {

constexpr std::array kDelayKeys{"1", "2", "3"};

// The UTF-8 copies made on the way are wiped: the password takes this way too.
QString fromFileText(const std::string& bytes)
{
    std::string utf8 = cp1251_to_utf8(bytes);
    QString text = QString::fromStdString(utf8);
    wipe(utf8);
    return text;
}

// A field whose text the file cannot hold as it is stops the save before its first write, with
// the field's label and what is wrong, rather than being saved changed or in part. The
// message never shows the text itself, which may be the password.
[[noreturn]] void refuse(const QString& fieldName, const QString& fault)
{
    throw std::runtime_error(u"В поле «%1» %2. Ничего не записано."_s.arg(fieldName, fault).toStdString());
}

// The file holds code page 1251.
std::string toFileText(const QString& text, const QString& fieldName)
{
    std::string utf8 = text.toStdString();
    std::optional<std::string> bytes = utf8_to_cp1251(utf8);
    wipe(utf8);
    if (!bytes)
        refuse(fieldName, u"есть знаки, которых нет в кодировке файла настроек (windows-1251)"_s);
    std::string fileText = std::move(*bytes);
    wipe(*bytes); // a short text stays inside the moved-from string
    return fileText;
}

// A value is one line of the file, and a read gives it back only up to its first NUL.
void checkOneLine(std::string_view value, const QString& fieldName)
{
    if (value.find_first_of("\r\n") != std::string_view::npos)
        refuse(fieldName, u"есть перевод строки"_s);
    if (value.find('\0') != std::string_view::npos)
        refuse(fieldName, u"есть нулевой символ (NUL)"_s);
}

// A read gives back no more than the first max_ini_value_length bytes of a value.
void checkLength(std::string_view value, const QString& fieldName)
{
    if (value.size() > max_ini_value_length)
        refuse(fieldName, u"больше %1 знаков, а файл настроек хранит не больше"_s.arg(max_ini_value_length));
}

// The text as the file is to hold it: in its code page, without the blanks and control
// characters around it (a stray one pasted with a login or an address never reaches the
// site), in one line that a read gives back whole.
std::string trimmedFileText(const QString& text, const QString& fieldName)
{
    const std::string bytes{trim_control(toFileText(text, fieldName))};
    checkOneLine(bytes, fieldName);
    checkLength(bytes, fieldName);
    return bytes;
}

std::string decimal(int value)
{
    return std::to_string(value);
}

} // namespace

OptionsFile::OptionsFile(FileLocator locateFile)
    : m_locateFile(locateFile ? std::move(locateFile) : FileLocator(&settings_file_path))
{
}

OptionsFile::~OptionsFile() = default;

std::string OptionsFile::loadValue(const char* section, const char* key, const char* defaultValue) const
{
    std::string value;
    SettingsFile(m_locateFile()).load_setting(section, key, defaultValue, value);
    return value;
}

void OptionsFile::saveValue(const char* section, const std::string& value, const char* key) const
{
    SettingsFile(m_locateFile()).save_setting(section, value, key);
}

OptionsFile::Loaded OptionsFile::load(const Options& defaults) const
{
    Loaded loaded{defaults, QString()};
    try {
        read(loaded.options);
    } catch (const std::exception& error) {
        loaded.error = QString::fromUtf8(error.what());
    }
    return loaded;
}

void OptionsFile::read(Options& options) const
{
    WindowPlace& place = options.window;
    if (const std::string left = loadValue("form1", "left", " "); !left.empty())
        place.left = to_int(left);
    if (const std::string top = loadValue("form1", "top", " "); !top.empty())
        place.top = to_int(top);
    // Missing or empty, a side keeps the window's length.
    if (const std::string width = loadValue("form1", "width", " "); !width.empty())
        place.width = to_int(width);
    if (const std::string height = loadValue("form1", "height", " "); !height.empty())
        place.height = to_int(height);
    if (loadValue("form1", "maximized", "0") == "1")
        place.maximized = true;

    options.login = fromFileText(loadValue("login", "login", " "));

    std::string stored = loadValue("login", "passwd", " ");
    std::string password = unprotect(stored);
    keepSecret(options.password, fromFileText(password));
    wipe(password);
    wipe(stored);

    if (const std::string url = loadValue("url", "url", " "); !url.empty())
        options.url = fromFileText(url);

    // A file without the delays reads them as 0; an empty one keeps the default.
    for (std::size_t step = 0; step < options.delays.size(); ++step) {
        const std::string delay = loadValue("timers", kDelayKeys[step], "0");
        if (delay.empty())
            continue;
        const int milliseconds = to_int(delay);
        options.delays[step] = {QString::number(milliseconds), milliseconds};
    }

    if (loadValue("work", "auto", "0") == "1")
        options.automatic = true;

    // The notification watcher's options, section "watch", come after the sign-in options.
    if (loadValue("watch", "on", "0") == "1")
        options.watch = true;
    if (const std::string minutes = loadValue("watch", "minutes", " "); !minutes.empty())
        options.watchMinutes = to_int(minutes);

    // The program in the desktop session, section "session", last of all.
    readSession(options.session);
}

void OptionsFile::readSession(SessionOptions& session) const
{
    session.autostart = loadValue("session", "autostart", "0") == "1";
    session.startMinimized = loadValue("session", "minimized", "0") == "1";
    session.closeToTray = loadValue("session", "close_to_tray", "0") == "1";
}

void OptionsFile::saveSession(const SessionOptions& session) const
{
    saveValue("session", session.autostart ? "1" : "0", "autostart");
    saveValue("session", session.startMinimized ? "1" : "0", "minimized");
    saveValue("session", session.closeToTray ? "1" : "0", "close_to_tray");
}

Options OptionsFile::save(const Options& options, const WrittenObserver& written) const
{
    const WindowPlace& place = options.window;
    const std::string url = trimmedFileText(options.url, u"url"_s);
    const std::string login = trimmedFileText(options.login, u"логин"_s);
    // The delays are stored as typed, as their fields show them; the fields themselves let
    // through no line break and nothing outside the code page, and the checks hold them to it.
    const std::array delayLabels{u"Вход"_s, u"Логин шаг 1"_s, u"Логин шаг 2"_s};
    std::array<std::string, 3> delays;
    for (std::size_t step = 0; step < delays.size(); ++step) {
        delays[step] = toFileText(options.delays[step].text, delayLabels[step]);
        checkOneLine(delays[step], delayLabels[step]);
        checkLength(delays[step], delayLabels[step]);
    }
    std::string typedPassword = toFileText(options.password, u"пароль"_s);
    std::string password{trim_control(typedPassword)};
    wipe(typedPassword);

    Options stored = options;
    const auto tell = [&written, &stored](Written value) {
        if (written)
            written(value, stored);
    };
    try {
        // A line break or NUL inside the password could be stored protected, but no page's
        // field takes it as typed, so it is refused like the other fields' ones.
        checkOneLine(password, u"пароль"_s);
        // Protected before the first write, so that a password too long for the file is
        // refused with nothing written, like text the file's code page cannot hold.
        const std::optional<std::string> storedPassword = protect_for_settings_file(password);
        if (!storedPassword)
            throw std::runtime_error(u"Пароль слишком длинный для файла настроек. Ничего не записано."_s.toStdString());
        stored.url = fromFileText(url);
        stored.login = fromFileText(login);
        keepSecret(stored.password, fromFileText(password));
        wipe(password);

        if (place.top)
            saveValue("form1", decimal(*place.top), "top");
        if (place.left)
            saveValue("form1", decimal(*place.left), "left");
        if (place.width)
            saveValue("form1", decimal(*place.width), "width");
        if (place.height)
            saveValue("form1", decimal(*place.height), "height");
        // The state goes with the size: the window gives both, or neither.
        if (place.width || place.height)
            saveValue("form1", place.maximized ? "1" : "0", "maximized");
        saveValue("url", url, "url");
        saveValue("login", login, "login");
        tell(Written::Login);
        saveValue("login", *storedPassword, "passwd");
        tell(Written::Password);
    } catch (...) {
        wipe(password);
        throw;
    }
    saveValue("work", options.automatic ? "1" : "0", "auto");

    constexpr std::array delayWritten{Written::FirstDelay, Written::SecondDelay, Written::ThirdDelay};
    for (std::size_t step = 0; step < delays.size(); ++step) {
        saveValue("timers", delays[step], kDelayKeys[step]);
        tell(delayWritten[step]);
    }
    saveValue("watch", options.watch ? "1" : "0", "on");
    saveValue("watch", decimal(options.watchMinutes), "minutes");
    saveSession(options.session);
    return stored;
}

} // namespace orvika::settings
