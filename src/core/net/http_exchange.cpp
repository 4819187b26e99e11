/*
 * Runs one HTTP/1.1 request over its own TCP or TLS socket, driven by socket signals and two
 * timers. start() serializes the request and connects; once the connection is ready the bytes are
 * written, and what comes back goes through feed() into the parser. Every outcome, success
 * included, ends in failWith(), which sets m_finished, stops the timers, drops the socket and
 * emits finished(). Handlers check m_finished or rely on that teardown, so only the first outcome
 * counts. m_written and m_requestWritten record how far the request got, which decides how a later
 * failure is reported.
 */
#include "core/net/http_exchange.h"

#include "core/net/http_error_texts.h"

#include <QSslSocket>
#include <QTcpSocket>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#endif

namespace corvane {

namespace {

// Headers whose framing belongs to this path alone.
bool isFramingHeader(const QByteArray &name) {
    // The caller's versions of these are dropped, whatever their case, because serialize() writes
    // its own Host, Content-Length and Connection. An Expect header could make a server wait for a
    // handshake that nothing here performs.
    for (const char *own : {"Host", "Content-Length", "Connection", "Transfer-Encoding", "Expect", "Upgrade"})
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A value such as "a\r\nX: y" would otherwise become two header lines on the wire.
bool hasLineBreak(const QByteArray &text) {
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

} // namespace

// The parser is told about HEAD because such an answer has no body even when it carries a
// Content-Length. It must read m_request, not the moved-from parameter, so m_request has to stay
// declared before m_parser.
HttpExchange::HttpExchange(HttpRequest request, std::chrono::milliseconds limit, qint64 maxBody)
    : m_request(std::move(request))
    , m_limit(limit)
    , m_parser(maxBody, m_request.method == "HEAD") {
    m_deadline.setSingleShot(true);
    m_stall.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpExchange::onDeadline);
    connect(&m_stall, &QTimer::timeout, this, &HttpExchange::onStall);
}

// The socket is a QObject child and outlives this class's own members during destruction.
// Disconnecting first keeps the signals raised by abort() from reaching handlers of an object
// being torn down.
HttpExchange::~HttpExchange() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

// An empty result means the request was refused, since a valid one has at least a request line. A
// space in the method is refused too, because it would shift the parts of that line.
QByteArray HttpExchange::serialize(const HttpRequest &request) {
    const QUrl &url = request.url;
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without brackets, but Host needs them to tell address from port: ::1
    // with port 8080 becomes [::1]:8080.
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const int port = url.port();
    // The port is left out only when it is the default of this scheme: 443 is dropped for https
    // but kept for http.
    if (port != -1 && port != (https ? 443 : 80))
        host += ':' + QByteArray::number(port);
    if (hasLineBreak(request.method) || hasLineBreak(target) || request.method.contains(' '))
        return {};

    QByteArray wire = request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const HttpHeader &h : request.headers) {
        if (isFramingHeader(h.name))
            continue;
        if (hasLineBreak(h.name) || hasLineBreak(h.value) || h.name.contains(':') || h.name.isEmpty())
            return {};
        wire += h.name + ": " + h.value + "\r\n";
    }
    // POST, PUT and PATCH send a length even without a body, as "Content-Length: 0", so the server
    // doesn't have to guess whether one follows.
    const bool sendsBody =
        request.hasBody || request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
    if (sendsBody)
        wire += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    wire += "Connection: close\r\n\r\n";
    if (sendsBody)
        wire += request.body;
    return wire;
}

QString HttpExchange::where() const {
    return HttpErrorTexts::shownUrl(m_request.url);
}

void HttpExchange::start() {
    m_wire = serialize(m_request);
    if (m_wire.isEmpty()) {
        // Deferred to the next turn of the event loop, so that finished() isn't emitted before
        // start() has returned. No socket exists on this path.
        QTimer::singleShot(0, this, [this] {
            failWith(TransportError::other,
                     QStringLiteral("La petición a %1 lleva un encabezado no válido; no se envió").arg(where()));
        });
        return;
    }
    const QUrl &url = m_request.url;
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (https) {
        auto *ssl = new QSslSocket(this);
        m_socket = ssl;
        // Verification stays on: a certificate error fails the handshake.
        connect(ssl, &QSslSocket::encrypted, this, &HttpExchange::onConnected);
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &HttpExchange::onConnected);
    }
    // All handlers are attached before connecting, so no early signal is missed. For https,
    // onConnected waits for encrypted() rather than connected(), so the request is written after
    // the handshake.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpExchange::onBytesWritten);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpExchange::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpExchange::onClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpExchange::onSocketError);
    // The clock starts before the connection attempt, so name lookup, connecting and the TLS
    // handshake count against the limit. A limit of 0 means none; a QTimer started with 0 would
    // fire at once.
    if (m_limit.count() > 0)
        m_deadline.start(m_limit);
    const QString host = url.host();
    const quint16 port = quint16(url.port(https ? 443 : 80));
    if (https)
        static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(host, port);
    else
        m_socket->connectToHost(host, port);
}

