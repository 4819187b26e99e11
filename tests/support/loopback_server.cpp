/*
 * Answers HTTP requests inside a test process from handlers looked up by method and path, and
 * keeps a copy of what was asked. handle() records the request, runs the handler and puts the
 * responder in a Pending, which m_pending keeps until release(). The reply then decides whether
 * the connection is left open, hung up or passed to answer(), at once or from a timer. answer()
 * writes the head and sends the body now, after a delay, or piece by piece through
 * sendHeldBodies(). This state has no lock, so it must be used from the server's own thread.
 */
#include "support/loopback_server.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace corvane::test {

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    // A method without a case is still recorded and looked up, under the name UNKNOWN.
    default:
        return "UNKNOWN";
    }
}

// Turns "get" and "/items" into "GET /items". on() and handle() both build their keys here, so a
// handler may be registered in either letter case; the case of the path counts.
QString handlerKey(const QByteArray &method, const QString &path) {
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
}

} // namespace

// An answer still in progress, shared between m_pending and the timers that wait on it. The socket
// pointer turns null once the socket is deleted, so code that runs later must test it first.
struct LoopbackServer::Pending {
    Pending(QHttpServerResponder &&r, QTcpSocket *s)
        : responder(std::move(r))
        , socket(s) {}
    QHttpServerResponder responder;
    QPointer<QTcpSocket> socket;
    QByteArray heldBody; // the part of a held body not written yet
    bool holding = false;
    QMetaObject::Connection onDisconnect; // one per answer, dropped with it (a kept-alive socket serves many)
};

// Of repeated headers the first is returned. A header sent with no value and one not sent both
// give an empty result; hasHeader() tells them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Json RecordedRequest::json() const {
    return parseJson(body);
}

LoopbackReply LoopbackReply::json(const Json &body, int status) {
    LoopbackReply r;
    r.status = status;
    r.body = dumpJsonBytes(body);
    r.headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    return r;
}

LoopbackReply LoopbackReply::text(const QByteArray &body, int status, const QByteArray &contentType) {
    LoopbackReply r;
    r.status = status;
    r.body = body;
    if (!contentType.isEmpty())
        r.headers.emplaceBack("Content-Type", contentType);
    return r;
}

LoopbackReply LoopbackReply::empty(int status) {
    LoopbackReply r;
    r.status = status;
    return r;
}

LoopbackReply LoopbackReply::redirect(const QByteArray &location, int status) {
    LoopbackReply r;
    r.status = status;
    r.headers.emplaceBack("Location", location);
    return r;
}

LoopbackReply LoopbackReply::noAnswer() {
    LoopbackReply r;
    r.never = true;
    return r;
}

LoopbackReply LoopbackReply::hangUpAfterRequest() {
    LoopbackReply r;
    r.hangUp = true;
    return r;
}

// Appends, so a name given twice goes out twice. The result refers to this same reply, so a chain
// begun on a temporary must be copied within the same statement.
LoopbackReply &LoopbackReply::withHeader(const QByteArray &name, const QByteArray &value) {
    headers.emplaceBack(name, value);
    return *this;
}

// Has no effect on noAnswer() and hangUpAfterRequest(), which handle() settles before it looks at
// the delay.
LoopbackReply &LoopbackReply::after(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
}

LoopbackServer::LoopbackServer(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QHttpServer>()) {
    m_fallback = [](const RecordedRequest &request) {
        Json body = Json::object();
        body["error"] = "sin manejador";
        body["path"] = toStd(request.path);
        return LoopbackReply::json(body, 404);
    };
    // No routes are registered with QHttpServer, so requests arrive at its missing handler and the
    // lookup is left to m_handlers.
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request, std::move(responder));
    });
    // Port 0 lets the system pick a free port, so servers in parallel tests do not collide.
    // listen() returns 0 on failure, which isListening() reports.
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackServer::~LoopbackServer() {
    // Held answers go before the server and its sockets.
    m_pending.clear();
    m_server.reset();
}

QString LoopbackServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QUrl LoopbackServer::url(const QString &pathAndQuery) const {
    return QUrl(baseUrl() + pathAndQuery);
}

void LoopbackServer::on(const QByteArray &method, const QString &path, Handler handler) {
    m_handlers.insert(handlerKey(method, path), std::move(handler));
}

void LoopbackServer::setFallback(Handler handler) {
    m_fallback = std::move(handler);
}

// The query plays no part: /items?page=1 and /items?page=2 are both found under /items.
QList<RecordedRequest> LoopbackServer::requestsTo(const QByteArray &method, const QString &path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests)
        if (r.method == method.toUpper() && r.path == path)
            out.append(r);
    return out;
}

