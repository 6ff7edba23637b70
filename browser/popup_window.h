#pragma once

#include "pane_page.h"

#include <QWidget>

class QWebEngineView;

namespace orvika::browser {

class AddressLine;

// A separate top-level browser window for a page's new-window request. It shares the
// pane's profile, so the site's cookies and session carry over, and closing it never ends
// the program. Its page's address stands above the page and its host in the caption, so
// that a page cannot pass itself off as the site by its title alone.
class PopupWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopupWindow)

public:
    PopupWindow(QWebEngineProfile* profile, PanePage::WindowOpener openWindow);

    QWebEngineView* view() const { return m_view; }
    PanePage* page() const { return m_page; }
    AddressLine* addressLine() const { return m_addressLine; }

private:
    void updateCaption();

    AddressLine* m_addressLine;
    QWebEngineView* m_view;
    PanePage* m_page;
};

} // namespace orvika::browser