void HttpExchange::onConnected() {
    if (m_finished)
        return;
    m_written = 0;
    m_socket->write(m_wire);
}

// The signal reports pieces: for a wire of 1000 bytes, counts of 400 and 600 set m_requestWritten
// only on the second.
void HttpExchange::onBytesWritten(qint64 count) {
    m_written += count;
    if (m_written >= m_wire.size())
        m_requestWritten = true;
}

void HttpExchange::onReadyRead() {
    if (m_finished || !m_socket)
        return;
    feed(m_socket->readAll());
}

void HttpExchange::feed(const QByteArray &bytes) {
    if (bytes.isEmpty() || m_finished)
        return;
    // Counted before parsing, since unreadAtLimit() compares this total to see whether anything
    // was read after a limit came due.
    m_fed += bytes.size();
    // An answer can only come to a request the server read whole.
    m_requestWritten = m_requestWritten || m_written > 0;
    const bool hadHead = m_parser.headDone();
    const HttpAnswerParser::State state = m_parser.feed(bytes);
    if (state == HttpAnswerParser::State::failed) {
        if (m_parser.failure() == HttpAnswerParser::Failure::tooLarge)
            failWith(TransportError::tooLarge, HttpErrorTexts::tooLarge(m_request.url, m_parser.errorText()));
        else
            failWith(TransportError::badAnswer, HttpErrorTexts::badAnswer(m_request.url, m_parser.errorText()));
        return;
    }
    if (state == HttpAnswerParser::State::done) {
        succeed();
        return;
    }
    // With untilHeaders, the deadline ends at the headers and the stall timer takes over, starting
    // afresh with each piece. With any other scope the deadline keeps running to the end and no
    // stall timer is used.
    if (m_parser.headDone() && m_limit.count() > 0) {
        if (!hadHead && m_request.timeLimitScope == TimeLimitScope::untilHeaders)
            m_deadline.stop();
        if (m_request.timeLimitScope == TimeLimitScope::untilHeaders) {
            m_stall.start(m_limit); // restarted by every piece of the body
            m_fedWhenStallDue.reset();
        }
    }
}

// Bytes still buffered are fed first, since they may complete the answer. Only then does finish()
// tell the parser that no more will come and let it judge whether what it has is a whole answer.
void HttpExchange::onClosed() {
    if (m_finished || !m_socket)
        return;
    feed(m_socket->readAll());
    if (m_finished)
        return;
    const HttpAnswerParser::State state = m_parser.finish();
    if (state == HttpAnswerParser::State::done) {
        succeed();
        return;
    }
    if (!m_requestWritten)
        failWith(TransportError::network,
                 HttpErrorTexts::notDelivered(m_request.url, QStringLiteral("el servidor cerró la conexión")));
    else
        failWith(TransportError::connectionLost, HttpErrorTexts::connectionLost(m_request.url));
}

