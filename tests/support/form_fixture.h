#pragma once

#include "local_test_site.h"
#include "pane_waits.h"
#include "settings_folder.h"
#include "sign_in_fixture.h"
#include <app/ta_form1.h>
#include <browser/browser_pane.h>
#include <signin/link_retargeting.h>
#include <signin/sign_in_sequence.h>
#include <signin/step_timer.h>

#include <QSignalSpy>
#include <QWebEngineProfile>

#include <memory>
#include <optional>

namespace orvika::testing {

// A main window whose home address is the local test site, on a profile of its own that
// keeps nothing on disk, and with its settings file in a temporary folder (none there, so
// the window opens as laid out). The step timers keep their laid-out 300 ms, which leaves a
// busy machine time to start each navigation before the next tick.
class FormFixture
{
public:
    FormFixture(LocalTestSite& site, const QString& homePath = QStringLiteral("/"))
        : profile(std::make_unique<QWebEngineProfile>())
        , form(std::make_unique<TaForm1>(site.url(homePath), profile.get(), settings.locator()))
    {
    }

    ~FormFixture()
    {
        form.reset();
        profile.reset();
    }

    // Reads something off the page in the pane.
    QVariant read(const QString& body) const { return readPage(*form->wb, body); }

    SettingsFolder settings;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<TaForm1> form;
};

} // namespace orvika::testing
