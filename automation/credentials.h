#pragma once

#include <QString>

// The login and password that the fill step types into the site, as last loaded or saved;
// empty when the program starts.
extern QString cur_login;
extern QString cur_passwd;

namespace orvika::automation {

// Overwrites the text's characters before letting it go, so that no copy of a secret stays
// readable in memory after the program is done with it.
void wipe(QString& secret);

// Empties both credentials; the program does this when it ends.
void wipeCredentials();

} // namespace orvika::automation
