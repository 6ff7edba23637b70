#pragma once

#include "site_predicate.h"

#include <QObject>
#include <QPointer>

class QWebEngineProfile;

namespace orvika::browser {

// Shows the site's own web notifications on the desktop. A click on one brings the pane
// forward and passes the click to the page, as a browser does. Notifications of any other
// origin are dropped; the permission policy refuses them before they get here.
class WebNotifications final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebNotifications)

public:
    using Show = std::function<void(const QString& title, const QString& text, std::function<void()> onClick)>;

    WebNotifications(QWebEngineProfile* profile, SitePredicate isSitePage, Show show,
                     std::function<void()> bringPaneForward, QObject* parent = nullptr);
    ~WebNotifications() override;

private:
    QPointer<QWebEngineProfile> m_profile;
};

} // namespace orvika::browser
