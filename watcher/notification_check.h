#pragma once

#include "background_page.h"
#include "list_rule.h"
#include "notification_links.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QWebEngineLoadingInfo;
class QWebEngineProfile;

namespace orvika::signin {
class Credentials;
class SignedInOrigins;
class Site;
} // namespace orvika::signin

namespace orvika::watcher {

// One look at the notification page, or at a watched list's page, in the background: a hidden
// page of the pane's profile loads it and lists its notification links, or the links the
// list's rule matches. When the site shows its sign-in form instead
// and signing in is allowed, it signs in once with the saved credentials and looks again.
// Between checks the hidden page is discarded, so its renderer gives its memory back.
class NotificationCheck final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationCheck)

public:
    static constexpr std::chrono::seconds kDocumentTimeout{60};

    struct Result
    {
        bool ok = false;     // false: no document, a network error or an error status
        bool listed = false; // the page asked for was reached and listed
        QList<NotificationLink> links{};
        int matched = -1;            // for a watched list: how many links its rule matched
        bool signInRejected = false; // signed in, and the site showed its sign-in form again
        QString failure{};           // why nothing was listed, in the window's words
    };

    NotificationCheck(QWebEngineProfile* profile, std::shared_ptr<const signin::Site> site,
                      std::function<bool()> maySignIn, const signin::Credentials& credentials,
                      QObject* parent = nullptr);
    ~NotificationCheck() override;

    // A look at the notification page.
    void start();
    // A look at a watched list's page for the links `rule` matches.
    void start(const QUrl& page, const ListRule& rule);
    // Ends a check under way without a result.
    void abort();
    bool isRunning() const { return m_phase != Phase::Idle; }

    // The hidden page the checks load, made at the first check; null before.
    BackgroundPage* page() const { return m_page; }
    // Where a sign-in has succeeded before: besides the addresses the user named, the only
    // origins a check signs in on. Without it, only those.
    void setSignedInOrigins(const signin::SignedInOrigins* origins) { m_signedIn = origins; }
    // How long a document may take before the check counts as failed (tests shorten it).
    void setDocumentTimeout(std::chrono::milliseconds timeout) { m_documentTimeout.setInterval(timeout); }

signals:
    void finished(const orvika::watcher::NotificationCheck::Result& result);

private:
    enum class Phase { Idle, Notification, AfterSubmit, AfterSignIn };

    void begin(const QUrl& page, std::optional<ListRule> rule);
    bool isTheAskedPage(const QUrl& page) const;
    void load(const QUrl& address);
    void onDocumentTimeout();
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void list();
    void onListed(const NotificationListing& listing);
    void signIn();
    void submitSignInForm();
    void finish(const Result& result);
    void fail(const QString& why);
    const signin::SignedInOrigins& signedIn() const;
    void discardPage();

    QWebEngineProfile* m_profile;
    QPointer<BackgroundPage> m_page;
    std::shared_ptr<const signin::Site> m_site;
    std::function<bool()> m_maySignIn;
    const signin::Credentials& m_credentials;
    const signin::SignedInOrigins* m_signedIn = nullptr;
    QTimer m_documentTimeout;
    Phase m_phase = Phase::Idle;
    QUrl m_target;                  // the page this check looks at
    std::optional<ListRule> m_rule; // a watched list's: what to list there
    quint64 m_generation = 0;       // answers of an earlier phase are dropped
    bool m_discardWhenBlank = false;
    QUrl m_wokenUpFor; // the address to load once the woken page has reloaded its blank page
};

} // namespace orvika::watcher

Q_DECLARE_METATYPE(orvika::watcher::NotificationCheck::Result)
