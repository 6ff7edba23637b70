#include "settings_loader.h"

#include <secrets/secret_text.h>
#include <secrets/secret_wipe.h>
#include <settings/core/cp1251.h>
#include <settings/core/ini_text.h>
#include <settings/core/int_conversion.h>
#include <settings/core/password_protection.h>
#include <settings/core/settings_file.h>
#include <settings/core/text_trim.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include <optional>
#include <stdexcept>
#include <string_view>

using namespace Qt::StringLiterals;

namespace orvika::settings {

using secrets::keepSecret;
using secrets::wipe;

namespace {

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

SettingsLoader::SettingsLoader(OptionsControls controls, FileLocator locateFile)
    : m_controls(std::move(controls))
    , m_locateFile(locateFile ? std::move(locateFile) : FileLocator(&settings_file_path))
{
}

std::string SettingsLoader::loadValue(const char* section, const char* key, const char* defaultValue) const
{
    std::string value;
    SettingsFile(m_locateFile()).load_setting(section, key, defaultValue, value);
    return value;
}

void SettingsLoader::saveValue(const char* section, const std::string& value, const char* key) const
{
    SettingsFile(m_locateFile()).save_setting(section, value, key);
}

// The notification watcher's options, section "watch", come after the sign-in options.
void SettingsLoader::loadWatch()
{
    if (!m_controls.watch || !m_controls.watchMinutes)
        return;
    if (loadValue("watch", "on", "0") == "1")
        m_controls.watch->setChecked(true);
    // The field brings a number outside its range to the nearer bound.
    if (const std::string minutes = loadValue("watch", "minutes", " "); !minutes.empty())
        m_controls.watchMinutes->setValue(to_int(minutes));
}

void SettingsLoader::saveWatch()
{
    if (!m_controls.watch || !m_controls.watchMinutes)
        return;
    saveValue("watch", m_controls.watch->isChecked() ? "1" : "0", "on");
    saveValue("watch", std::to_string(m_controls.watchMinutes->value()), "minutes");
}

void SettingsLoader::load()
{
    QWidget& window = *m_controls.window;
    if (const std::string left = loadValue("form1", "left", " "); !left.empty())
        window.move(to_int(left), window.y());
    if (const std::string top = loadValue("form1", "top", " "); !top.empty())
        window.move(window.x(), to_int(top));
    if (WindowFrame* frame = m_controls.frame) {
        // Missing or empty, a side keeps its laid-out length.
        if (const std::string width = loadValue("form1", "width", " "); !width.empty())
            frame->setOuterWidth(to_int(width));
        if (const std::string height = loadValue("form1", "height", " "); !height.empty())
            frame->setOuterHeight(to_int(height));
        if (loadValue("form1", "maximized", "0") == "1")
            frame->openMaximized();
    }

    m_controls.login->setText(fromFileText(loadValue("login", "login", " ")));
    *m_controls.currentLogin = m_controls.login->text();

    std::string stored = loadValue("login", "passwd", " ");
    std::string password = unprotect(stored);
    m_controls.password->setText(fromFileText(password));
    wipe(password);
    wipe(stored);
    keepSecret(*m_controls.currentPassword, m_controls.password->text());

    if (const std::string url = loadValue("url", "url", " "); !url.empty())
        m_controls.url->setText(fromFileText(url));
    m_controls.siteAddressChanged(m_controls.url->text());

    static constexpr std::array delayKeys{"1", "2", "3"};
    for (int step = 0; step < 3; ++step) {
        const std::string delay = loadValue("timers", delayKeys[step], "0");
        if (delay.empty())
            continue;
        QSpinBox& field = *m_controls.delayFields[step];
        field.setValue(to_int(delay));
        m_controls.setStepDelay(step, field.value());
    }

    if (loadValue("work", "auto", "0") == "1") {
        m_controls.automatic->setChecked(true);
        m_controls.pressOpenSite();
    }
    loadWatch();
}

void SettingsLoader::save()
{
    // A maximized window keeps the place it goes back to, as the system keeps it.
    const QRect frame = m_controls.frame ? m_controls.frame->normalFrame() : m_controls.window->frameGeometry();
    const bool maximized = m_controls.frame && m_controls.frame->isMaximized();
    const std::string url = trimmedFileText(m_controls.url->text(), u"url"_s);
    const std::string login = trimmedFileText(m_controls.login->text(), u"логин"_s);
    // The delays are stored as typed, as their fields show them; the fields themselves let
    // through no line break and nothing outside the code page, and the checks hold them to it.
    static constexpr std::array delayKeys{"1", "2", "3"};
    const std::array delayLabels{u"Вход"_s, u"Логин шаг 1"_s, u"Логин шаг 2"_s};
    std::array<std::string, 3> delays;
    for (std::size_t step = 0; step < delays.size(); ++step) {
        delays[step] = toFileText(m_controls.delayFields[step]->text(), delayLabels[step]);
        checkOneLine(delays[step], delayLabels[step]);
        checkLength(delays[step], delayLabels[step]);
    }
    std::string typedPassword = toFileText(m_controls.password->text(), u"пароль"_s);
    std::string password{trim_control(typedPassword)};
    wipe(typedPassword);

    try {
        // A line break or NUL inside the password could be stored protected, but no page's
        // field takes it as typed, so it is refused like the other fields' ones.
        checkOneLine(password, u"пароль"_s);
        // Protected before the first write, so that a password too long for the file is
        // refused with nothing written, like text the file's code page cannot hold.
        const std::optional<std::string> storedPassword = protect_for_settings_file(password);
        if (!storedPassword)
            throw std::runtime_error(u"Пароль слишком длинный для файла настроек. Ничего не записано."_s.toStdString());
        saveValue("form1", decimal(frame.y()), "top");
        saveValue("form1", decimal(frame.x()), "left");
        if (m_controls.frame) {
            saveValue("form1", decimal(frame.width()), "width");
            saveValue("form1", decimal(frame.height()), "height");
            saveValue("form1", maximized ? "1" : "0", "maximized");
        }
        saveValue("url", url, "url");
        saveValue("login", login, "login");
        *m_controls.currentLogin = fromFileText(login);
        saveValue("login", *storedPassword, "passwd");
        keepSecret(*m_controls.currentPassword, fromFileText(password));
        wipe(password);
    } catch (...) {
        wipe(password);
        throw;
    }
    saveValue("work", m_controls.automatic->isChecked() ? "1" : "0", "auto");

    for (std::size_t step = 0; step < delays.size(); ++step) {
        saveValue("timers", delays[step], delayKeys[step]);
        m_controls.setStepDelay(int(step), m_controls.delayFields[step]->value());
    }
    saveWatch();
    // The address as stored, as the next start reads it.
    m_controls.siteAddressChanged(fromFileText(url));
    if (m_controls.saved)
        m_controls.saved();
    m_controls.confirmSaved();
}

} // namespace orvika::settings
