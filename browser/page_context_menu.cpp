#include "page_context_menu.h"

#include "web_address.h"

#include <QDesktopServices>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace orvika::browser {

PageContextMenu::PageContextMenu(QWebEngineView* view)
    : QObject(view)
    , m_view(view)
{
    // The engine asks for a menu through the view; a custom menu is the engine's own plus ours.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &PageContextMenu::show);
}

QUrl PageContextMenu::addressToOpen(const QWebEngineContextMenuRequest& request, const QUrl& pageUrl)
{
    const QUrl address = request.linkUrl().isEmpty() ? pageUrl : request.linkUrl();
    return isWebAddress(address) ? address : QUrl();
}

void PageContextMenu::show(const QPoint& position)
{
    const QWebEngineContextMenuRequest* request = m_view->lastContextMenuRequest();
    if (!request)
        return;
    QMenu* menu = m_view->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Taken now: by the time the item is chosen, the page may have moved on.
    if (const QUrl address = addressToOpen(*request, m_view->url()); !address.isEmpty()) {
        if (!menu->isEmpty())
            menu->addSeparator();
        menu->addAction(u"Открыть в браузере"_s, menu, [address] { QDesktopServices::openUrl(address); });
    }
    emit aboutToShow(menu, request);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(m_view->mapToGlobal(position));
}

} // namespace orvika::browser
