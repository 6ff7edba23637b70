#include "web_address.h"

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether the text begins with a scheme and its colon. "localhost:8765/" has the form of
// one too, but what follows its colon is a port number, which no scheme's address is.
bool startsWithScheme(QStringView text)
{
    qsizetype colon = 0;
    for (; colon < text.size() && text[colon] != u':'; ++colon) {
        const QChar c = text[colon];
        const bool allowed = isAsciiLetter(c)
            || (colon > 0 && (isAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.'));
        if (!allowed)
            return false;
    }
    if (colon == 0 || colon == text.size())
        return false;
    QStringView rest = text.sliced(colon + 1);
    qsizetype portEnd = 0;
    while (portEnd < rest.size() && isAsciiDigit(rest[portEnd]))
        ++portEnd;
    const bool portFollows = portEnd > 0
        && (portEnd == rest.size() || rest[portEnd] == u'/' || rest[portEnd] == u'?' || rest[portEnd] == u'#');
    return !portFollows;
}

} // namespace

std::optional<QUrl> webAddressFromText(const QString& text, const QUrl& homeUrl)
{
    // Blanks around the address are no part of it; the settings file drops them too.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QUrl url(startsWithScheme(trimmed) ? trimmed : homeUrl.scheme() + u"://"_s + trimmed);
    if (!isWebAddress(url))
        return std::nullopt;
    if (url.path().isEmpty())
        url.setPath(u"/"_s);
    return url;
}

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

QString notAWebAddressMessage(const QString& text)
{
    return u"«%1» не является веб-адресом"_s.arg(text);
}

} // namespace orvika::browser
