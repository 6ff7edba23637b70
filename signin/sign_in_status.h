#pragma once

#include "sign_in_sequence.h"

#include <QObject>
#include <QString>
#include <QTime>
#include <QUrl>

#include <chrono>
#include <memory>

class QWebEngineLoadingInfo;

namespace orvika::signin {

class SignInChain;
class Site;

// The sign-in state in one line of text for the window, and whether it tells of a failure.
// First comes a page of the site that did not load, then the step of a chain that runs, then
// the pane's load progress, then a notice of the pane's, then why no sign-in can run, then a
// sign-in that failed, then what
// the watcher has to say of its checks, and otherwise how the last sign-in ended.
class SignInStatus final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignInStatus)

public:
    static constexpr QStringView kOpeningSite = u"Вход: открываю сайт…";
    static constexpr QStringView kClickingEntryLink = u"Вход: нажимаю «Вход»…";
    static constexpr QStringView kTypingCredentials = u"Вход: ввожу логин и пароль…";
    static constexpr QStringView kSubmitting = u"Вход: отправляю форму…";
    static constexpr QStringView kOpeningNotifications = u"Открываю уведомления…";
    static constexpr QStringView kInterrupted = u"Вход прерван: страница сменилась";

    // "Вход отменён: сайт перенаправил логин и пароль на <host>"
    static QString postHeldBackText(const QUrl& redirectedTo);
    // "Открыто в браузере: <host>"
    static QString openedOutsideText(const QUrl& address);
    // "Вход выполнен: <login>, <HH:MM>"
    static QString signedInText(const QString& login, QTime at);
    // "Загрузка… <percent> %"
    static QString loadingText(int percent);
    // "Вход прерван: страница сайта не загрузилась за <seconds> с"
    static QString pageNotLoadedText(std::chrono::milliseconds waited);

    SignInStatus(const SignInChain* chain, std::shared_ptr<const Site> site, QObject* parent = nullptr);

    // What the notification watcher says of its checks; empty when it has nothing to say.
    void setWatcherNote(const QString& text, bool failure);
    // Why no sign-in can run now (the stored password does not open), in maroon, before how
    // the last one ended; empty once it can.
    void setHeldBack(const QString& why);
    // Something the pane did that the user did not see happen (a page sent to the desktop's
    // browser, a sign-in post not followed where the site redirected it). It stands until the
    // pane loads another page, under the steps, the load and a site that cannot be reached.
    // `notLoadedHere` is the address the notice is about when the pane did not load it: the
    // engine may tell of that load's start only after the notice, and it leaves the notice.
    void setNotice(const QString& text, bool failure, const QUrl& notLoadedHere = {});

    const QString& text() const { return m_shown.text; }
    bool isFailure() const { return m_shown.failure; }

signals:
    void changed(const QString& text, bool failure);

private:
    struct Said
    {
        QString text;
        bool failure = false;
        bool operator==(const Said&) const = default;
    };

    void setStep(QStringView text);
    void endStep();
    void setOutcome(const QString& text, bool failure);
    void onStepFinished(SignInSequence::Step step, bool found);
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void show();

    const SignInChain* m_chain;
    std::shared_ptr<const Site> m_site;
    QString m_step; // the running chain's step
    bool m_awaitingStep = false;
    QString m_login; // whose credentials the last submit sent
    Said m_outcome;  // how the last sign-in ended
    Said m_watcherNote;
    QString m_heldBack;
    Said m_notice;
    QUrl m_noticeNotLoadedHere;
    QString m_unreachable; // the site's page that failed to load last, while no load followed it
    bool m_loading = false;
    int m_progress = 0;
    Said m_shown;
};

} // namespace orvika::signin
