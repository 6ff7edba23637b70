/*
 * Plays the site side of a password sign-in through two handlers and one fixed page registered on
 * a LocalTestSite. A matching POST earns a cookie naming the current session generation, and the
 * notification handler compares later cookies with that number. Both handlers read this object's
 * members when a request arrives, so a setter or an added link shows on the next visit. They
 * capture this, so the object must live for as long as the site may call them.
 */
#include "notification_exchange.h"

#include "local_test_site.h"

using namespace Qt::StringLiterals;

namespace orvika::testing {

namespace {

const QByteArray kSignInForm = R"(<!doctype html><html><body><h1>Вход</h1>
<form action="/signin" method="post"><input id="login" name="login"><input id="passwd" name="passwd" type="password">
<input type="submit" name="submit" value="Войти"></form></body></html>)";

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

NotificationExchange::NotificationExchange(LocalTestSite& site, QObject* parent)
    : QObject(parent)
    , m_site(site)
{
    m_site.setPage(u"/login/"_s, kSignInForm);
    m_site.setHandler(u"/signin"_s, [this](const Request& request) {
        const QUrlQuery form = request.form();
        const bool accepted = !m_reject && form.queryItemValue(u"login"_s) == QLatin1StringView(kLogin)
            && form.queryItemValue(u"passwd"_s) == QLatin1StringView(kPassword);
        // A refused sign-in gets the form again and no cookie, so the visitor stays signed out.
        if (!accepted)
            return Response::html(kSignInForm);
        Response response = Response::redirect(u"/notification/"_s);
        response.headers.emplaceBack("Set-Cookie", "sid=" + QByteArray::number(m_sessionGeneration) + "; Path=/");
        return response;
    });
    m_site.setHandler(u"/notification/"_s, [this](const Request& request) {
        // Tested before the session, so a forced status also reaches visitors who are not signed
        // in.
        if (m_status != 0)
            return Response{m_status, {}, "<p>error</p>"};
        if (!m_openToAll && !hasSession(request.header("cookie")))
            return Response::redirect(u"/login/"_s, 302);
        QByteArray body = "<!doctype html><html><body><h1>Уведомления</h1>";
        for (const auto& [path, text] : std::as_const(m_links))
            body += "<p><a href=\"" + escaped(path) + "\" target=\"_blank\">" + escaped(text) + "</a></p>";
        body += "<p><a href=\"/\">Все заказы</a></p></body></html>";
        return Response::html(body);
    });
}

void NotificationExchange::addNotification(const QString& path, const QString& text)
{
    m_links.append({path, text});
}

void NotificationExchange::expireSessions()
{
    // A browser still holding sid=1 no longer matches once the generation is 2; signing in again
    // hands out sid=2.
    ++m_sessionGeneration;
}

int NotificationExchange::signInsReceived() const
{
    return int(m_site.requestsFor(u"/signin"_s).size());
}

bool NotificationExchange::hasSession(const QByteArray& cookieHeader) const
{
    // Whole name=value pieces are compared: "a=b; sid=1" splits into "a=b" and " sid=1", whose
    // trimmed form matches generation 1, while "sid=12" does not.
    const QByteArray wanted = "sid=" + QByteArray::number(m_sessionGeneration);
    for (const QByteArray& cookie : cookieHeader.split(';')) {
        if (cookie.trimmed() == wanted)
            return true;
    }
    return false;
}

} // namespace orvika::testing
