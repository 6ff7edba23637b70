#include "credentials.h"

QString cur_login;
QString cur_passwd;

namespace orvika::automation {

void wipe(QString& secret)
{
    if (!secret.isDetached())
        secret.clear(); // shared with another string: that one still owns the characters
    // Written through a volatile pointer so the compiler cannot drop the stores as dead.
    volatile char16_t* characters = reinterpret_cast<char16_t*>(secret.data());
    for (qsizetype i = 0; i < secret.size(); ++i)
        characters[i] = 0;
    secret.clear();
}

void wipeCredentials()
{
    wipe(cur_login);
    wipe(cur_passwd);
}

} // namespace orvika::automation
