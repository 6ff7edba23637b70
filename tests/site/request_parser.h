#pragma once

#include "http_request.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace orvika::testing {

// Turns the bytes of one connection into requests. Bytes may arrive in any
// pieces, and a piece may hold the end of one request and the start (or all)
// of the next, as on a keep-alive or pipelined connection.
//
// Bodies are read by Content-Length; chunked request bodies are refused,
// since no page the tests load sends one.
class RequestParser final
{
public:
    RequestParser() = default;

    void feed(QByteArrayView bytes);

    // The next complete request, if the bytes fed so far hold one.
    std::optional<Request> takeRequest();

    // True once the stream is malformed; the connection should then be
    // answered with 400 and closed, as nothing after the fault can be framed.
    bool hasFailed() const { return failed_; }

    static constexpr qsizetype maxHeadSize = 64 * 1024;
    static constexpr qsizetype maxBodySize = 16 * 1024 * 1024;

private:
    bool parseHead(QByteArrayView head);
    std::optional<Request> fail();

    QByteArray buffer_;
    std::optional<Request> pending_; // head parsed, body still arriving
    qsizetype bodyLength_ = 0;
    bool failed_ = false;
};

} // namespace orvika::testing
