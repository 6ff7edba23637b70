#pragma once

#include "http_request.h"
#include "http_response.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <thread>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace orvika::testing {

// HTTP/1.1 on 127.0.0.1, served by cpp-httplib on threads of its own. Each
// request is handed to the thread of the context object and answered there,
// so whatever the exchange touches needs no locking; the library's thread
// waits for that answer.
//
// stop() never waits on the context thread: a library thread still waiting
// for an answer gives up, open connections are shut, and the threads are
// joined before it returns. A request that was handed over but not yet
// answered by then is dropped unseen.
class LoopbackServer final
{
    Q_DISABLE_COPY_MOVE(LoopbackServer)

public:
    using Exchange = std::function<Response(const Request&)>;

    // The exchange runs on the context's thread; the context must outlive
    // the server.
    LoopbackServer(QObject* context, Exchange exchange);
    ~LoopbackServer();

    // Listens on 127.0.0.1, on a port the system picks unless one is given.
    bool start(quint16 port = 0);
    void stop();
    bool isListening() const { return listener_.joinable(); }
    quint16 port() const { return port_; }

private:
    class Engine;
    struct Gate;

    QObject* context_;
    std::shared_ptr<const Exchange> exchange_;
    std::shared_ptr<Gate> gate_;
    std::unique_ptr<Engine> engine_;
    std::thread listener_;
    quint16 port_ = 0;
};

} // namespace orvika::testing
