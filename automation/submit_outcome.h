#pragma once

#include "notification_links.h"
#include "sign_in_sequence.h"

#include <QElapsedTimer>
#include <QObject>

namespace orvika::automation {

class BrowserPane;

// Watches what the pane shows after its submit step clicked: a document of the site that
// still holds the password input means the site turned the sign-in down.
class SubmitOutcome final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubmitOutcome)

public:
    // A submit that led to no new document within this time is not waited for any longer.
    static constexpr qint64 kWaitMs = 60000;

    SubmitOutcome(BrowserPane* pane, SignInSequence* signIn, SitePredicate isSitePage, QObject* parent = nullptr);

signals:
    void signInRejected();

private:
    void onLoadFinished(bool ok);

    BrowserPane* m_pane;
    SitePredicate m_isSitePage;
    QElapsedTimer m_submitted; // running while the document after a submit is awaited
};

} // namespace orvika::automation
