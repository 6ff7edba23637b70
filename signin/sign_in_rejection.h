#pragma once

#include "sign_in_sequence.h"

#include <QElapsedTimer>
#include <QObject>
#include <QUrl>

#include <memory>

class QWebEngineLoadingInfo;

namespace orvika::browser {
class BrowserPane;
} // namespace orvika::browser

namespace orvika::signin {

class Site;

// Watches what the pane shows after its submit step clicked: a document of the site that
// still holds the sign-in form's password input means the site turned the sign-in down, also
// when it came with a failing status (a 401 with the form); any other document of the
// server's means it took the sign-in. A load that failed with no page of the server's says
// neither.
class SignInRejection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignInRejection)

public:
    // A submit that led to no new document within this time is not waited for any longer.
    static constexpr qint64 kWaitMs = 60000;
    // A submit whose page started no load within this time led nowhere (the page's own checks
    // held the form back): what follows a sign-in is not held for it any longer.
    static constexpr qint64 kNavigationWaitMs = 5000;

    SignInRejection(browser::BrowserPane* pane, SignInSequence* signIn, std::shared_ptr<const Site> site,
                    QObject* parent = nullptr);

    // Whether what follows a sign-in must wait: the page that the submit led to is still on
    // its way, or is being looked at. Its verdict comes as one of the signals below.
    bool isAwaitingVerdict() const;
    // The page whose form the last submit step sent, as the pane showed it then.
    const QUrl& submittedFrom() const { return m_submittedFrom; }

signals:
    void signInRejected();
    // The page that the submit led to loaded and is not the site's sign-in form.
    void signInAccepted();

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void lookAtThePage();

    browser::BrowserPane* m_pane;
    std::shared_ptr<const Site> m_site;
    QUrl m_submittedFrom;
    QElapsedTimer m_submitted;  // running while the document after a submit is awaited
    bool m_loadStarted = false; // since the submit
    bool m_looking = false;     // the look at the document after a submit is under way
};

} // namespace orvika::signin
