#pragma once

#include <QObject>

#include <chrono>

namespace orvika::browser {
class BrowserPane;
} // namespace orvika::browser

namespace orvika::signin {

class StepTimer;

// How long a step of the chain waits for the pane's document to finish loading. One resource
// that never answers (an image of another server, a script that hangs) would otherwise hold
// every step, and with them the sign-in and the watcher, for good. Past the bound, a document
// whose elements are there has its loading stopped, so that the step's next tick acts on it as
// it is; a document that never came (the server took the request and sent nothing) ends the
// chain there, and its load.
class DocumentWait final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentWait)

public:
    static constexpr std::chrono::seconds kLongestWait{30};

    explicit DocumentWait(browser::BrowserPane* pane, QObject* parent = nullptr);

    // Tests wait less.
    void setLongestWait(std::chrono::milliseconds wait) { m_longestWait = wait; }
    std::chrono::milliseconds longestWait() const { return m_longestWait; }

    // Asked on every tick of a step timer whose step needs the pane's document: whether the
    // step may act now. Past the bound it looks at the document once and either stops its
    // loading (the next tick finds it complete) or disarms the timer and says pageNotLoaded().
    bool documentReady(StepTimer& timer);

signals:
    // A step gave up on a page that did not load within the bound; its timer is disarmed.
    void pageNotLoaded();

private:
    void lookAtTheDocument(StepTimer& timer);
    void decide(StepTimer& timer, bool arrived);

    browser::BrowserPane* m_pane;
    std::chrono::milliseconds m_longestWait = kLongestWait;
    bool m_looking = false;
};

} // namespace orvika::signin
