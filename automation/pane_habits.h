#pragma once

#include "permission_policy.h"
#include "site_predicate.h"

#include <QObject>

class QWebEngineView;
class QWidget;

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
    // Asks the user, in a box over `window`, whether `origin` may have `what`.
    using Question = std::function<bool(QWidget* window, const QString& origin, const QString& what)>;

    PaneHabits(BrowserPane* pane, SitePredicate isSite, PaneStore* store, Question ask);

    // Gives one browser view the same habits; the pane's separate windows get them by
    // themselves.
    void equip(QWebEngineView* view);

private:
    SitePredicate m_isSite;
    PaneStore* m_store;
    Question m_ask;
};

} // namespace orvika::automation
