#include "options_file.h"

#include <secrets/secret_text.h>
#include <secrets/secret_wipe.h>
#include <settings/core/cp1251.h>
#include <settings/core/ini_file.h>
#include <settings/core/ini_text.h>
#include <settings/core/int_conversion.h>
#include <settings/core/password_protection.h>
#include <settings/core/settings_file.h>
#include <settings/core/text_trim.h>

#include <QUrl>

#include <array>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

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

// Quiet hours' times are kept as "HH:mm".
QTime timeFromFile(const std::string& text)
{
    const QTime time = QTime::fromString(QString::fromLatin1(text), u"HH:mm"_s);
    if (!time.isValid())
        throw std::runtime_error(u"«%1» не является временем ЧЧ:ММ"_s.arg(fromFileText(text)).toStdString());
    return time;
}

std::string timeForFile(const QTime& time)
{
    return time.toString(u"HH:mm"_s).toStdString();
}

constexpr std::array<std::pair<SoundOptions::Kind, const char*>, 3> kSoundKinds{{
    {SoundOptions::Kind::Off, "off"},
    {SoundOptions::Kind::Desktop, "desktop"},
    {SoundOptions::Kind::File, "file"},
}};

SoundOptions::Kind soundKindFromFile(const std::string& text)
{
    for (const auto& [kind, name] : kSoundKinds) {
        if (text == name)
            return kind;
    }
    throw std::runtime_error(
        u"«%1» не является видом звука (off, desktop или file)"_s.arg(fromFileText(text)).toStdString());
}

const char* soundKindForFile(SoundOptions::Kind kind)
{
    for (const auto& [known, name] : kSoundKinds) {
        if (known == kind)
            return name;
    }
    return "off";
}

// A value kept in the protected form, opened and wiped from `stored`. One that does not open
// now is no value: `whenUnread` runs, and `unreadText` is thrown, with the key store's own
// words on which key could not be had, when it gave some.
std::string openStored(std::string& stored, const QString& unreadText, const std::function<void()>& whenUnread)
{
    std::optional<std::string> opened;
    QString cause;
    try {
        opened = unprotect(stored);
    } catch (const std::exception& error) {
        cause = QString::fromUtf8(error.what());
    }
    wipe(stored);
    if (!opened) {
        whenUnread();
        throw std::runtime_error((cause.isEmpty() ? unreadText : u"%1 (%2)"_s.arg(unreadText, cause)).toStdString());
    }
    std::string text = std::move(*opened);
    wipe(*opened); // a short text stays inside the moved-from string
    return text;
}

// The stored password, read and opened: empty for an empty value, the text itself for one not
// in the protected form. One in the protected form that does not open now is no password: it
// sets storedPasswordUnread, leaves the password empty, and is thrown as the error to show.
void readPassword(const SettingsFile& file, Options& options)
{
    std::string stored;
    file.load_setting("login", "passwd", " ", stored);
    std::string password = openStored(stored, OptionsFile::kPasswordUnreadText.toString(), [&options] {
        wipe(options.password);
        options.storedPasswordUnread = true;
    });
    keepSecret(options.password, fromFileText(password));
    wipe(password);
    options.storedPasswordUnread = false;
}

// The phone's address: protected as the password is when it carries a user name and token,
// which stand for the user at that server; as written otherwise.
void readPhone(const SettingsFile& file, AlertOptions& alerts)
{
    std::string stored;
    file.load_setting("phone", "address", " ", stored);
    const std::string address = openStored(
        stored,
        u"Адрес для телефона не расшифрован: связка ключей заблокирована или недоступна. На телефон "
        "ничего не отправляется, пока связка не открыта или адрес не введён заново."_s,
        [&alerts] {
            alerts.phone.clear();
            alerts.storedPhoneUnread = true;
        });
    alerts.phone = fromFileText(address);
    alerts.storedPhoneUnread = false;
}

// Whether the address names a user at its server (https://user:token@host/topic).
bool carriesCredentials(const std::string& address)
{
    return !QUrl(QString::fromStdString(address)).userInfo().isEmpty();
}

} // namespace

OptionsFile::OptionsFile(FileLocator locateFile)
    : m_locateFile(locateFile ? std::move(locateFile) : FileLocator(&settings_file_path))
{
}

OptionsFile::~OptionsFile() = default;

OptionsFile::Loaded OptionsFile::load(const Options& defaults) const
{
    Loaded loaded{defaults, QString()};
    QStringList errors;
    try {
        read(loaded.options, errors);
    } catch (const std::exception& error) {
        // The settings file cannot be located (no home folder).
        errors << QString::fromUtf8(error.what());
    }
    loaded.error = errors.join(u'\n');
    return loaded;
}

