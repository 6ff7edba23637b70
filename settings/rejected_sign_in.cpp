/*
 * Keeps one login and password pair in a protected file and tells whether a given pair equals it.
 * remember() replaces the file, matches() opens and compares it, and forget() deletes it. With an
 * empty path nothing is kept and nothing matches. A failed protection or write is not reported to
 * the caller.
 */
#include "rejected_sign_in.h"

#include <secrets/secret_wipe.h>
#include <settings/core/password_protection.h>

#include <QFile>
#include <QSaveFile>

#include <exception>
#include <optional>
#include <string>

namespace orvika::settings {

namespace {

// The login cannot hold a line break (a save refuses one), so it ends the login here.
std::string joined(const QString& login, const QString& password)
{
    // The separator keeps pairs apart that would otherwise join alike: "ab" with "c" and "a" with
    // "bc" would both give "abc".
    return QString(login + u'\n' + password).toStdString();
}

} // namespace

RejectedSignIn::RejectedSignIn(FileLocator locateFile)
    : m_locateFile(std::move(locateFile))
{
}

std::filesystem::path RejectedSignIn::file() const
{
    return m_locateFile ? m_locateFile() : std::filesystem::path();
}

void RejectedSignIn::remember(const QString& login, const QString& password) const
{
    const std::filesystem::path path = file();
    if (path.empty())
        return;
    std::string credentials = joined(login, password);
    std::optional<std::string> stored;
    try {
        stored = protect_for_settings_file(credentials);
    } catch (const std::exception&) {
        // Without a key there is nothing safe to keep; this run's lock still holds.
    }
    secrets::wipe(credentials);
    // Leaving here, before the file is opened, keeps an earlier remembered pair in place.
    if (!stored)
        return;
    // QSaveFile writes to a temporary file, which takes the real one's place only at commit(), so
    // a return before that changes nothing.
    QSaveFile saved(QString::fromStdString(path.string()));
    if (!saved.open(QIODevice::WriteOnly) || !saved.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    saved.write(stored->data(), qint64(stored->size()));
    saved.commit();
}

bool RejectedSignIn::matches(const QString& login, const QString& password) const
{
    const std::filesystem::path path = file();
    if (path.empty())
        return false;
    QFile kept(QString::fromStdString(path.string()));
    // One protected value; anything much longer is no file of ours.
    if (!kept.open(QIODevice::ReadOnly) || kept.size() > 64 * 1024)
        return false;
    const QByteArray stored = kept.readAll();
    std::optional<std::string> remembered;
    try {
        remembered = unprotect(std::string_view(stored.constData(), std::size_t(stored.size())));
    } catch (const std::exception&) {
        return false;
    }
    if (!remembered)
        return false;
    std::string credentials = joined(login, password);
    const bool same = *remembered == credentials;
    secrets::wipe(credentials);
    // The comparison is finished by now, so both plain copies can be emptied before its result is
    // returned.
    secrets::wipe(*remembered);
    return same;
}

void RejectedSignIn::forget() const
{
    if (const std::filesystem::path path = file(); !path.empty())
        QFile::remove(QString::fromStdString(path.string()));
}

} // namespace orvika::settings
