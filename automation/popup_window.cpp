/*
 * Sets up a browser window that deletes itself on closing and follows its page's wishes for title,
 * size and closing.
 */
#include "popup_window.h"

namespace orvika::automation {

PopupWindow::PopupWindow(QWebEngineProfile* profile, SilentPage::WindowOpener openWindow)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setPage(new SilentPage(profile, std::move(openWindow), this));
    resize(1024, 768);

    connect(page(), &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    connect(page(), &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    connect(page(), &QWebEnginePage::geometryChangeRequested, this, [this](const QRect& geometry) {
        // Only the size is taken, never the position; an empty rectangle leaves the window as it
        // is.
        if (!geometry.isEmpty())
            resize(geometry.size());
    });
}

} // namespace orvika::automation
