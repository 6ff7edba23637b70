#include "settings_loader.h"

#include <settings/core/cp1251.h>
#include <settings/core/int_conversion.h>
#include <settings/core/password_protection.h>
#include <secrets/secret_text.h>
#include <secrets/secret_wipe.h>
#include <settings/core/settings_file.h>
#include <settings/core/text_trim.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include <optional>
#include <stdexcept>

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

// The file holds code page 1251; a field whose text it cannot hold is refused before the
// first write, rather than saved changed.
std::string toFileText(const QString& text, const QString& fieldName)
{
    std::string utf8 = text.toStdString();
    std::optional<std::string> bytes = utf8_to_cp1251(utf8);
    wipe(utf8);
    if (!bytes) {
        throw std::runtime_error(
            u"Поле «%1» содержит знаки, которых нет в кодировке файла настроек (windows-1251). Ничего не записано"_s
                .arg(fieldName)
                .toStdString());
    }
    std::string fileText = std::move(*bytes);
    wipe(*bytes); // a short text stays inside the moved-from string
    return fileText;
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

void SettingsLoader::load()
{
    QWidget& window = *m_controls.window;
    if (const std::string left = loadValue("form1", "left", " "); !left.empty())
        window.move(to_int(left), window.y());
    if (const std::string top = loadValue("form1", "top", " "); !top.empty())
        window.move(window.x(), to_int(top));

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
    const std::string url = toFileText(m_controls.url->text(), u"url"_s);
    const std::string login{trim_control(toFileText(m_controls.login->text(), u"логин"_s))};
    std::string typedPassword = toFileText(m_controls.password->text(), u"пароль"_s);
    std::string password{trim_control(typedPassword)};
    wipe(typedPassword);

    const QWidget& window = *m_controls.window;
    try {
        // Protected before the first write, so that a password too long for the file is
        // refused with nothing written, like text the file's code page cannot hold.
        const std::optional<std::string> storedPassword = protect_for_settings_file(password);
        if (!storedPassword)
            throw std::runtime_error(u"Пароль слишком длинный для файла настроек. Ничего не записано."_s.toStdString());
        saveValue("form1", decimal(window.y()), "top");
        saveValue("form1", decimal(window.x()), "left");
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

    static constexpr std::array delayKeys{"1", "2", "3"};
    for (int step = 0; step < 3; ++step) {
        const QSpinBox& field = *m_controls.delayFields[step];
        saveValue("timers", field.text().toStdString(), delayKeys[step]);
        m_controls.setStepDelay(step, field.value());
    }
    saveWatch();
    m_controls.siteAddressChanged(m_controls.url->text());
    if (m_controls.saved)
        m_controls.saved();
    m_controls.confirmSaved();
}

} // namespace orvika::settings
