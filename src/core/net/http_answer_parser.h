#pragma once

#include "core/net/http_request.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <utility>

namespace corvane {

// Reads one HTTP/1.1 answer from the bytes of its connection as they arrive: the status line,
// the headers and the body (Content-Length, chunked, or up to the end of the connection).
// Interim 1xx answers are skipped. Bounded: the head at 64 KiB, the body at `maxBody` bytes;
// nothing it is fed can make it use more memory than that, nor recurse.
class HttpAnswerParser {
public:
    enum class State { head, body, done, failed };
    enum class Failure { none, malformed, tooLarge, truncated };

    static constexpr qsizetype maxHeadBytes = 64 * 1024;

    // `headRequest`: the answer to a HEAD request carries no body whatever its headers say.
    explicit HttpAnswerParser(qint64 maxBody, bool headRequest = false);

    // Takes the next bytes of the connection; gives the state after them. Bytes after the end
    // of the answer are ignored.
    State feed(QByteArrayView bytes);
    // The peer closed the connection: ends a body read up to the close, fails anything else
    // that is not done.
    State finish();

    State state() const { return m_state; }
    bool headDone() const { return m_state == State::body || m_state == State::done; }
    int statusCode() const { return m_status; }
    const QList<HttpHeader> &headers() const { return m_headers; }
    const QByteArray &body() const { return m_body; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }
    Failure failure() const { return m_failure; }
    // Spanish text of the failure; empty when none.
    const QString &errorText() const { return m_error; }

private:
    enum class Framing { none, length, chunked, untilClose };
    enum class ChunkStep { size, data, dataEnd, trailers };

    State fail(Failure failure, const QString &text);
    // One pass over m_pending; false when it needs more bytes.
    bool step();
    bool readHead();
    bool startBody();
    bool readChunked();
    bool appendBody(QByteArrayView bytes);
    // The next CRLF- (or LF-) ended line of m_pending from m_at, without its end; false when
    // no full line is there yet.
    bool takeLine(QByteArray &line);

    qint64 m_maxBody;
    bool m_headRequest;
    State m_state = State::head;
    Failure m_failure = Failure::none;
    QString m_error;
    QByteArray m_pending; // bytes not yet consumed
    qsizetype m_at = 0;   // consumed prefix of m_pending
    qsizetype m_headSize = 0;
    bool m_statusSeen = false;
    int m_status = 0;
    QList<HttpHeader> m_headers;
    Framing m_framing = Framing::none;
    qint64 m_remaining = 0; // of a Content-Length body or of the current chunk
    ChunkStep m_chunk = ChunkStep::size;
    QByteArray m_body;
};

} // namespace corvane
