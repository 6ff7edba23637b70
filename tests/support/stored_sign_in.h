#pragma once

#include "local_test_site.h"
#include <secrets/secret_text.h>
#include <settings/options.h>

#include <QString>

namespace orvika::testing {

// The home page with the entry link, the sign-in form, and the page after it.
inline void serveSignIn(LocalTestSite& site)
{
    site.setPage(QStringLiteral("/"), "<a href=\"/login/\">Вход</a>");
    site.setPage(QStringLiteral("/login/"), R"(<form action="/signin" method="post"><input id="login" name="login">
        <input id="passwd" name="passwd" type="password"><input type="submit" name="submit"></form>)");
    site.setPage(QStringLiteral("/signin"), "<p>ok</p>");
}

// Options that sign "bob" in with "hunter2" on `site` by themselves at start.
inline settings::Options automaticSignInOptions(const LocalTestSite& site)
{
    settings::Options options;
    options.url = site.url().toString();
    options.login = QStringLiteral("bob");
    secrets::keepSecret(options.password, QStringLiteral("hunter2"));
    options.automatic = true;
    options.delays.fill({QStringLiteral("300"), 300});
    return options;
}

} // namespace orvika::testing
