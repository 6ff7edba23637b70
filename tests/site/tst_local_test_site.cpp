/*
 * Exercises LocalTestSite over real loopback connections, checking both what a client receives and
 * what the site records. Ordinary requests go through QNetworkAccessManager; RawClient writes its
 * own bytes where exact targets, Host values or connection state matter. The site answers on the
 * thread that runs the tests, so every wait for an answer has to turn the event loop, as
 * QSignalSpy::wait() and the QTRY macros do. Each test run gets a new site and a new network
 * manager, so no pages, records or cookies carry over.
 */
#include "local_test_site.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace orvika::testing;

namespace {

// A raw client for what QNetworkAccessManager will not send: a path that
// climbs out of the folder, Host headers of its own, a connection held open.
struct RawClient
{
    QTcpSocket socket;
    QByteArray received;

    explicit RawClient(quint16 port)
    {
        // Bytes are collected only while the event loop turns. The lambda holds this object's
        // address, so a client has to stay where it was built.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
};

// The size of the first complete response in the bytes received so far, or
// zero while it is still arriving. QTRY_VERIFY evaluates its condition once
// more after it holds, so the waiting check must not consume anything.
qsizetype completeResponseSize(const QByteArray& received)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return 0;
    // Stays zero when the head names no length, so such a response counts as complete at its blank
    // line.
    qsizetype length = 0;
    for (const QByteArray& line : received.left(headEnd).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With headEnd at 40 and a length of 5 the total is 49,
    // so 48 received bytes still give zero.
    const qsizetype total = headEnd + 4 + length;
    return received.size() < total ? 0 : total;
}

bool hasResponse(const QByteArray& received)
{
    return completeResponseSize(received) > 0;
}

QByteArray takeResponse(QByteArray& received)
{
    // Call it once hasResponse() holds; before that the size is zero, so nothing is removed and
    // the result is empty. Bytes of a following response stay in the buffer for the next call.
    const qsizetype size = completeResponseSize(received);
    const QByteArray response = received.left(size);
    received.remove(0, size);
    return response;
}

QByteArray getRequest(const QByteArray& target, const QByteArray& extraHeaders = {})
{
    // Each extra header must bring its own CRLF, since the last "\r\n" here is the blank line that
    // ends the head.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

} // namespace

// Qt Test runs the private slots as tests. One with a matching _data slot runs once per row, and
// init() and cleanup() surround every row, not just every function.
class LocalTestSiteTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void url_pointsAtTheLoopbackPort_data();
    void url_pointsAtTheLoopbackPort();
    void registeredPage_isServedAndTheRequestRecorded();
    void postedForm_isRecordedDecoded_data();
    void postedForm_isRecordedDecoded();
    void cookieSetByAHandler_comesBackOnTheNextRequest();
    void unknownPath_answersNotFound_data();
    void unknownPath_answersNotFound();
    void fixtureFolder_mapsPathsToFiles_data();
    void fixtureFolder_mapsPathsToFiles();
    void fixtureFolder_neverServesAFileOutsideIt();
    void requestsTo_tellsTheHostNamesThatLeadHereApart();
    void stop_closesTheListeningPort();
    void stop_whileARequestWaitsForTheSite_dropsIt_data();
    void stop_whileARequestWaitsForTheSite_dropsIt();

private:
    QNetworkReply* finished(QNetworkReply* reply);

    std::unique_ptr<LocalTestSite> site_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

void LocalTestSiteTest::init()
{
    site_ = std::make_unique<LocalTestSite>();
    // Without a port argument the system picks a free one, so parallel runs do not collide. If
    // this check fails, Qt Test skips the test function itself.
    QVERIFY(site_->start());
    network_ = std::make_unique<QNetworkAccessManager>();
    // Whatever proxy the environment names, the tests talk to 127.0.0.1 directly.
    network_->setProxy(QNetworkProxy::NoProxy);
}

void LocalTestSiteTest::cleanup()
{
    // The manager goes first and takes its replies with it, so the client side is gone before the
    // server shuts down.
    network_.reset();
    site_.reset();
}

// Waits for a reply and hands it back, so a test can wrap the request in one expression. A timeout
// is not reported here; it shows in the caller's checks of the reply.
QNetworkReply* LocalTestSiteTest::finished(QNetworkReply* reply)
{
    // Ties the reply's lifetime to the manager, so tests never delete replies themselves.
    reply->setParent(network_.get());
    QSignalSpy done(reply, &QNetworkReply::finished);
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // use up the full ten seconds.
    if (!reply->isFinished())
        done.wait(10000);
    return reply;
}

void LocalTestSiteTest::url_pointsAtTheLoopbackPort_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedPath");

