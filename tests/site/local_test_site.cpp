/*
 * Keeps a record of the requests a loopback HTTP server passes in, and picks an answer for each.
 * The server calls receive(), which records the request, announces it and then asks answer() for
 * the response. Registered routes are tried first, then the fixture folder, then a 404. The record
 * outlives stop(), so tests can still query it afterwards.
 */
#include "local_test_site.h"

using namespace Qt::StringLiterals;

namespace orvika::testing {

LocalTestSite::LocalTestSite(QObject* parent)
    : QObject(parent)
    , server_(this, [this](const Request& request) { return receive(request); })
{
}

LocalTestSite::~LocalTestSite()
{
    stop();
}

bool LocalTestSite::start(quint16 port)
{
    return server_.start(port);
}

void LocalTestSite::stop()
{
    server_.stop();
}

bool LocalTestSite::isListening() const
{
    return server_.isListening();
}

quint16 LocalTestSite::port() const
{
    return server_.port();
}

QUrl LocalTestSite::url(const QString& path) const
{
    const QString slash = path.startsWith(u'/') ? QString() : u"/"_s;
    return QUrl(u"http://127.0.0.1:"_s + QString::number(port()) + slash + path);
}

void LocalTestSite::setPage(const QString& path, const QByteArray& utf8Body, const QByteArray& contentType)
{
    // Pages share one table with handlers, so the latest registration for a path replaces the
    // earlier one.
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

Response LocalTestSite::receive(const Request& request)
{
    // Recorded before the signal, so a slot already finds the request in requests(), even one that
    // ends in a 404.
    requests_.append(request);
    Q_EMIT requestReceived(request);
    // A slot may have stopped the site; the server then drops the answer.
    return isListening() ? answer(request) : Response{};
}

Response LocalTestSite::answer(const Request& request) const
{
    if (const auto handler = handlers_.constFind(request.path); handler != handlers_.cend())
        return (*handler)(request);
    // With no folder set this yields nothing.
    if (std::optional<Response> file = folder_.answer(request.path))
        return *std::move(file);
    return Response::notFound();
}

} // namespace orvika::testing
