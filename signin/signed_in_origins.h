#pragma once

#include <browser/profile_json_file.h>

#include <QString>
#include <QStringList>
#include <QUrl>

namespace orvika::signin {

// The origins of the site where a sign-in has succeeded, kept in a small JSON file among the
// browser's own data. The background sign-in fills its form only on the home address's
// origin, the URL field's, and these: a subdomain that shows a sign-in form for the first
// time (a page a redirect led to) gets the credentials only from the sign-in the user sees.
// Without a file (a profile that keeps nothing on disk) they live as long as the program.
class SignedInOrigins final
{
    Q_DISABLE_COPY_MOVE(SignedInOrigins)

public:
    // The most origins kept; a site has a handful, and the file cannot grow for ever.
    static constexpr qsizetype kCapacity = 50;

    explicit SignedInOrigins(QString filePath = {}, browser::ProfileFileNotes* notes = nullptr);

    bool contains(const QUrl& page) const;
    // A sign-in succeeded on this page's origin; the file is written at once when it is new.
    void remember(const QUrl& page);
    // As a page's location.origin writes them.
    const QStringList& serialized() const { return m_origins; }

private:
    browser::ProfileJsonFile m_file;
    QStringList m_origins; // oldest first
};

} // namespace orvika::signin
