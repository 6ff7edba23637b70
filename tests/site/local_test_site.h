#pragma once

#include "fixture_folder.h"
#include "http_request.h"
#include "http_response.h"
#include "loopback_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace orvika::testing {

// A small HTTP/1.1 server on the loopback address for tests that drive the
// real browser engine. It serves pages and handlers that the test registers
// (or a fixture folder) and records every request it receives.
//
// The connections are served on threads of the HTTP library, but every
// request is recorded and answered on the thread that created the site; the
// engine lives in another process, so a test only has to keep the event loop
// turning (QTRY_VERIFY, QSignalSpy::wait) while the page loads.
class LocalTestSite final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalTestSite)

public:
    using Handler = std::function<Response(const Request&)>;

    explicit LocalTestSite(QObject* parent = nullptr);
    ~LocalTestSite() override;

    // Listens on 127.0.0.1, on a port the system picks unless one is given.
    bool start(quint16 port = 0);
    void stop();
    bool isListening() const;
    quint16 port() const;

    // The address of a path on this site, e.g. http://127.0.0.1:40123/login/.
    // The path may carry a query.
    QUrl url(const QString& path = QStringLiteral("/")) const;

    // Routes match the request's decoded path exactly, ignoring the query.
    // A handler wins over a page, and both over the fixture folder.
    void setPage(const QString& path, const QByteArray& utf8Body,
                 const QByteArray& contentType = QByteArrayLiteral("text/html; charset=utf-8"));
    void setHandler(const QString& path, Handler handler);
    void removeRoute(const QString& path);
    void servePagesFrom(const QString& dir);

    QList<Request> requests() const { return requests_; }
    QList<Request> requestsFor(const QString& path) const;
    // What one origin received when several host names lead to this server (the engine's
    // --host-resolver-rules map them to 127.0.0.1): the requests whose Host header names
    // the origin's host and port. Only the scheme of the address is not compared.
    QList<Request> requestsTo(const QUrl& origin) const;
    void clearRequests() { requests_.clear(); }

Q_SIGNALS:
    void requestReceived(const orvika::testing::Request& request);

private:
    Response receive(const Request& request);
    Response answer(const Request& request) const;

    QHash<QString, Handler> handlers_;
    FixtureFolder folder_;
    QList<Request> requests_;
    // Last, so that it stops before the routes and records go.
    LoopbackServer server_;
};

} // namespace orvika::testing
