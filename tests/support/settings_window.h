#pragma once

#include "settings_folder.h"
#include <app/ta_form1.h>

#include <QUrl>

#include <memory>

class QWebEngineProfile;

namespace orvika::testing {

// Opens a main window for `home` on `profile` with its settings file in `settings`, closing the
// window `form` held first, so that two windows never share the file.
inline TaForm1* reopenWindow(std::unique_ptr<TaForm1>& form, const QUrl& home, QWebEngineProfile& profile,
                             const SettingsFolder& settings)
{
    form.reset();
    form = std::make_unique<TaForm1>(home, &profile, settings.locator());
    return form.get();
}

} // namespace orvika::testing
