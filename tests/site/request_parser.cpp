/*
 * Frames requests from a growing byte buffer in two stages: the head is parsed once and parked in
 * pending_, then the body is cut off when bodyLength_ bytes have arrived. One feed() can complete
 * several requests, so takeRequest() has to be called until it returns nothing. A failure is
 * final: the buffer is dropped and later bytes are ignored.
 */
#include "request_parser.h"

#include <QUrl>

namespace orvika::testing {

namespace {

constexpr QByteArrayView crlf = "\r\n";
constexpr QByteArrayView endOfHead = "\r\n\r\n";

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

std::optional<qsizetype> parseContentLength(QByteArrayView text)
{
    // Twelve digits at most keep the sum below within a 64-bit qsizetype. Signs, spaces and an
    // empty value are refused; "120" builds up as 1, 12, 120.
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    qsizetype value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

void RequestParser::feed(QByteArrayView bytes)
{
    if (!failed_)
        buffer_.append(bytes);
}

std::optional<Request> RequestParser::takeRequest()
{
    if (failed_)
        return std::nullopt;

    if (!pending_) {
        // A client may send blank lines between requests; they are ignored.
        while (buffer_.startsWith(crlf))
            buffer_.remove(0, crlf.size());

        const qsizetype end = buffer_.indexOf(endOfHead);
        if (end < 0) {
            // Without this limit a client that never ends its head would make the buffer grow
            // forever.
            if (buffer_.size() > maxHeadSize)
                return fail();
            return std::nullopt;
        }
        // The view points into buffer_, so parseHead() must copy what it keeps before the head is
        // removed below.
        if (end > maxHeadSize || !parseHead(QByteArrayView(buffer_).first(end)))
            return fail();
        buffer_.remove(0, end + endOfHead.size());
    }

    if (buffer_.size() < bodyLength_)
        return std::nullopt;

    Request request = std::move(*pending_);
    // Moving out of an optional leaves it engaged, so without the reset the next call would skip
    // head parsing.
    pending_.reset();
    request.body = buffer_.left(bodyLength_);
    buffer_.remove(0, bodyLength_);
    bodyLength_ = 0;
    return request;
}

bool RequestParser::parseHead(QByteArrayView head)
{
    Request request;

    const qsizetype lineEnd = head.indexOf(crlf);
    const QByteArrayView requestLine = lineEnd < 0 ? head : head.first(lineEnd);
    const QList<QByteArray> parts = requestLine.toByteArray().split(' ');
    // Splitting on single spaces means a doubled space yields a fourth, empty part and the line is
    // refused.
    if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/')
        || !parts[2].startsWith("HTTP/1.")) {
        return false;
    }
    request.method = parts[0];
    request.target = parts[1];
    request.version = parts[2];

    const qsizetype question = request.target.indexOf('?');
    const QByteArray rawPath = question < 0 ? request.target : request.target.left(question);
    // Decoded only after the cut at '?', so an escaped %3F stays part of the path.
    request.path = QUrl::fromPercentEncoding(rawPath);
    if (question >= 0)
        request.query = decodeFormEncoded(QByteArrayView(request.target).sliced(question + 1));

    qsizetype pos = lineEnd < 0 ? head.size() : lineEnd + crlf.size();
    while (pos < head.size()) {
        qsizetype next = head.indexOf(crlf, pos);
        // The head comes without its closing blank line, so the last header has no CRLF; pos then
        // passes the end and the loop stops.
        if (next < 0)
            next = head.size();
        const QByteArrayView line = head.sliced(pos, next - pos);
        pos = next + crlf.size();

        // Folded continuation lines are obsolete and no browser sends them.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.first(colon)))
            return false;
        request.headers.emplaceBack(line.first(colon).toByteArray().toLower(),
                                line.sliced(colon + 1).trimmed().toByteArray());
    }

    if (request.hasHeader("transfer-encoding"))
        return false;

    bodyLength_ = 0;
    bool seenLength = false;
    for (const auto& [name, value] : request.headers) {
        if (name != "content-length")
            continue;
        // Repeated equal lengths are accepted: 5 and 5 give 5, while 5 and 6 fail.
        const std::optional<qsizetype> length = parseContentLength(value);
        // Two different lengths make the framing ambiguous.
        if (!length || *length > maxBodySize || (seenLength && *length != bodyLength_))
            return false;
        bodyLength_ = *length;
        seenLength = true;
    }

    // Set only after every check has passed, so a refused head never leaves a half-built request
    // behind.
    pending_ = std::move(request);
    return true;
}

std::optional<Request> RequestParser::fail()
{
    failed_ = true;
    buffer_.clear();
    pending_.reset();
    return std::nullopt;
}

} // namespace orvika::testing