namespace {

// One stored value read again on its own, into a holder of its own: nullopt while it does
// not open or the file cannot be read.
template <typename Holder>
std::optional<QString> readAgain(const OptionsFile::FileLocator& locateFile, void (*read)(const SettingsFile&, Holder&),
                                 QString Holder::*value)
{
    Holder holder;
    try {
        read(SettingsFile(locateFile()), holder);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return holder.*value;
}

} // namespace

std::optional<QString> OptionsFile::loadPassword() const
{
    return readAgain(m_locateFile, &readPassword, &Options::password);
}

std::optional<QString> OptionsFile::loadPhone() const
{
    return readAgain(m_locateFile, &readPhone, &AlertOptions::phone);
}

void OptionsFile::read(Options& options, QStringList& errors) const
{
    const SettingsFile file(m_locateFile());
    // Each value on its own: one in error keeps its default, and the others are read all the
    // same. A file that cannot be read fails every value with the same message, told once.
    const auto attempt = [&errors](const auto& readValue) {
        try {
            readValue();
        } catch (const std::exception& error) {
            const QString message = QString::fromUtf8(error.what());
            if (!errors.contains(message))
                errors << message;
        }
    };
    const auto value = [&file](const char* section, const char* key, const char* defaultValue) {
        std::string read;
        file.load_setting(section, key, defaultValue, read);
        return read;
    };
    const auto number = [&](const char* section, const char* key, std::optional<int>& into) {
        attempt([&] {
            // Missing or empty, a coordinate or a side keeps the window's.
            if (const std::string text = value(section, key, " "); !text.empty())
                into = to_int(text);
        });
    };

    WindowPlace& place = options.window;
    number("form1", "left", place.left);
    number("form1", "top", place.top);
    number("form1", "width", place.width);
    number("form1", "height", place.height);
    attempt([&] {
        if (value("form1", "maximized", "0") == "1")
            place.maximized = true;
    });

    attempt([&] { options.login = fromFileText(value("login", "login", " ")); });
    attempt([&] { readPassword(file, options); });
    attempt([&] {
        if (const std::string url = value("url", "url", " "); !url.empty())
            options.url = fromFileText(url);
    });

    // A file without the delays reads them as 0; an empty one keeps the default.
    for (std::size_t step = 0; step < options.delays.size(); ++step) {
        attempt([&] {
            const std::string delay = value("timers", kDelayKeys[step], "0");
            if (delay.empty())
                return;
            const int milliseconds = to_int(delay);
            options.delays[step] = {QString::number(milliseconds), milliseconds};
        });
    }

    attempt([&] {
        if (value("work", "auto", "0") == "1")
            options.automatic = true;
    });

    // The notification watcher's options, section "watch".
    attempt([&] {
        if (value("watch", "on", "0") == "1")
            options.watch = true;
    });
    attempt([&] {
        if (const std::string minutes = value("watch", "minutes", " "); !minutes.empty())
            options.watchMinutes = to_int(minutes);
    });

    // The program in the desktop session, section "session", last of all.
    attempt([&] { options.session.autostart = value("session", "autostart", "0") == "1"; });
    attempt([&] { options.session.startMinimized = value("session", "minimized", "0") == "1"; });
    attempt([&] { options.session.closeToTray = value("session", "close_to_tray", "0") == "1"; });
    // Added later: a file without it keeps other sites out of the program.
    attempt([&] { options.foreignSitesInProgram = value("browser", "foreign_sites_in_program", "0") == "1"; });

    // How the user is told of what came in, added later still: a file without them tells by
    // desktop notices alone, at any hour.
    AlertOptions& alerts = options.alerts;
    attempt([&] { alerts.lookFor = fromFileText(value("words", "look_for", " ")); });
    attempt([&] { alerts.skip = fromFileText(value("words", "skip", " ")); });
    attempt([&] {
        if (const std::string kind = value("sound", "kind", " "); !kind.empty())
            alerts.sound.kind = soundKindFromFile(kind);
    });
    attempt([&] { alerts.sound.file = fromFileText(value("sound", "file", " ")); });
    attempt([&] { alerts.quiet.on = value("quiet", "on", "0") == "1"; });
    attempt([&] {
        if (const std::string from = value("quiet", "from", " "); !from.empty())
            alerts.quiet.from = timeFromFile(from);
    });
    attempt([&] {
        if (const std::string to = value("quiet", "to", " "); !to.empty())
            alerts.quiet.to = timeFromFile(to);
    });
    attempt([&] { readPhone(file, alerts); });
}

Options OptionsFile::save(const Options& options) const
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
    const AlertOptions& alerts = options.alerts;
    const std::string lookFor = trimmedFileText(alerts.lookFor, u"искать слова"_s);
    const std::string skip = trimmedFileText(alerts.skip, u"пропускать слова"_s);
    const std::string soundFile = trimmedFileText(alerts.sound.file, u"звуковой файл"_s);
    const std::string phone = trimmedFileText(alerts.phone, u"адрес для телефона"_s);
    // An address that could not be read is empty in the field: unless the user typed a new
    // one, the file keeps the stored value as it is.
    const bool keepStoredPhone = alerts.storedPhoneUnread && phone.empty();
    std::optional<std::string> storedPhone;
    if (!keepStoredPhone) {
        storedPhone = carriesCredentials(phone) ? protect_for_settings_file(phone) : std::optional(phone);
        if (!storedPhone)
            throw std::runtime_error(
                u"Адрес для телефона слишком длинный для файла настроек. Ничего не записано."_s.toStdString());
    }
    const std::string quietFrom = timeForFile(alerts.quiet.from);
    const std::string quietTo = timeForFile(alerts.quiet.to);
    std::string typedPassword = toFileText(options.password, u"пароль"_s);
    std::string password{trim_control(typedPassword)};
    wipe(typedPassword);
    // A password that could not be read is empty in the field: unless the user typed a new
    // one, the file keeps the stored value byte for byte, never a protected empty text.
    const bool keepStoredPassword = options.storedPasswordUnread && password.empty();

