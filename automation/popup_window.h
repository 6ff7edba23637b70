#pragma once

#include "silent_page.h"

#include <QWebEngineView>

namespace orvika::automation {

// A separate top-level browser window for a page's new-window request. It shares the
// pane's profile, so the site's cookies and session carry over, and closing it never ends
// the program.
class PopupWindow final : public QWebEngineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopupWindow)

public:
    PopupWindow(QWebEngineProfile* profile, SilentPage::WindowOpener openWindow);
};

} // namespace orvika::automation
