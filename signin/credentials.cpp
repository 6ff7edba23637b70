/*
 * Empties both strings in place; the destructor runs this too.
 */
#include "credentials.h"

#include <secrets/secret_text.h>

namespace orvika::signin {

void Credentials::wipe() noexcept
{
    secrets::wipe(cur_login);
    secrets::wipe(cur_passwd);
}

} // namespace orvika::signin
