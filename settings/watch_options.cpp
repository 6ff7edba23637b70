// The notification watcher's options, section "watch": kept after the sign-in options, in
// a file of their own so that the two sets grow apart without getting in each other's way.

#include "settings_loader.h"

#include <settings/core/int_conversion.h>

#include <QAbstractButton>
#include <QSpinBox>

#include <string>

namespace orvika::settings {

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

} // namespace orvika::settings
