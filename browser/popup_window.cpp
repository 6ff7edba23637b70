/*
 * A top-level window with an address line above a web view, driven by its page's signals. Title
 * and address changes both rebuild the caption, a close request closes the window, and a geometry
 * request resizes it.
 */
#include "popup_window.h"

#include "address_line.h"
#include "plain_text.h"

#include <QVBoxLayout>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace orvika::browser {

// Members are initialised in declaration order, so m_view already exists when it is handed to
// m_page.
PopupWindow::PopupWindow(QWebEngineProfile* profile, PanePage::WindowOpener openWindow)
    : m_addressLine(new AddressLine(this))
    , m_view(new QWebEngineView(this))
    , m_page(new PanePage(profile, std::move(openWindow), m_view))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    m_view->setPage(m_page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_addressLine);
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);
    resize(1024, 768);

    m_addressLine->follow(page());
    connect(page(), &QWebEnginePage::titleChanged, this, &PopupWindow::updateCaption);
    connect(page(), &QWebEnginePage::urlChanged, this, &PopupWindow::updateCaption);
    connect(page(), &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    // The requested size covers the page alone: 400 by 300 with a 30 pixel address line gives 400
    // by 330.
    connect(page(), &QWebEnginePage::geometryChangeRequested, this, [this](const QRect& geometry) {
        if (!geometry.isEmpty())
            resize(geometry.size() + QSize(0, m_addressLine->sizeHint().height()));
    });
}

void PopupWindow::updateCaption()
{
    const QString host = page()->url().host();
    // The page writes its title; the host after it is the program's word on whose page it is.
    const QString title = plainCaption(page()->title());
    // Both arguments go in at once, so a "%2" inside the page's title stays literal.
    setWindowTitle(host.isEmpty() ? title : u"%1 — %2"_s.arg(title, host));
}

} // namespace orvika::browser