int LoopbackServer::countOf(const QByteArray &method, const QString &path) const {
    return int(requestsTo(method, path).size());
}

void LoopbackServer::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder) {
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    // Decoded, so a request for /a%20b finds the handler registered for "/a b".
    recorded.path = request.url().path(QUrl::FullyDecoded);
    recorded.query = request.query();
    recorded.rawQuery = request.url().query(QUrl::FullyEncoded).toLatin1();
    for (const auto &[name, value] : request.headers())
        recorded.headers.emplaceBack(name, value);
    recorded.body = request.body();
    // Recorded before the handler runs, so a handler that calls countOf() for its own path gets 1
    // on the first request.
    m_requests.append(recorded);
    emit requestReceived(recorded);

    // The handler is copied out of the table, so it may replace its own registration while it
    // runs.
    const Handler handler = m_handlers.value(handlerKey(recorded.method, recorded.path), m_fallback);
    const LoopbackReply reply = handler(recorded);

    // Asked for before the responder is moved into the Pending.
    QTcpSocket *socket = responder.socket();
    auto pending = std::make_shared<Pending>(std::move(responder), socket);
    m_pending.append(pending);
    if (socket) {
        // A client that gives up (time limit, abort) frees its held answer.
        pending->onDisconnect =
            connect(socket, &QTcpSocket::disconnected, this, [this, weak = std::weak_ptr<Pending>(pending)] {
                if (auto p = weak.lock())
                    release(p);
            });
    }
    if (reply.never)
        return; // held until the client goes away or the server ends
    if (reply.hangUp) {
        if (socket)
            socket->disconnectFromHost();
        // The disconnected signal may have released this answer already; a second release() finds
        // nothing left to remove.
        release(pending);
        return;
    }
    if (reply.delay.count() > 0) {
        // With `this` as context the timer ends with the server. The captured pointer keeps the
        // Pending valid if the client leaves during the wait.
        QTimer::singleShot(reply.delay, this, [this, pending, reply] { answer(pending, reply); });
        return;
    }
    answer(pending, reply);
}

void LoopbackServer::answer(const std::shared_ptr<Pending> &pending, const LoopbackReply &reply) {
    if (!pending->socket) {
        release(pending);
        return;
    }
    sendHead(pending, reply);
    // Tested before bodyDelay, so holdBody wins when both are set.
    if (reply.holdBody) {
        pending->responder.writeBody(QByteArray()); // ends the headers
        pending->socket->flush();                   // out now, not on a later turn of the event loop
        pending->heldBody = reply.body;
        pending->holding = true;
        emit bodyHeld();
        return;
    }
    if (reply.bodyDelay.count() > 0) {
        pending->responder.writeBody(QByteArray()); // ends the headers
        // The head is already closed, so the body is written straight to the socket and not
        // through the responder.
        QTimer::singleShot(reply.bodyDelay, this, [this, pending, body = reply.body] {
            if (pending->socket)
                pending->socket->write(body);
            release(pending);
        });
        return;
    }
    pending->responder.writeBody(reply.body);
    release(pending);
}

// With 10 bytes held, a call with 4 writes 4 and returns 1; a call with -1 then writes the other
// 6, releases the answer and returns 0. An asked size beyond the rest is cut to the rest.
int LoopbackServer::sendHeldBodies(qsizetype bytes) {
    int stillHeld = 0;
    // Loops over a copy, because release() removes entries from m_pending.
    const QList<std::shared_ptr<Pending>> pending = m_pending;
    for (const std::shared_ptr<Pending> &p : pending) {
        if (!p->holding)
            continue;
        const qsizetype n = bytes < 0 ? p->heldBody.size() : std::min(bytes, p->heldBody.size());
        if (p->socket) {
            p->socket->write(p->heldBody.left(n));
            p->socket->flush();
        }
        p->heldBody.remove(0, n);
        // When the client is gone the rest is given up and the answer is not counted as held.
        if (p->heldBody.isEmpty() || !p->socket)
            release(p);
        else
            ++stillHeld;
    }
    return stillHeld;
}

void LoopbackServer::sendHead(const std::shared_ptr<Pending> &pending, const LoopbackReply &reply) {
    QHttpServerResponder &r = pending->responder;
    r.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    for (const auto &[name, value] : reply.headers)
        r.writeHeader(name, value);
    // The length is that of the whole body even when it is held or delayed, so the client knows
    // how much is still to come.
    r.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
}

// Ends the server's hold on an answer; the Pending goes once no timer or caller shares it. The
// disconnect matters on a connection that is reused, where old slots would otherwise pile up.
void LoopbackServer::release(const std::shared_ptr<Pending> &pending) {
    QObject::disconnect(pending->onDisconnect);
    m_pending.removeAll(pending);
}

} // namespace corvane::test
