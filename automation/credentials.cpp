/*
 * Owns the two global credential strings and empties both on request.
 */
#include "credentials.h"

#include "secret_text.h"

QString cur_login;
QString cur_passwd;

namespace orvika::automation {

void wipeCredentials()
{
    settings::wipe(cur_login);
    settings::wipe(cur_passwd);
}

} // namespace orvika::automation
