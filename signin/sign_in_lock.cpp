#include "sign_in_lock.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace orvika::signin {

SignInLock::SignInLock(Notify notify, QObject* parent)
    : QObject(parent)
    , m_notify(std::move(notify))
{
}

QByteArray SignInLock::digest(const QString& login, const QString& password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray loginBytes = login.toUtf8();
    hash.addData(QByteArray::number(loginBytes.size()));
    hash.addData(QByteArrayView(":"));
    hash.addData(loginBytes);
    QByteArray passwordBytes = password.toUtf8();
    hash.addData(passwordBytes);
    passwordBytes.fill('\0');
    return hash.result();
}

void SignInLock::reject(const QString& login, const QString& password)
{
    m_rejected = digest(login, password);
    setLocked(true);
    if (m_notify)
        m_notify(u"orvika"_s, kRejectedText.toString(), {});
}

void SignInLock::lift()
{
    m_rejected.clear();
    setLocked(false);
}

void SignInLock::credentialsSaved(const QString& login, const QString& password)
{
    if (m_locked && digest(login, password) != m_rejected)
        lift();
}

void SignInLock::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    emit lockedChanged(locked);
}

} // namespace orvika::signin
