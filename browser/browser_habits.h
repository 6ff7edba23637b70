#pragma once

#include "page_printer.h"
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
// its pages open: the keys and the find box, the zoom kept per site, the address line,
// printing, the right click's menu with "Открыть в браузере", the site's permission
// questions, and pages that tell why a certificate was refused or a page of the site did not
// load.
class BrowserHabits final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowserHabits)

public:
    // Asks the user, in a box over `window`, whether `origin` may have `what`.
    using Question = std::function<PermissionAnswer(QWidget* window, const QString& origin, const QString& what)>;

    // The pane's keys count in `paneArea`, and its address shows in the area's address line.
    BrowserHabits(BrowserPane* pane, const KeyArea& paneArea, SitePredicate isSitePage, ZoomAndPermissionStore* store,
                  Question ask);

    // Gives one browser view the same habits, its keys in `area`; the pane's separate windows
    // get them by themselves.
    void equip(QWebEngineView* view, const KeyArea& area);

    // What asks where to print, for every view now and later; by default the platform's
    // print dialog.
    void setPrintDialog(PagePrinter::PrintDialog dialog);

private:
    SitePredicate m_isSitePage;
    ZoomAndPermissionStore* m_store;
    Question m_ask;
    PagePrinter::PrintDialog m_printDialog = &PagePrinter::askWithPrintDialog;
};

} // namespace orvika::browser