    QTest::newRow("root") << u"/"_s << u"/"_s;
    // A path without a leading slash is taken from the root, so "notification/" becomes
    // "/notification/".
    QTest::newRow("relative") << u"notification/"_s << u"/notification/"_s;
    QTest::newRow("with query") << u"/a.html?b=c"_s << u"/a.html?b=c"_s;
}

void LocalTestSiteTest::url_pointsAtTheLoopbackPort()
{
    QFETCH(QString, path);
    QFETCH(QString, expectedPath);

    QVERIFY(site_->port() != 0);
    QCOMPARE(site_->url(path).toString(), u"http://127.0.0.1:"_s + QString::number(site_->port()) + expectedPath);
}

void LocalTestSiteTest::registeredPage_isServedAndTheRequestRecorded()
{
    const QByteArray page = "<html><body><a href=\"/login/\">Вход</a></body></html>";
    site_->setPage(u"/hello/"_s, page);
    // Created before the request goes out, since a spy sees only signals emitted after its
    // construction.
    QSignalSpy received(site_.get(), &LocalTestSite::requestReceived);

    // The page is registered without a query, so this also checks that "?from=test" plays no part
    // in finding it.
    QNetworkReply* reply = finished(network_->get(QNetworkRequest(site_->url(u"/hello/?from=test"_s))));

    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), u"text/html; charset=utf-8"_s);
    QCOMPARE(reply->readAll(), page);

    QCOMPARE(received.size(), 1);
    QCOMPARE(site_->requests().size(), 1);
    const Request request = site_->requests().constFirst();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, u"/hello/"_s);
    QCOMPARE(request.query.queryItemValue(u"from"_s), u"test"_s);
    // The port belongs to the Host value because it is not the default one for http.
    QCOMPARE(request.header("Host"), "127.0.0.1:" + QByteArray::number(site_->port()));
    QCOMPARE(received.constFirst().constFirst().value<Request>().path, u"/hello/"_s);
}

void LocalTestSiteTest::postedForm_isRecordedDecoded_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("passwd");

    QTest::newRow("latin") << QByteArray("login=ivan&passwd=secret") << u"ivan"_s << u"secret"_s;
    // The plus sign must turn into a space while %D0%98 and its neighbours decode as UTF-8 byte
    // pairs.
    QTest::newRow("cyrillic, plus as space")
        << QByteArray("login=%D0%98%D0%B2%D0%B0%D0%BD+%D0%9F%D0%B5%D1%82%D1%80%D0%BE%D0%B2&passwd=%D1%91")
        << u"Иван Петров"_s << u"ё"_s;
    // Fields must be split before they are decoded: a%2Bb%26c%3Dd becomes a+b&c=d, and decoding
    // first would cut the value at the '&' and turn the plus into a space.
    QTest::newRow("escaped delimiters") << QByteArray("login=a%2Bb%26c%3Dd&passwd=%25") << u"a+b&c=d"_s << u"%"_s;
    // A null QString compares equal to an empty one, so these rows accept either.
    QTest::newRow("empty values") << QByteArray("login=&passwd=") << QString() << QString();
}

void LocalTestSiteTest::postedForm_isRecordedDecoded()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, login);
    QFETCH(QString, passwd);

    // Echoing the login back shows that the handler sees the same decoded form that is later read
    // from the record.
    site_->setHandler(u"/login/"_s, [](const Request& request) {
        return Response::html("<p>" + request.form().queryItemValue(u"login"_s, QUrl::FullyDecoded).toUtf8() + "</p>");
    });

    QNetworkRequest post(site_->url(u"/login/"_s));
    post.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    QNetworkReply* reply = finished(network_->post(post, body));

    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(QString::fromUtf8(reply->readAll()), u"<p>"_s + login + u"</p>"_s);
    const QList<Request> posts = site_->requestsFor(u"/login/"_s);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.constFirst().method, QByteArray("POST"));
    QCOMPARE(posts.constFirst().body, body);
    const QUrlQuery form = posts.constFirst().form();
    QCOMPARE(form.queryItemValue(u"login"_s, QUrl::FullyDecoded), login);
    QCOMPARE(form.queryItemValue(u"passwd"_s, QUrl::FullyDecoded), passwd);
}