    Options stored = options;
    std::optional<std::string> storedPassword;
    try {
        // A line break or NUL inside the password could be stored protected, but no page's
        // field takes it as typed, so it is refused like the other fields' ones.
        checkOneLine(password, u"пароль"_s);
        // Protected before the write, so that a password too long for the file is refused with
        // nothing written, like text the file's code page cannot hold.
        if (!keepStoredPassword) {
            storedPassword = protect_for_settings_file(password);
            if (!storedPassword)
                throw std::runtime_error(
                    u"Пароль слишком длинный для файла настроек. Ничего не записано."_s.toStdString());
        }
        stored.url = fromFileText(url);
        stored.login = fromFileText(login);
        stored.alerts.lookFor = fromFileText(lookFor);
        stored.alerts.skip = fromFileText(skip);
        stored.alerts.sound.file = fromFileText(soundFile);
        stored.alerts.phone = fromFileText(phone);
        stored.alerts.storedPhoneUnread = keepStoredPhone;
        keepSecret(stored.password, fromFileText(password));
        stored.storedPasswordUnread = keepStoredPassword;
        wipe(password);
    } catch (...) {
        wipe(password);
        throw;
    }

    // In the order the values have always been written, so that a new file's lines come in
    // the same order as before. The numbers' texts live in `numbers`, which the list points into.
    std::deque<std::string> numbers;
    std::vector<IniValue> all;
    const auto add = [&all](const char* section, const char* key, std::string_view text) {
        all.push_back({section, key, text});
    };
    const auto addNumber = [&](const char* section, const char* key, int number) {
        add(section, key, numbers.emplace_back(decimal(number)));
    };
    if (place.top)
        addNumber("form1", "top", *place.top);
    if (place.left)
        addNumber("form1", "left", *place.left);
    if (place.width)
        addNumber("form1", "width", *place.width);
    if (place.height)
        addNumber("form1", "height", *place.height);
    // The state goes with the size: the window gives both, or neither.
    if (place.width || place.height)
        add("form1", "maximized", place.maximized ? "1" : "0");
    add("url", "url", url);
    add("login", "login", login);
    if (storedPassword)
        add("login", "passwd", *storedPassword);
    add("work", "auto", options.automatic ? "1" : "0");
    for (std::size_t step = 0; step < delays.size(); ++step)
        add("timers", kDelayKeys[step], delays[step]);
    add("watch", "on", options.watch ? "1" : "0");
    addNumber("watch", "minutes", options.watchMinutes);
    add("session", "autostart", options.session.autostart ? "1" : "0");
    add("session", "minimized", options.session.startMinimized ? "1" : "0");
    add("session", "close_to_tray", options.session.closeToTray ? "1" : "0");
    add("browser", "foreign_sites_in_program", options.foreignSitesInProgram ? "1" : "0");
    add("words", "look_for", lookFor);
    add("words", "skip", skip);
    add("sound", "kind", soundKindForFile(alerts.sound.kind));
    add("sound", "file", soundFile);
    add("quiet", "on", alerts.quiet.on ? "1" : "0");
    add("quiet", "from", quietFrom);
    add("quiet", "to", quietTo);
    if (storedPhone)
        add("phone", "address", *storedPhone);
    IniFile(m_locateFile()).write_all(all);
    return stored;
}

} // namespace orvika::settings
