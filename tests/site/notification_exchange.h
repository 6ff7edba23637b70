#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace orvika::testing {

class LocalTestSite;

// A job exchange in miniature on the local test site, for the notification watcher: a
// sign-in form at /login/ that posts to /signin, and the notification page /notification/,
// which sends a visitor without a valid session to the sign-in form. Tests add
// notification links, expire the session, and make the site turn passwords down.
class NotificationExchange final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationExchange)

public:
    static constexpr const char* kLogin = "bob";
    static constexpr const char* kPassword = "hunter2";

    explicit NotificationExchange(LocalTestSite& site, QObject* parent = nullptr);

    // A notification link on the notification page (a new-window link to `path`).
    void addNotification(const QString& path, const QString& text);
    // Every session so far ends: the next visit of the notification page is sent to sign in.
    void expireSessions();
    // While on, every password is turned down: the form comes back.
    void setRejectPasswords(bool reject) { m_reject = reject; }
    // Answer the notification page with this status instead (0: the page as usual).
    void setNotificationStatus(int status) { m_status = status; }
    // Serve the notification page to anyone, signed in or not.
    void setOpenToAll(bool open) { m_openToAll = open; }

    // The sign-ins the site received: every POST to /signin.
    int signInsReceived() const;

private:
    bool hasSession(const QByteArray& cookieHeader) const;

    LocalTestSite& m_site;
    QList<std::pair<QString, QString>> m_links;
    int m_sessionGeneration = 1;
    bool m_reject = false;
    bool m_openToAll = false;
    int m_status = 0;
};

} // namespace orvika::testing
