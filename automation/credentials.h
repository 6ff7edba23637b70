#pragma once

#include <QString>

// The login and password that the fill step types into the site, as last loaded or saved;
// empty when the program starts. The password's characters are the program's own (see
// orvika::settings::keepSecret), so that wiping it reaches them.
extern QString cur_login;
extern QString cur_passwd;

namespace orvika::automation {

// Empties both credentials, overwriting the password's characters; the program does this
// when it ends.
void wipeCredentials();

} // namespace orvika::automation
