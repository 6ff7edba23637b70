/*
 * Remembers which login and password the site turned down and keeps a locked flag for them.
 * Locking goes through reject() or holdFromLastRun(), unlocking through lift(), which
 * credentialsSaved() calls when the saved pair no longer justifies the lock.
 */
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
    // The login's byte count keeps different pairs apart: "ab" with "c" hashes 2:abc, while "a"
    // with "bc" hashes 1:abc.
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

QString SignInLock::reason() const
{
    if (!m_locked)
        return {};
    return (m_fromLastRun ? kRejectedBeforeText : kRejectedText).toString();
}

void SignInLock::reject(const QString& login, const QString& password)
{
    m_rejected = digest(login, password);
    m_fromLastRun = false;
    // The digest and the origin flag are set first, so a slot on lockedChanged already gets the
    // right reason().
    setLocked(true);
    emit rejected();
    if (m_notify)
        m_notify(u"orvika"_s, kRejectedText.toString(), {});
}

void SignInLock::holdFromLastRun(const QString& login, const QString& password)
{
    m_rejected = digest(login, password);
    m_fromLastRun = true;
    setLocked(true);
}

void SignInLock::lift()
{
    m_rejected.clear();
    m_fromLastRun = false;
    setLocked(false);
}

void SignInLock::credentialsSaved(const QString& login, const QString& password)
{
    if (m_locked && (m_fromLastRun || digest(login, password) != m_rejected))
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