void LocalTestSiteTest::cookieSetByAHandler_comesBackOnTheNextRequest()
{
    site_->setHandler(u"/login/"_s, [](const Request&) {
        Response response = Response::redirect(u"/notification/"_s);
        response.headers.emplaceBack("Set-Cookie", "sid=abc123; Path=/; HttpOnly");
        return response;
    });
    site_->setHandler(u"/notification/"_s,
                      [](const Request& request) { return Response::html(request.cookie(u"sid"_s).toUtf8()); });

    QNetworkRequest post(site_->url(u"/login/"_s));
    post.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    // One post() covers two requests: the manager follows the redirect itself and keeps the cookie
    // in its jar, so the reply ends at /notification/.
    QNetworkReply* reply = finished(network_->post(post, QByteArray("login=ivan")));

    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->url(), site_->url(u"/notification/"_s));
    QCOMPARE(reply->readAll(), QByteArray("abc123"));
    // The first request must carry no cookie, which proves that the value seen later came from the
    // handler's answer.
    QCOMPARE(site_->requestsFor(u"/login/"_s).constFirst().cookie(u"sid"_s), QString());
    QCOMPARE(site_->requestsFor(u"/notification/"_s).constFirst().cookie(u"sid"_s), u"abc123"_s);
}

void LocalTestSiteTest::unknownPath_answersNotFound_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("unregistered") << u"/missing"_s;
    QTest::newRow("favicon") << u"/favicon.ico"_s;
    // Pages match by their whole path, so /hello/ does not answer for what lies below it.
    QTest::newRow("below a page") << u"/hello/more"_s;
}

void LocalTestSiteTest::unknownPath_answersNotFound()
{
    QFETCH(QString, path);
    site_->setPage(u"/hello/"_s, "hello");

    QNetworkReply* reply = finished(network_->get(QNetworkRequest(site_->url(path))));

    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    // A request that finds no page is still recorded, so a test can notice unexpected fetches.
    QCOMPARE(site_->requestsFor(path).size(), 1);
}

void LocalTestSiteTest::fixtureFolder_mapsPathsToFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("contentType");

    QTest::newRow("root index") << u"/"_s << 200 << QByteArray("root") << u"text/html; charset=utf-8"_s;
    QTest::newRow("folder index") << u"/x/"_s << 200 << QByteArray("x") << u"text/html; charset=utf-8"_s;
    QTest::newRow("file") << u"/a.html"_s << 200 << QByteArray("a") << u"text/html; charset=utf-8"_s;
    QTest::newRow("style sheet") << u"/x/s.css"_s << 200 << QByteArray("p{}") << u"text/css; charset=utf-8"_s;
    QTest::newRow("file with a query") << u"/a.html?x=1"_s << 200 << QByteArray("a") << u"text/html; charset=utf-8"_s;
    // For the 404 rows the body and type columns are placeholders; the test compares them only
    // when the status is 200.
    QTest::newRow("missing file") << u"/b.html"_s << 404 << QByteArray() << QString();
    QTest::newRow("file named as a folder") << u"/a.html/"_s << 404 << QByteArray() << QString();
}

void LocalTestSiteTest::fixtureFolder_mapsPathsToFiles()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, contentType);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(u"x"_s));
    // The file closes as the lambda returns, so its content is on disk before the site is asked
    // for it. A short write makes the result false.
    const auto write = [&dir](const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    QVERIFY(write(u"index.html"_s, "root"));
    QVERIFY(write(u"x/index.html"_s, "x"));
    QVERIFY(write(u"x/s.css"_s, "p{}"));
    QVERIFY(write(u"a.html"_s, "a"));
    site_->servePagesFrom(dir.path());

    QNetworkReply* reply = finished(network_->get(QNetworkRequest(site_->url(path))));

    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    if (status == 200) {
        QCOMPARE(reply->readAll(), body);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), contentType);
    }
}

void LocalTestSiteTest::fixtureFolder_neverServesAFileOutsideIt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(u"pages/x"_s));
    QFile secret(dir.filePath(u"secret.html"_s));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    // Closing flushes the text, so the file really exists and the 404 below cannot come from a
    // missing target.
    secret.close();
    site_->servePagesFrom(dir.filePath(u"pages"_s));

    // A browser folds "..", so the raw client sends what an attacker would.
    RawClient client(site_->port());
    // Both requests travel in one write, and the socket buffers them until it is connected.
    // HTTP/1.1 answers come in request order, so the first response belongs to the climbing path.
    client.socket.write(getRequest("/../secret.html") + getRequest("/x"));

    QTRY_VERIFY(hasResponse(client.received));
    QVERIFY(takeResponse(client.received).startsWith("HTTP/1.1 404 "));

    QTRY_VERIFY(hasResponse(client.received));
    const QByteArray folder = takeResponse(client.received);
    // A folder asked for without its final slash is redirected, so relative links on its index
    // page resolve inside the folder.
    QVERIFY(folder.startsWith("HTTP/1.1 301 "));
    QVERIFY(folder.contains("\r\nLocation: /x/\r\n"));
}

