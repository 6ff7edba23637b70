#include "phone_push.h"

#include <browser/text_cut.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

using namespace Qt::StringLiterals;

namespace orvika::watcher {

namespace {

// ntfy keeps a message of up to 4096 bytes as text (a longer one turns into an attachment):
// a thousand code points take at most 4000 bytes of UTF-8.
constexpr qsizetype kTextLimit = 1000;
// A notice's title is a line; what a phone shows of it is shorter still.
constexpr qsizetype kTitleLimit = 250;
constexpr int kRedirectLimit = 5;

bool isWebScheme(const QString& scheme)
{
    return scheme == u"http"_s || scheme == u"https"_s;
}

bool hasCredentials(const QUrl& address)
{
    return !address.userName().isEmpty() || !address.password().isEmpty();
}

// Where a post goes, as a message may show it: never the user name, the password or a query
// (ntfy also takes a token there).
QString shown(const QUrl& address)
{
    return address.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

bool isPlainHeaderText(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    // ntfy would take such a text for an encoded word and decode it.
    return !text.contains(u"=?");
}

// HTTP header values are bytes that servers read as ASCII; ntfy decodes RFC 2047 encoded words
// ("=?UTF-8?B?…?="), so a Russian title goes as those. A word holds at most 75 characters, so
// the title is split between code points into words of at most 45 bytes of UTF-8 (60 in
// Base64); the blanks between encoded words are not part of the text.
QByteArray headerText(QStringView text)
{
    if (isPlainHeaderText(text))
        return text.toLatin1();
    constexpr qsizetype kWordBytes = 45;
    QByteArray encoded;
    QByteArray word;
    const auto flush = [&] {
        if (!encoded.isEmpty())
            encoded += ' ';
        encoded += "=?UTF-8?B?" + word.toBase64() + "?=";
        word.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QByteArray codePoint = text.sliced(i, pair ? 2 : 1).toUtf8();
        i += pair ? 2 : 1;
        if (word.size() + codePoint.size() > kWordBytes)
            flush();
        word += codePoint;
    }
    if (!word.isEmpty())
        flush();
    return encoded;
}

bool isSchemeAsSafe(const QUrl& from, const QUrl& to)
{
    return to.scheme() == from.scheme() || (from.scheme() == u"http"_s && to.scheme() == u"https"_s);
}

bool isSameServer(const QUrl& from, const QUrl& to)
{
    const auto port = [](const QUrl& address) { return address.port(address.scheme() == u"https"_s ? 443 : 80); };
    if (to.host() != from.host())
        return false;
    // The same server taking its posts over TLS instead.
    const bool upgraded = from.scheme() == u"http"_s && to.scheme() == u"https"_s && port(to) == 443;
    return port(to) == port(from) || upgraded;
}

QString reasonFor(const QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 401 || status == 403)
        return u"сервер ответил %1: нет доступа к теме (проверьте имя и токен в адресе)"_s.arg(status);
    if (status == 429)
        return u"сервер ответил 429: слишком много сообщений"_s;
    if (status >= 400)
        return u"сервер ответил %1"_s.arg(status);
    switch (reply.error()) {
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::ConnectionRefusedError:
        return u"сервер отклонил соединение"_s;
    case QNetworkReply::RemoteHostClosedError:
        return u"сервер закрыл соединение"_s;
    case QNetworkReply::HostNotFoundError:
        return u"сервер %1 не найден"_s.arg(reply.url().host());
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return u"нет ответа %1 секунд"_s.arg(PhonePush::kTransferTimeout.count());
    case QNetworkReply::SslHandshakeFailedError:
        return u"защищённое соединение не установлено (сертификат сервера?)"_s;
    case QNetworkReply::InsecureRedirectError:
        return u"сервер перенаправил на незащищённый адрес"_s;
    case QNetworkReply::TooManyRedirectsError:
        return u"слишком много перенаправлений"_s;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return u"нет сети"_s;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return u"прокси-сервер не пропустил"_s;
    default:
        return u"ошибка сети %1"_s.arg(int(reply.error()));
    }
}

} // namespace

PhonePush::PhonePush(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // The manager starts with an empty cookie jar and no cache, and the requests neither read
    // nor store cookies; it keeps no credentials between posts either.
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

PhonePush::~PhonePush()
{
    dropTheOneOnItsWay();
}

QString PhonePush::addressProblem(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl address(trimmed);
    if (!address.isValid())
        return u"адрес для телефона не читается как адрес"_s;
    if (!isWebScheme(address.scheme()))
        return u"адрес для телефона должен начинаться с http:// или https://"_s;
    if (address.host().isEmpty())
        return u"в адресе для телефона нет сервера"_s;
    if (address.hasFragment())
        return u"в адресе для телефона не должно быть «#»"_s;
    return {};
}

void PhonePush::setAddress(const QString& text)
{
    QUrl address;
    if (addressProblem(text).isEmpty())
        address = QUrl(text.trimmed());
    QByteArray authorization;
    if (hasCredentials(address)) {
        const QString pair = address.userName(QUrl::FullyDecoded) + u':' + address.password(QUrl::FullyDecoded);
        authorization = "Basic " + pair.toUtf8().toBase64();
    }
    const QUrl topic = address.adjusted(QUrl::RemoveUserInfo);
    // Another address starts afresh: its first failure is said, and what the old one answers
    // to the post on its way is no news of it.
    if (topic != m_topic || authorization != m_authorization) {
        m_failing = false;
        m_onItsWayToAnother = !m_onItsWay.isNull();
    }
    m_authorization = authorization;
    m_topic = topic;
    if (!isOn()) {
        m_waiting.clear();
        dropTheOneOnItsWay();
    }
}

void PhonePush::send(const QString& title, const QString& text, const QUrl& link)
{
    if (!isOn())
        return;
    if (qsizetype(m_waiting.size()) >= kQueueLimit)
        m_waiting.pop_front();
    m_waiting.push_back({title, text, link});
    sendNext();
}

void PhonePush::sendNext()
{
    if (m_onItsWay || m_waiting.empty() || !isOn())
        return;
    const Item item = m_waiting.front();
    m_waiting.pop_front();
    QNetworkReply* reply = m_network->post(requestFor(item), browser::cutText(item.text, kTextLimit).toUtf8());
    m_onItsWay = reply;
    m_refusedRedirect.clear();
    connect(reply, &QNetworkReply::redirected, this,
            [this, reply, from = m_topic](const QUrl& to) mutable { followOrRefuse(reply, from, to); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

QNetworkRequest PhonePush::requestFor(const Item& item) const
{
    QNetworkRequest request(m_topic);
    request.setTransferTimeout(int(std::chrono::milliseconds(kTransferTimeout).count()));
    request.setMaximumRedirectsAllowed(kRedirectLimit);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
    if (!m_authorization.isEmpty())
        request.setRawHeader("Authorization", m_authorization);
    const QString title = browser::cutText(item.title.simplified(), kTitleLimit);
    if (!title.isEmpty())
        request.setRawHeader("Title", headerText(title));
    if (item.link.isValid() && isWebScheme(item.link.scheme()))
        request.setRawHeader("Click", item.link.toEncoded(QUrl::RemoveUserInfo));
    return request;
}

// Qt's own policy follows a redirect to the same or a safer scheme, but would carry the
// Authorization header wherever the server points; so the same rule is kept here, and with
// credentials the post follows only to the same server.
void PhonePush::followOrRefuse(QNetworkReply* reply, QUrl& from, const QUrl& to)
{
    const QUrl target = from.resolved(to);
    if (!isSchemeAsSafe(from, target)) {
        m_refusedRedirect = u"сервер перенаправил на незащищённый адрес %1"_s.arg(shown(target));
        reply->abort();
    } else if (!m_authorization.isEmpty() && !isSameServer(from, target)) {
        m_refusedRedirect = u"сервер перенаправил на другой сервер (%1), имя и токен туда не отправлены"_s.arg(
            shown(target));
        reply->abort();
    } else {
        from = target;
        Q_EMIT reply->redirectAllowed();
    }
}

void PhonePush::finish(QNetworkReply* reply)
{
    reply->deleteLater();
    m_onItsWay.clear();
    const QString reason = m_refusedRedirect.isEmpty() ? reasonFor(*reply) : m_refusedRedirect;
    if (std::exchange(m_onItsWayToAnother, false)) {
        sendNext();
        return;
    }
    if (reason.isEmpty() && m_failing) {
        m_failing = false;
        Q_EMIT delivered();
    } else if (!reason.isEmpty() && !m_failing) {
        m_failing = true;
        Q_EMIT failed(u"Телефон: не отправлено — "_s + reason);
    }
    sendNext();
}

void PhonePush::dropTheOneOnItsWay()
{
    m_onItsWayToAnother = false;
    if (QNetworkReply* reply = m_onItsWay.data()) {
        m_onItsWay.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

} // namespace orvika::watcher
