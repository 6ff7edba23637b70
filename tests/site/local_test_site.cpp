#include "local_test_site.h"

#include "request_parser.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

using namespace Qt::StringLiterals;

namespace orvika::testing {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool hasHeader(const Response& response, QByteArrayView name)
{
    for (const auto& entry : response.headers) {
        if (name.compare(entry.first, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

LocalTestSite::LocalTestSite(QObject* parent)
    : QObject(parent)
    , server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &LocalTestSite::acceptConnections);
}

LocalTestSite::~LocalTestSite()
{
    stop();
}

bool LocalTestSite::start(quint16 port)
{
    if (server_->isListening())
        return true;
    return server_->listen(QHostAddress::LocalHost, port);
}

void LocalTestSite::stop()
{
    server_->close();
    // Accepted sockets are children of the server. They may be in the middle
    // of a read higher up the stack, so they are closed now and freed later.
    const QList<QTcpSocket*> sockets = server_->findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool LocalTestSite::isListening() const
{
    return server_->isListening();
}

quint16 LocalTestSite::port() const
{
    return server_->serverPort();
}

QUrl LocalTestSite::url(const QString& path) const
{
    const QString slash = path.startsWith(u'/') ? QString() : u"/"_s;
    return QUrl(u"http://127.0.0.1:"_s + QString::number(port()) + slash + path);
}

void LocalTestSite::setPage(const QString& path, const QByteArray& utf8Body, const QByteArray& contentType)
{
    setHandler(path, [utf8Body, contentType](const Request&) {
        return Response{200, {{"Content-Type", contentType}}, utf8Body};
    });
}

void LocalTestSite::setHandler(const QString& path, Handler handler)
{
    handlers_.insert(path, std::move(handler));
}

void LocalTestSite::removeRoute(const QString& path)
{
    handlers_.remove(path);
}

void LocalTestSite::servePagesFrom(const QString& dir)
{
    folder_ = FixtureFolder(dir);
}

QList<Request> LocalTestSite::requestsFor(const QString& path) const
{
    QList<Request> matching;
    for (const Request& request : requests_) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

QList<Request> LocalTestSite::requestsTo(const QUrl& origin) const
{
    const int defaultPort = origin.scheme() == u"https"_s ? 443 : 80;
    QList<Request> matching;
    for (const Request& request : requests_) {
        const QUrl named(origin.scheme() + u"://"_s + QString::fromLatin1(request.header("host")));
        if (named.host() == origin.host() && named.port(defaultPort) == origin.port(defaultPort))
            matching.append(request);
    }
    return matching;
}

void LocalTestSite::acceptConnections()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // The parser lives as long as the connection: the lambda owns it and
        // is dropped together with the socket.
        auto parser = std::make_shared<RequestParser>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, parser] { readFrom(socket, *parser); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            readFrom(socket, *parser);
    }
}

void LocalTestSite::readFrom(QTcpSocket* socket, RequestParser& parser)
{
    // A test's slot or handler may stop the site, which closes this socket
    // (and frees it later); nothing may touch the socket or the parser then.
    const QPointer<QTcpSocket> guard(socket);

    const QByteArray bytes = socket->readAll();
    bytesReceived_ += bytes.size();
    parser.feed(bytes);

    while (std::optional<Request> request = parser.takeRequest()) {
        requests_.append(*request);
        Q_EMIT requestReceived(*request);
        if (!guard || !socket->isOpen())
            return;

        const Response response = answer(*request);
        if (!guard || !socket->isOpen())
            return;

        const bool keepAlive = wantsKeepAlive(*request);
        socket->write(serialize(*request, response, keepAlive));
        if (!keepAlive) {
            socket->disconnectFromHost();
            return;
        }
    }

    if (parser.hasFailed()) {
        const Response bad{400, {{"Content-Type", "text/plain; charset=utf-8"}}, "Bad request\n"};
        socket->write(serialize(Request{}, bad, false));
        socket->disconnectFromHost();
    }
}

Response LocalTestSite::answer(const Request& request) const
{
    if (const auto handler = handlers_.constFind(request.path); handler != handlers_.cend())
        return (*handler)(request);
    if (std::optional<Response> file = folder_.answer(request.path))
        return *std::move(file);
    return Response::notFound();
}

bool LocalTestSite::wantsKeepAlive(const Request& request)
{
    const QByteArray connection = request.header("connection").toLower();
    if (request.version == "HTTP/1.0")
        return connection.contains("keep-alive");
    return !connection.contains("close");
}

QByteArray LocalTestSite::serialize(const Request& request, Response response, bool keepAlive)
{
    // Informational, 204 and 304 answers carry no body and no length.
    const bool bodyless = response.status < 200 || response.status == 204 || response.status == 304;
    if (!bodyless && !hasHeader(response, "content-type"))
        response.headers.emplaceBack("Content-Type", "text/html; charset=utf-8");
    if (!hasHeader(response, "cache-control"))
        response.headers.emplaceBack("Cache-Control", "no-store");

    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    if (!bodyless)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    if (!bodyless && request.method != "HEAD")
        out += response.body;
    return out;
}

} // namespace orvika::testing
