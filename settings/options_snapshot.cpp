/*
 * Holds a copy of the option fields' values and compares it with the fields on request. take()
 * overwrites the copy, and changedSince() only reads it, so asking leaves the answer as it was.
 */
#include "options_snapshot.h"

#include <secrets/secret_text.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>

namespace orvika::settings {

OptionsSnapshot::~OptionsSnapshot()
{
    secrets::wipe(m_taken.password);
}

void OptionsSnapshot::take(const OptionsControls& controls)
{
    m_taken.url = controls.url->text();
    m_taken.login = controls.login->text();
    // A plain QString assignment would share its characters with other copies, and wiping would
    // then not reach this one's alone.
    secrets::keepSecret(m_taken.password, controls.password->text());
    m_taken.automatic = controls.automatic->isChecked();
    for (std::size_t step = 0; step < m_taken.delays.size(); ++step)
        m_taken.delays[step] = controls.delayFields[step]->text();
    // A window without the watcher's controls has nothing there to change.
    m_taken.watch = controls.watch && controls.watch->isChecked();
    // An absent field gives 0 here and in same(), so it never counts as a change.
    m_taken.watchMinutes = controls.watchMinutes ? controls.watchMinutes->value() : 0;
    m_hasTaken = true;
}

bool OptionsSnapshot::changedSince(const OptionsControls& controls) const
{
    return !m_hasTaken || !same(m_taken, controls);
}

bool OptionsSnapshot::same(const Values& taken, const OptionsControls& controls)
{
    // Texts are compared, not numbers: "05" shown where "5" was taken is a change.
    for (std::size_t step = 0; step < taken.delays.size(); ++step) {
        if (controls.delayFields[step]->text() != taken.delays[step])
            return false;
    }
    return controls.url->text() == taken.url && controls.login->text() == taken.login
        && controls.password->text() == taken.password && controls.automatic->isChecked() == taken.automatic
        && (controls.watch && controls.watch->isChecked()) == taken.watch
        && (controls.watchMinutes ? controls.watchMinutes->value() : 0) == taken.watchMinutes;
}

} // namespace orvika::settings
