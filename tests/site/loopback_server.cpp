#include "loopback_server.h"

#include <QByteArrayView>
#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include <httplib.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace orvika::testing {

namespace {

// Each open connection holds a library thread, and the engine keeps up to six
// idle ones per host name; tests lead several host names here.
constexpr std::size_t kThreads = 32;
constexpr std::size_t kMaxBodySize = 16 * 1024 * 1024;
constexpr int kIdleTimeoutSeconds = 5;
constexpr int kIdleTimeoutMs = kIdleTimeoutSeconds * 1000;
constexpr int kTransferTimeoutMs = 5000;
constexpr std::size_t kRequestsPerConnection = 1000;

bool waitFor(int socket, short events, int timeoutMs)
{
    pollfd entry{socket, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// One accepted connection as the library reads and writes it. Its buffer lives
// as long as the connection, so bytes read past the end of one request (a
// pipelined client) are still there for the next.
class Connection final : public httplib::Stream
{
public:
    explicit Connection(int socket)
        : socket_(socket)
    {
    }

    // True once a request has begun to arrive, or the peer has closed (which
    // the next read reports); false when the connection stays idle too long.
    bool awaitRequest() const { return buffered() || waitFor(socket_, POLLIN, kIdleTimeoutMs); }

    bool is_readable() const override { return buffered() || waitFor(socket_, POLLIN, kTransferTimeoutMs); }
    bool is_writable() const override { return waitFor(socket_, POLLOUT, kTransferTimeoutMs); }

    ssize_t read(char* data, size_t size) override
    {
        if (!buffered()) {
            if (!is_readable())
                return -1;
            buffer_.resize(16 * 1024);
            ssize_t got = 0;
            do {
                got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
            } while (got < 0 && errno == EINTR);
            buffer_.resize(got > 0 ? static_cast<size_t>(got) : 0);
            next_ = 0;
            if (got <= 0)
                return got;
        }
        const size_t count = std::min(size, buffer_.size() - next_);
        std::copy_n(buffer_.data() + next_, count, data);
        next_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* data, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t sent = 0;
        do {
            sent = ::send(socket_, data, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    // Only for the addresses the library files among the request's headers,
    // which the record leaves out.
    void get_remote_ip_and_port(std::string&, int&) const override {}
    void get_local_ip_and_port(std::string&, int&) const override {}

    socket_t socket() const override { return socket_; }

private:
    bool buffered() const { return next_ < buffer_.size(); }

    int socket_;
    std::string buffer_;
    size_t next_ = 0;
};

bool hasHeader(const Response& response, QByteArrayView name)
{
    for (const auto& entry : response.headers) {
        if (name.compare(entry.first, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Request toRequest(const httplib::Request& in)
{
    Request out;
    out.method = QByteArray::fromStdString(in.method);
    out.target = QByteArray::fromStdString(in.target);
    out.version = QByteArray::fromStdString(in.version);
    const qsizetype question = out.target.indexOf('?');
    out.path = QUrl::fromPercentEncoding(question < 0 ? out.target : out.target.left(question));
    if (question >= 0)
        out.query = decodeFormEncoded(QByteArrayView(out.target).sliced(question + 1));
    for (const auto& [name, value] : in.headers) {
        // The library files the two ends' addresses among the headers; the
        // client sent none of them.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        out.headers.emplaceBack(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
    }
    out.body = QByteArray::fromStdString(in.body);
    return out;
}

void fill(httplib::Response& out, Response in)
{
    // Informational, 204 and 304 answers carry no body.
    const bool bodyless = in.status < 200 || in.status == 204 || in.status == 304;
    if (!bodyless && !hasHeader(in, "content-type"))
        in.headers.emplaceBack("Content-Type", "text/html; charset=utf-8");
    // So that every reload reaches the site and is recorded.
    if (!hasHeader(in, "cache-control"))
        in.headers.emplaceBack("Cache-Control", "no-store");

    out.status = in.status;
    std::optional<std::string> contentType;
    for (const auto& [name, value] : in.headers) {
        if (!contentType && QByteArrayView(name).compare("content-type", Qt::CaseInsensitive) == 0)
            contentType = value.toStdString();
        else
            out.headers.emplace(name.toStdString(), value.toStdString());
    }
    if (bodyless || in.body.isEmpty()) {
        if (contentType)
            out.set_header("Content-Type", *contentType);
        return;
    }
    // Given its length up front, the library sends the body as it is; a body
    // it holds itself it would compress for a client that accepts gzip, and
    // pages are to reach the engine exactly as the test wrote them.
    const auto size = static_cast<size_t>(in.body.size());
    out.set_content_provider(size, contentType.value_or(std::string()),
                             [body = std::move(in.body)](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body.constData() + offset, length);
                             });
}

} // namespace

// What the library's threads share with the site's: the connections still
// open, and whether the server is closing.
struct LoopbackServer::Gate
{
    std::mutex mutex;
    std::condition_variable answered;
    bool closing = false;
    std::set<int> connections;
};

class LoopbackServer::Engine final : public httplib::Server
{
public:
    explicit Engine(std::shared_ptr<Gate> gate)
        : gate_(std::move(gate))
    {
    }

    // Unlike stop(), works whether or not the listening loop has begun: a loop
    // that begins later finds no socket and ends at once.
    void closeListeningSocket()
    {
        const socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
        if (listening != INVALID_SOCKET) {
            ::shutdown(listening, SHUT_RDWR);
            ::close(listening);
        }
    }

private:
    // Serves one connection; the socket is closed under the gate's lock, so
    // stop() never shuts a number the system has already handed out again.
    bool process_and_close_socket(socket_t socket) override
    {
        {
            const std::lock_guard lock(gate_->mutex);
            if (gate_->closing) {
                ::close(socket);
                return false;
            }
            gate_->connections.insert(socket);
        }

        Connection connection(socket);
        bool served = false;
        for (std::size_t count = 1; count <= kRequestsPerConnection && !closing() && connection.awaitRequest();
             ++count) {
            bool closed = false;
            served = process_request(connection, count == kRequestsPerConnection, closed, nullptr);
            if (!served || closed)
                break;
        }

        const std::lock_guard lock(gate_->mutex);
        gate_->connections.erase(socket);
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
        return served;
    }

    bool closing() const
    {
        const std::lock_guard lock(gate_->mutex);
        return gate_->closing;
    }

    std::shared_ptr<Gate> gate_;
};

LoopbackServer::LoopbackServer(QObject* context, Exchange exchange)
    : context_(context)
    , exchange_(std::make_shared<const Exchange>(std::move(exchange)))
{
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

bool LoopbackServer::start(quint16 port)
{
    if (isListening())
        return true;

    auto gate = std::make_shared<Gate>();
    auto engine = std::make_unique<Engine>(gate);
    engine->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    engine->set_payload_max_length(kMaxBodySize);
    engine->set_tcp_nodelay(true);
    // The library only advertises these in its Keep-Alive header; Engine's own
    // connection loop keeps to them.
    engine->set_keep_alive_timeout(kIdleTimeoutSeconds);
    engine->set_keep_alive_max_count(kRequestsPerConnection);
    // As QTcpServer does: reuse a port in TIME_WAIT, but never share one
    // another program listens on.
    engine->set_socket_options([](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    const auto answer = [context = context_, exchange = exchange_, gate](const httplib::Request& in,
                                                                         httplib::Response& out) {
        struct Pending
        {
            Request request;
            std::optional<Response> response;
            bool abandoned = false;
        };
        auto pending = std::make_shared<Pending>();
        pending->request = toRequest(in);

        QMetaObject::invokeMethod(
            context,
            [exchange, gate, pending] {
                {
                    const std::lock_guard lock(gate->mutex);
                    if (pending->abandoned || gate->closing)
                        return;
                }
                Response response = (*exchange)(pending->request);
                {
                    const std::lock_guard lock(gate->mutex);
                    pending->response = std::move(response);
                }
                gate->answered.notify_all();
            },
            Qt::QueuedConnection);

        std::unique_lock lock(gate->mutex);
        gate->answered.wait(lock, [&] { return pending->response.has_value() || gate->closing; });
        if (!pending->response) {
            pending->abandoned = true;
            out.status = 503;
            return;
        }
        fill(out, *std::move(pending->response));
    };
    const std::string anyPath = "[\\s\\S]*";
    engine->Get(anyPath, answer);
    engine->Post(anyPath, answer);
    engine->Put(anyPath, answer);
    engine->Patch(anyPath, answer);
    engine->Delete(anyPath, answer);
    engine->Options(anyPath, answer);

    int bound = -1;
    if (port == 0)
        bound = engine->bind_to_any_port("127.0.0.1");
    else if (engine->bind_to_port("127.0.0.1", port))
        bound = port;
    if (bound <= 0)
        return false;

    gate_ = std::move(gate);
    engine_ = std::move(engine);
    port_ = static_cast<quint16>(bound);
    listener_ = std::thread([engine = engine_.get()] { engine->listen_after_bind(); });
    return true;
}

void LoopbackServer::stop()
{
    if (!isListening())
        return;

    {
        const std::lock_guard lock(gate_->mutex);
        gate_->closing = true;
        for (const int socket : gate_->connections)
            ::shutdown(socket, SHUT_RDWR);
    }
    gate_->answered.notify_all();
    engine_->closeListeningSocket();
    listener_.join();

    engine_.reset();
    gate_.reset();
    port_ = 0;
}

} // namespace orvika::testing