void HttpExchange::onSocketError() {
    if (m_finished || !m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // A close by the server can be the normal end of an answer, so it is judged by onClosed().
    // That always finishes the exchange, so the disconnected() signal that follows has no effect.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onClosed();
        return;
    }
    const QString detail = m_socket->errorString();
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        failWith(TransportError::network, HttpErrorTexts::refused(m_request.url));
        return;
    case QAbstractSocket::HostNotFoundError:
        failWith(TransportError::network, HttpErrorTexts::hostNotFound(m_request.url));
        return;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        failWith(TransportError::tls, HttpErrorTexts::tls(m_request.url, detail));
        return;
    default:
        break;
    }
    if (m_requestWritten)
        failWith(TransportError::connectionLost, HttpErrorTexts::connectionLost(m_request.url));
    else
        failWith(TransportError::network, HttpErrorTexts::notDelivered(m_request.url, detail));
}

bool HttpExchange::bytesWaiting() const {
    if (!m_socket)
        return false;
    if (m_socket->bytesAvailable() > 0)
        return true;
#ifdef Q_OS_UNIX
    // FIONREAD asks the kernel for bytes the socket object hasn't picked up yet, which
    // bytesAvailable() can't see. On other platforms only the socket's own buffer is checked.
    const qintptr descriptor = m_socket->socketDescriptor();
    int pending = 0;
    if (descriptor >= 0 && ::ioctl(int(descriptor), FIONREAD, &pending) == 0)
        return pending > 0;
#endif
    return false;
}

// A limit and the bytes it waits for can come due in the same turn of a busy event loop, the
// limit's timer first. Bytes that arrived before the limit came due but are not read yet are
// no time-out: the verdict waits until the socket has read them (which stops or restarts the
// limit when they are what it waited for). Bytes that come later do not put it off again.
bool HttpExchange::unreadAtLimit(std::optional<qint64> &fedWhenDue) const {
    if (!fedWhenDue)
        fedWhenDue = m_fed;
    return *fedWhenDue == m_fed && bytesWaiting();
}

void HttpExchange::onDeadline() {
    // With m_fed at 0 and bytes waiting, the timer looks again after 5 ms. If 300 bytes were read
    // meanwhile without stopping it, the totals differ and the time-out stands.
    if (unreadAtLimit(m_fedWhenDeadlineDue)) {
        m_deadline.start(kRecheck);
        return;
    }
    failWith(TransportError::timeout, HttpErrorTexts::timeout(m_limit, m_request.url));
}

void HttpExchange::onStall() {
    if (unreadAtLimit(m_fedWhenStallDue)) {
        m_stall.start(kRecheck);
        return;
    }
    failWith(TransportError::stalled, HttpErrorTexts::stalled(m_limit, m_request.url));
}

// Fills in the answer first, then uses failWith() with none for the shared teardown; that call
// leaves these fields alone.
void HttpExchange::succeed() {
    if (m_finished)
        return;
    m_response.statusCode = m_parser.statusCode();
    m_response.headers = m_parser.headers();
    m_response.body = m_parser.takeBody();
    m_response.error = TransportError::none;
    m_response.requestWritten = true;
    failWith(TransportError::none, QString());
}

void HttpExchange::failWith(TransportError error, const QString &text) {
    if (m_finished)
        return;
    m_finished = true;
    m_deadline.stop();
    m_stall.stop();
    // requestWritten and notSent can both be false: with 400 of 1000 bytes written, the request is
    // neither whole nor unsent.
    if (error != TransportError::none) {
        m_response.error = error;
        m_response.errorText = text;
        m_response.requestWritten = m_requestWritten;
        // No connection could be made: not a byte of the request left.
        m_response.notSent = m_written == 0 && (error == TransportError::network || error == TransportError::tls);
        // A failure in the body still reports the status and headers already received, but not the
        // partial body.
        if (m_parser.headDone()) {
            m_response.statusCode = m_parser.statusCode();
            m_response.headers = m_parser.headers();
        }
    }
    // abort() can emit disconnected() at once, so the handlers are detached first.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    emit finished();
}

} // namespace corvane
