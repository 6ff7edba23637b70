#pragma once

#include "sign_in_sequence.h"

#include <browser/site_predicate.h>

#include <QElapsedTimer>
#include <QObject>

namespace orvika::browser {
class BrowserPane;
} // namespace orvika::browser

namespace orvika::signin {

// Watches what the pane shows after its submit step clicked: a document of the site that
// still holds the sign-in form's password input means the site turned the sign-in down.
class SignInRejection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignInRejection)

public:
    // A submit that led to no new document within this time is not waited for any longer.
    static constexpr qint64 kWaitMs = 60000;

    SignInRejection(browser::BrowserPane* pane, SignInSequence* signIn, browser::SitePredicate isSitePage, QObject* parent = nullptr);

signals:
    void signInRejected();

private:
    void onLoadFinished(bool ok);

    browser::BrowserPane* m_pane;
    browser::SitePredicate m_isSitePage;
    QElapsedTimer m_submitted; // running while the document after a submit is awaited
};

} // namespace orvika::signin
