#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace orvika::signin {

// After the site has turned a sign-in down, the same password is never sent again unasked:
// accounts get locked for that. The lock holds for this run of the program until the user
// asks for a sign-in (a click on a sign-in button) or saves other credentials.
class SignInLock final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignInLock)

public:
    using Notify = std::function<void(const QString& title, const QString& text, std::function<void()> onClick)>;

    static constexpr QStringView kRejectedText = u"Вход не удался: сайт снова показывает форму входа";
    static constexpr QStringView kRejectedBeforeText = u"Вход не удался при прошлом запуске: проверьте логин и пароль";

    explicit SignInLock(Notify notify, QObject* parent = nullptr);

    bool isLocked() const { return m_locked; }
    // Why the program sends the password no more by itself; empty while it may.
    QString reason() const;

    // The site showed its sign-in form again after these credentials were submitted: tell
    // the user, and sign in no more by ourselves.
    void reject(const QString& login, const QString& password);
    // The site turned these credentials down when the program last ran: held as after a
    // rejection in this run, without a word (the status line says it where it matters), and
    // lifted by any save.
    void holdFromLastRun(const QString& login, const QString& password);
    // The user asked for a sign-in.
    void lift();
    // New credentials were saved: the lock holds only while they are the rejected ones.
    void credentialsSaved(const QString& login, const QString& password);

signals:
    void lockedChanged(bool locked);
    // The site turned down the credentials just sent.
    void rejected();

private:
    // Only a digest of the rejected credentials is kept, never a second copy of the password.
    static QByteArray digest(const QString& login, const QString& password);
    void setLocked(bool locked);

    Notify m_notify;
    bool m_locked = false;
    bool m_fromLastRun = false;
    QByteArray m_rejected;
};

} // namespace orvika::signin
