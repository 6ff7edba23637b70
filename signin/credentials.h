#pragma once

#include <QString>

namespace orvika::signin {

// The login and password that the fill step types into the site, as last loaded or saved;
// empty when the program starts. The password is kept in characters of its own (see
// orvika::secrets::keepSecret), so that wiping reaches them, and both are wiped when the
// credentials are let go.
class Credentials final
{
    Q_DISABLE_COPY_MOVE(Credentials)

public:
    Credentials() = default;
    ~Credentials() { wipe(); }

    // Empties both, overwriting the characters that the program owns.
    void wipe() noexcept;

    QString cur_login;
    QString cur_passwd;
};

} // namespace orvika::signin
