/*
 * Attaches one set of helpers to the pane's view at construction and to each separate window's
 * view as the pane announces it. The helpers share the site rule, the store and the question held
 * here, so the pane and its windows behave alike.
 */
#include "browser_habits.h"

#include "address_field.h"
#include "address_line.h"
#include "browser_pane.h"
#include "certificate_error_page.h"
#include "load_error_page.h"
#include "page_context_menu.h"
#include "pane_keys.h"
#include "popup_window.h"

namespace orvika::browser {

BrowserHabits::BrowserHabits(BrowserPane* pane, const KeyArea& paneArea, SitePredicate isSitePage,
                             ZoomAndPermissionStore* store, Question ask)
    : QObject(pane)
    , m_isSitePage(std::move(isSitePage))
    , m_store(store)
    , m_ask(std::move(ask))
{
    equip(pane, paneArea);
    if (AddressField* address = paneArea.address) {
        address->follow(pane->page());
        // Where the program sends the pane shows at once, as a browser shows a typed address.
        connect(pane, &BrowserPane::navigating, address,
                [address](const QUrl& url) { address->setAddress(url.toDisplayString()); });
    }
    // The pane emits this before it shows the window and hands its page to the engine, so the
    // helpers are in place before the page loads anything.
    connect(pane, &BrowserPane::popupOpened, this, [this](PopupWindow* popup) {
        equip(popup->view(), {popup, popup->addressLine()->field(), true});
    });
}

void BrowserHabits::equip(QWebEngineView* view, const KeyArea& area)
{
    // Nothing here looks for an earlier call: equipping a view twice would build a second set of
    // helpers.
    new PaneKeys(view, area, m_store);
    // The question stands over the window whose page asks.
    new PermissionPolicy(
        view->page(), m_isSitePage, m_store,
        [ask = m_ask, view](const QString& origin, const QString& what) { return ask(view->window(), origin, what); });
    new CertificateErrorPage(view->page());
    new LoadErrorPage(view->page(), m_isSitePage);
    // The dialog is looked up when printing starts, so one set later also reaches views equipped
    // earlier.
    new PagePrinter(view, [this](QPrinter& printer, QWidget* parent) { return m_printDialog(printer, parent); });
    new PageContextMenu(view);
}

void BrowserHabits::setPrintDialog(PagePrinter::PrintDialog dialog)
{
    m_printDialog = std::move(dialog);
}

} // namespace orvika::browser