void LocalTestSiteTest::requestsTo_tellsTheHostNamesThatLeadHereApart()
{
    site_->setPage(u"/a"_s, "a");
    RawClient client(site_->port());
    const QByteArray port = QByteArray::number(site_->port());
    // Three requests on one connection that differ only in Host: a name with the port, a subdomain
    // in mixed case, and the name without a port.
    client.socket.write("GET /a HTTP/1.1\r\nHost: exchange.test:" + port
                        + "\r\n\r\n"
                          "GET /a HTTP/1.1\r\nHost: SUB.exchange.test:"
                        + port
                        + "\r\n\r\n"
                          "GET /a HTTP/1.1\r\nHost: exchange.test\r\n\r\n");
    // Waits for the records rather than the answers, which this test never reads.
    QTRY_COMPARE(site_->requests().size(), 3);

    const auto count = [this](const QString& origin) { return site_->requestsTo(QUrl(origin)).size(); };
    // Each origin must find exactly one request: a subdomain does not count for its parent, SUB
    // matches sub, and a missing port is not the same as the site's own.
    QCOMPARE(count(u"http://exchange.test:"_s + QString::fromLatin1(port)), 1);
    QCOMPARE(count(u"http://sub.exchange.test:"_s + QString::fromLatin1(port)), 1);
    QCOMPARE(count(u"http://exchange.test"_s), 1);
    QCOMPARE(count(u"http://other.test:"_s + QString::fromLatin1(port)), 0);
}

void LocalTestSiteTest::stop_closesTheListeningPort()
{
    site_->setPage(u"/a"_s, "a");
    RawClient client(site_->port());
    QSignalSpy disconnected(&client.socket, &QTcpSocket::disconnected);
    QTRY_COMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    client.socket.write(getRequest("/a"));
    // Once the request is recorded, the connection is known to have reached the site, so stop()
    // has an open connection to shut and not just a listening port.
    QTRY_COMPARE(site_->requests().size(), 1);

    site_->stop();

    QVERIFY(!site_->isListening());
    // The socket learns of the closing only through the event loop, hence a retrying check where
    // isListening() could be read at once.
    QTRY_COMPARE(disconnected.size(), 1);
}

void LocalTestSiteTest::stop_whileARequestWaitsForTheSite_dropsIt_data()
{
    QTest::addColumn<bool>("fromASlot");

    QTest::newRow("stopped by a slot") << true;
    QTest::newRow("site destroyed") << false;
}

void LocalTestSiteTest::stop_whileARequestWaitsForTheSite_dropsIt()
{
    QFETCH(bool, fromASlot);
    site_->setPage(u"/a"_s, "a");
    RawClient client(site_->port());
    QSignalSpy disconnected(&client.socket, &QTcpSocket::disconnected);
    QTRY_COMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    // Sender and receiver share a thread, so the slot runs directly inside the emission, while the
    // library's thread is still waiting for this request's answer. A stop() that waited for that
    // thread to finish normally would hang here.
    if (fromASlot)
        connect(site_.get(), &LocalTestSite::requestReceived, site_.get(), [this] { site_->stop(); });

    client.socket.write(getRequest("/a"));

    if (fromASlot) {
        // The stop happens within the same event that records the request, so once the count is
        // seen the listening check needs no retry.
        QTRY_COMPARE(site_->requests().size(), 1);
        QVERIFY(!site_->isListening());
    } else {
        // The library reads the request on a thread of its own while this one
        // turns no events, so the site goes at some point of the exchange.
        QVERIFY(client.socket.waitForBytesWritten(10000));
        site_.reset();
    }
    QTRY_COMPARE(disconnected.size(), 1);
    // The client must see a bare disconnect: neither the page nor an error response may have been
    // sent.
    QVERIFY(client.received.isEmpty());
}

// Supplies a QCoreApplication, whose event loop the sockets need, without requiring a display. The
// moc include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(LocalTestSiteTest)
#include "tst_local_test_site.moc"
