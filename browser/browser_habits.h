#pragma once

#include "pane_keys.h"
#include "permission_policy.h"
#include "site_predicate.h"

#include <QObject>

class QWebEngineView;
class QWidget;

namespace orvika::browser {

class BrowserPane;
class ZoomAndPermissionStore;

// What every browser does and the pane should too, on the pane and on each separate window
// its pages open: the keys and the find box, the zoom kept per site, the address line, the
// site's permission questions, and a page that tells why a certificate was refused.
class BrowserHabits final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowserHabits)

public:
    // Asks the user, in a box over `window`, whether `origin` may have `what`.
    using Question = std::function<bool(QWidget* window, const QString& origin, const QString& what)>;

    // The pane's keys count in `paneArea`, and its address shows in the area's address line.
    BrowserHabits(BrowserPane* pane, const KeyArea& paneArea, SitePredicate isSitePage, ZoomAndPermissionStore* store,
                  Question ask);

    // Gives one browser view the same habits, its keys in `area`; the pane's separate windows
    // get them by themselves.
    void equip(QWebEngineView* view, const KeyArea& area);

private:
    SitePredicate m_isSitePage;
    ZoomAndPermissionStore* m_store;
    Question m_ask;
};

} // namespace orvika::browser
