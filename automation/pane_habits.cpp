/*
 * Equips the pane's own view at once and the view of each popup when popupOpened announces it, all
 * with the same store.
 */
#include "pane_habits.h"

#include "browser_pane.h"
#include "certificate_error_page.h"
#include "pane_keys.h"
#include "popup_window.h"

namespace orvika::automation {

PaneHabits::PaneHabits(BrowserPane* pane, SitePredicate isSite, PaneStore* store, PermissionPolicy::Question ask)
    : QObject(pane)
    , m_isSite(std::move(isSite))
    , m_store(store)
    , m_ask(std::move(ask))
{
    equip(pane);
    connect(pane, &BrowserPane::popupOpened, this, [this](PopupWindow* popup) { equip(popup->view()); });
}

void PaneHabits::equip(QWebEngineView* view)
{
    // The view's page is read now: a page set on it later would go without these.
    new PaneKeys(view, m_store);
    new PermissionPolicy(view->page(), m_isSite, m_store, m_ask);
    new CertificateErrorPage(view->page());
}

} // namespace orvika::automation
