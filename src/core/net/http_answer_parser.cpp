/*
 * Parses an HTTP answer incrementally, so the bytes may be cut at any point between two calls.
 * feed() appends them to one buffer and repeats step() until it needs more bytes or the answer
 * ends. The head is read line by line; its empty line leads to startBody(), which picks the
 * framing that decides how later bytes reach the body. Failures go through fail(), and a finished
 * or failed parser ignores further input. The owner must call finish() when the connection closes,
 * because a body without a declared length ends only there.
 */
#include "core/net/http_answer_parser.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr qsizetype kMaxChunkLine = 1024;
constexpr int kMaxHeaders = 500;

// Whole multiples of a MiB are shown as such, so 2097152 gives "2 MiB" and 1500000 gives "1500000
// bytes".
QString limitText(qint64 bytes) {
    constexpr qint64 mib = 1024 * 1024;
    if (bytes >= mib && bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// Stricter than Qt's number parsing, which would also take a sign or surrounding spaces; empty
// text is refused too.
bool isDigits(const QByteArray &text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

HttpAnswerParser::HttpAnswerParser(qint64 maxBody, bool headRequest)
    : m_maxBody(maxBody)
    , m_headRequest(headRequest) {}

// Drops the buffer and the partial body, but leaves the status and headers read so far. Callers
// inside step() must then return false.
HttpAnswerParser::State HttpAnswerParser::fail(Failure failure, const QString &text) {
    m_state = State::failed;
    m_failure = failure;
    m_error = text;
    m_pending.clear();
    m_at = 0;
    m_body.clear();
    return m_state;
}

HttpAnswerParser::State HttpAnswerParser::feed(QByteArrayView bytes) {
    if (m_state == State::done || m_state == State::failed)
        return m_state;
    m_pending.append(bytes.data(), bytes.size());
    // A step that returns true has consumed bytes or moved to another state, so this loop always
    // comes to an end.
    while (m_state != State::done && m_state != State::failed && step()) {
    }
    if (m_state == State::done || m_state == State::failed) {
        m_pending.clear();
        m_at = 0;
    } else if (m_at > 0) {
        // The consumed prefix is cut once per call rather than once per line, so m_at is 0
        // whenever feed() is entered.
        m_pending.remove(0, m_at);
        m_at = 0;
    }
    return m_state;
}

HttpAnswerParser::State HttpAnswerParser::finish() {
    if (m_state == State::done || m_state == State::failed)
        return m_state;
    // This is the one framing where a close is a proper end; with a length or chunks it means
    // bytes are lacking.
    if (m_state == State::body && m_framing == Framing::untilClose) {
        m_state = State::done;
        return m_state;
    }
    // Applies only if nothing at all arrived. m_headSize survives an interim answer, so a close
    // after a 100 gets the "incomplete" text below.
    if (m_state == State::head && !m_statusSeen && m_headSize == 0 && m_pending.size() == m_at)
        return fail(Failure::truncated, QStringLiteral("el servidor cerró la conexión sin responder"));
    return fail(Failure::truncated,
                QStringLiteral("la respuesta llegó incompleta: el servidor cerró la conexión a medias"));
}

bool HttpAnswerParser::takeLine(QByteArray &line) {
    const qsizetype end = m_pending.indexOf('\n', m_at);
    // m_at stays where it was, so the next call looks at the same partial line again with more
    // bytes behind it.
    if (end < 0)
        return false;
    line = m_pending.mid(m_at, end - m_at);
    if (line.endsWith('\r'))
        line.chop(1);
    m_at = end + 1;
    return true;
}

bool HttpAnswerParser::step() {
    if (m_state == State::head)
        return readHead();
    if (m_state != State::body)
        return false;
    const qsizetype available = m_pending.size() - m_at;
    switch (m_framing) {
    // No byte is needed, so the answer is done in the same feed() that brought the empty line of
    // the head.
    case Framing::none:
        m_state = State::done;
        return true;
    case Framing::length: {
        // With 10 bytes remaining and 4 available, 4 are taken and 6 remain; if 8 come next, 6
        // complete the body and feed() discards the other 2.
        const qsizetype n = qsizetype(std::min<qint64>(m_remaining, available));
        if (n == 0)
            return false;
        if (!appendBody(QByteArrayView(m_pending).sliced(m_at, n)))
            return false;
        m_at += n;
        m_remaining -= n;
        if (m_remaining == 0)
            m_state = State::done;
        return true;
    }
    case Framing::untilClose:
        if (available > 0 && appendBody(QByteArrayView(m_pending).sliced(m_at, available)))
            m_at += available;
        // False even after taking bytes: everything available is used up, and only finish() can
        // end this framing.
        return false;
    case Framing::chunked:
        return readChunked();
    }
    return false;
}

bool HttpAnswerParser::readHead() {
    QByteArray line;
    if (!takeLine(line)) {
        // The unfinished line counts as well, otherwise a line that never ends could grow the
        // buffer without limit.
        if (m_headSize + (m_pending.size() - m_at) > maxHeadBytes)
            fail(Failure::malformed, QStringLiteral("los encabezados de la respuesta son demasiado largos"));
        return false;
    }
    // Each line counts two bytes for its end, even a bare LF. The total is not reset by interim
    // answers, so they share the limit with the real head.
    m_headSize += line.size() + 2;
    if (m_headSize > maxHeadBytes) {
        fail(Failure::malformed, QStringLiteral("los encabezados de la respuesta son demasiado largos"));
        return false;
    }
    if (!m_statusSeen) {
        if (line.isEmpty())
            return true; // blank lines before the status line are tolerated
        // "HTTP/1.1 200 OK" gives "200" as the second part. A line without spaces gives an empty
        // code there, which the size check refuses.
        const QList<QByteArray> parts = line.split(' ');
        const QByteArray code = parts.value(1);
        if (!line.startsWith("HTTP/1.") || code.size() != 3 || !isDigits(code) || code.toInt() < 100) {
            fail(Failure::malformed, QStringLiteral("la respuesta no es HTTP"));
            return false;
        }
        m_status = code.toInt();
        m_statusSeen = true;
        return true;
    }
    if (line.isEmpty()) {
        // Must come before the test for interim answers, which would otherwise skip a 101 and wait
        // for another head.
        if (m_status == 101) {
            fail(Failure::malformed, QStringLiteral("el servidor cambió de protocolo sin que se le pidiera"));
            return false;
        }
        if (m_status < 200) { // an interim answer: the real one follows
            m_statusSeen = false;
            m_status = 0;
            m_headers.clear();
            return true;
        }
        return startBody();
    }
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = colon > 0 ? line.left(colon) : QByteArray();
    // An absent or leading colon gives an empty name. Refusing blanks in the name also rejects
    // continuation lines that start with one.
    if (name.isEmpty() || name.contains(' ') || name.contains('\t') || m_headers.size() >= kMaxHeaders) {
        fail(Failure::malformed, QStringLiteral("la respuesta trae encabezados no válidos"));
        return false;
    }
    m_headers.append({name, line.mid(colon + 1).trimmed()});
    return true;
}

// Chooses the framing in order of precedence: answers without a body, then Transfer-Encoding, then
// Content-Length, then reading up to the close. A Content-Length next to a transfer coding is not
// even checked.
bool HttpAnswerParser::startBody() {
    m_state = State::body;
    if (m_headRequest || m_status == 204 || m_status == 304) {
        m_framing = Framing::none;
        return true;
    }
    QList<QByteArray> codings;
    QList<QByteArray> lengths;
    for (const HttpHeader &h : m_headers) {
        if (h.name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            for (const QByteArray &c : h.value.split(','))
                if (!c.trimmed().isEmpty())
                    codings.append(c.trimmed().toLower());
        } else if (h.name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            lengths.append(h.value.trimmed());
        }
    }
    if (!codings.isEmpty()) {
        if (codings.last() != "chunked") {
            fail(Failure::malformed, QStringLiteral("la respuesta usa una codificación de transferencia no admitida"));
            return false;
        }
        m_framing = Framing::chunked;
        m_chunk = ChunkStep::size;
        return true;
    }
    if (!lengths.isEmpty()) {
        const QByteArray first = lengths.first();
        // Repeated headers are accepted if their values are identical. The limit of 18 digits
        // keeps the conversion below the qint64 maximum.
        const bool same =
            std::all_of(lengths.begin(), lengths.end(), [&first](const QByteArray &l) { return l == first; });
        if (!same || !isDigits(first) || first.size() > 18) {
            fail(Failure::malformed, QStringLiteral("la respuesta trae un Content-Length no válido"));
            return false;
        }
        const qint64 length = first.toLongLong();
        if (length > m_maxBody) {
            fail(Failure::tooLarge, QStringLiteral("la respuesta anuncia %1 bytes, más que el límite de %2")
                                        .arg(length)
                                        .arg(limitText(m_maxBody)));
            return false;
        }
        // Length framing finishes only after taking bytes, so a length of 0 would wait forever
        // there; it is treated as no body.
        m_framing = length == 0 ? Framing::none : Framing::length;
        m_remaining = length;
        return true;
    }
    m_framing = Framing::untilClose;
    return true;
}

// Cycles through size line, data and the line end after the data, until a chunk of size 0 leads to
// the trailers.
bool HttpAnswerParser::readChunked() {
    const qsizetype available = m_pending.size() - m_at;
    QByteArray line;
    switch (m_chunk) {
    case ChunkStep::size: {
        if (!takeLine(line)) {
            if (available > kMaxChunkLine)
                fail(Failure::malformed, QStringLiteral("la respuesta trae un trozo (chunk) no válido"));
            return false;
        }
        // Extensions after the semicolon are ignored: "1A;x=1" leaves "1A", which is 26 bytes.
        QByteArray digits = line;
        if (const qsizetype semi = digits.indexOf(';'); semi >= 0)
            digits.truncate(semi);
        digits = digits.trimmed();
        bool ok = false;
        // Fifteen hexadecimal digits are 60 bits and cannot overflow. The conversion accepts a
        // minus sign, hence the negative check.
        const qint64 size = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
        if (!ok || size < 0 || line.size() > kMaxChunkLine) {
            fail(Failure::malformed, QStringLiteral("la respuesta trae un trozo (chunk) no válido"));
            return false;
        }
        if (size == 0) {
            m_chunk = ChunkStep::trailers;
            return true;
        }
        // The announced size is checked before its data: with 900 bytes held and a limit of 1000,
        // a chunk of 200 fails at once.
        if (m_body.size() + size > m_maxBody) {
            fail(Failure::tooLarge,
                 QStringLiteral("el cuerpo de la respuesta supera el límite de %1").arg(limitText(m_maxBody)));
            return false;
        }
        m_remaining = size;
        m_chunk = ChunkStep::data;
        return true;
    }
    case ChunkStep::data: {
        const qsizetype n = qsizetype(std::min<qint64>(m_remaining, available));
        if (n == 0)
            return false;
        if (!appendBody(QByteArrayView(m_pending).sliced(m_at, n)))
            return false;
        m_at += n;
        m_remaining -= n;
        if (m_remaining == 0)
            m_chunk = ChunkStep::dataEnd;
        return true;
    }
    case ChunkStep::dataEnd:
        if (!takeLine(line)) {
            // Only a lone CR may still be waiting for its LF here; more than two bytes without a
            // line end cannot be the expected empty line.
            if (available > 2)
                fail(Failure::malformed, QStringLiteral("la respuesta trae un trozo (chunk) no válido"));
            return false;
        }
        if (!line.isEmpty()) {
            fail(Failure::malformed, QStringLiteral("la respuesta trae un trozo (chunk) no válido"));
            return false;
        }
        m_chunk = ChunkStep::size;
        return true;
    case ChunkStep::trailers:
        if (!takeLine(line)) {
            // Trailer lines are read to find the end of the answer but not stored, and they count
            // against the same total as the head.
            if (m_headSize + available > maxHeadBytes)
                fail(Failure::malformed, QStringLiteral("los encabezados de la respuesta son demasiado largos"));
            return false;
        }
        m_headSize += line.size() + 2;
        if (m_headSize > maxHeadBytes) {
            fail(Failure::malformed, QStringLiteral("los encabezados de la respuesta son demasiado largos"));
            return false;
        }
        if (line.isEmpty())
            m_state = State::done;
        return true;
    }
    return false;
}

bool HttpAnswerParser::appendBody(QByteArrayView bytes) {
    // Checked before appending, so the body never exceeds the limit; reaching it exactly is
    // allowed. A body read up to the close has no other bound.
    if (m_body.size() + bytes.size() > m_maxBody) {
        fail(Failure::tooLarge,
             QStringLiteral("el cuerpo de la respuesta supera el límite de %1").arg(limitText(m_maxBody)));
        return false;
    }
    m_body.append(bytes.data(), bytes.size());
    return true;
}

} // namespace corvane
