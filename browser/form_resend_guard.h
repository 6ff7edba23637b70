#pragma once

#include <QSet>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

class QWidget;

namespace orvika::browser {

// Keeps a page from sending a form's data again unasked. The engine reloads a page that a
// form post produced, and the page it shows after Back to one (the form-resubmission error
// page), by posting the form once more, without a question of its own; a sign-in form would
// send the login and password again. So the page remembers the addresses it posted forms to,
// and a reload of such an address waits for the user's answer.
//
// The engine does not tell which history entry holds post data, so the guard goes by the
// address: a page reached later by a plain request at an address that once received a post
// asks too, which costs a question, never a form.
class FormResendGuard final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormResendGuard)

public:
    // Asks the user, in a box over `window`, whether the form's data may be sent again; true
    // sends it.
    using Question = std::function<bool(QWidget* window)>;

    // Watches the page's own requests; the page owns the guard.
    explicit FormResendGuard(QWebEnginePage* page);

    // Without a question, nothing is sent again.
    void setQuestion(Question ask);

    // Whether a navigation that the page is about to start may go. A reload of the main
    // frame that would post a form again may not: the question is asked once the engine's
    // navigation has been turned down, and the page reloads if the user says so.
    bool allowsNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    bool allowsReload(const QUrl& url);
    void ask(const QUrl& address);

    QWebEnginePage* m_page;
    Question m_ask;
    QSet<QUrl> m_posted;
    bool m_asking = false;
    QUrl m_resendGranted; // the user said send: the next reload of this address goes
};

} // namespace orvika::browser
