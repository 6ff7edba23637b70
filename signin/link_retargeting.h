#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

namespace orvika::browser {
class BrowserPane;
} // namespace orvika::browser

namespace orvika::signin {

class DocumentWait;
class SignInRejection;
class Site;
class StepTimer;

// After a sign-in: opens the site's notification page and rewrites its links that ask for a
// new window so that they open in the pane. The rewrite also runs by hand on any page.
class LinkRetargeting final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkRetargeting)

public:
    // What takes the place of the site's new-window marker in a link's markup.
    static constexpr QStringView kReplacementText = u" target=\"_self\" ";

    LinkRetargeting(browser::BrowserPane* pane, std::shared_ptr<const Site> site, StepTimer* notificationTimer,
                    StepTimer* retargetTimer, DocumentWait* documentWait, QObject* parent = nullptr);

    // The notification page follows only a sign-in that the site took: the tick waits for the
    // check's verdict on the page that the submit led to, and a sign-in the site turned down
    // ends the chain there, with both timers disarmed.
    void followVerdictsOf(SignInRejection* check);

    // The notification timer's tick: once the page is complete, and the sign-in's verdict
    // is in, open the notification page and hand over to the retargeting timer. The pane's
    // history forgets every page before the notification page once that has loaded.
    void notificationTick();

    // Does nothing while the page loads; otherwise stops the retargeting timer and rewrites
    // the links, once.
    void retargetLinks();

signals:
    // The notification timer's tick sent the pane to the notification page.
    void notificationPageOpened();
    // The rewrite's answer arrived: how many links it rewrote, or -1 when it failed midway.
    void linksRetargeted(int count);

private:
    browser::BrowserPane* m_pane;
    std::shared_ptr<const Site> m_site;
    StepTimer* m_notificationTimer;
    StepTimer* m_retargetTimer;
    DocumentWait* m_documentWait;
    SignInRejection* m_check = nullptr;
};

} // namespace orvika::signin
