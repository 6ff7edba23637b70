#pragma once

#include "permission_policy.h"
#include "site_predicate.h"

#include <QObject>

class QWebEngineView;

namespace orvika::automation {

class BrowserPane;
class PaneStore;

// What every browser does and the pane should too, on the pane and on each separate window
// its pages open: the keys and the find box, the zoom kept per site, the site's permission
// questions, and a page that tells why a certificate was refused.
class PaneHabits final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaneHabits)

public:
    PaneHabits(BrowserPane* pane, SitePredicate isSite, PaneStore* store, PermissionPolicy::Question ask);

    // Gives one browser view the same habits; the pane's separate windows get them by
    // themselves.
    void equip(QWebEngineView* view);

private:
    SitePredicate m_isSite;
    PaneStore* m_store;
    PermissionPolicy::Question m_ask;
};

} // namespace orvika::automation
