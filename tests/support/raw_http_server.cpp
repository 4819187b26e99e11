/*
 * Answers HTTP requests with scripted acts, driven by socket signals and therefore by a running
 * event loop. Bytes gather in one buffer per socket; readFrom cuts whole requests out of it,
 * records their heads and passes the act chosen by path to act(), which writes, closes or leaves
 * the socket open.
 */
#include "support/raw_http_server.h"

namespace corvane::test {

QByteArray RawHttpServer::response(int status, const QByteArray &body, const QByteArray &contentType) {
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

RawHttpServer::~RawHttpServer() {
    release();
    // The sockets are the listening server's children: end them while this object is whole.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>()) {
        // Cutting the signals first keeps the deletion from calling back into this object's
        // handlers.
        socket->disconnect(this);
        delete socket;
    }
}

int RawHttpServer::countTo(const QByteArray &path) const {
    int n = 0;
    for (const QByteArray &head : m_requests) {
        // The second word of the head is the target: "GET /a?x=1 HTTP/1.1" gives "/a?x=1", which
        // counts as "/a".
        const QByteArray target = head.split(' ').value(1);
        if (target.split('?').value(0) == path)
            ++n;
    }
    return n;
}

void RawHttpServer::release() {
    // Entries whose socket was already deleted read as null and are skipped.
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_open))
        if (socket)
            socket->abort();
    m_open.clear();
}

void RawHttpServer::acceptAll() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        m_open.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Without this, a later socket allocated at the same address would inherit leftover bytes.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

void RawHttpServer::readFrom(QTcpSocket *socket) {
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may hold several requests or only part of one; an incomplete rest stays buffered
    // until the next readyRead.
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = buffer.left(headEnd);
        qint64 length = 0;
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // The 4 is the blank-line separator: a 60-byte head announcing 10 body bytes needs 74
        // bytes in the buffer.
        if (buffer.size() < headEnd + 4 + length)
            return;
        buffer.remove(0, headEnd + 4 + length);
        m_requests.append(head);
        const QByteArray path = head.split(' ').value(1).split('?').value(0);
        act(socket, m_acts.value(path, m_fallback));
        // After an act that closes, further requests already buffered are neither counted nor
        // answered.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

void RawHttpServer::act(QTcpSocket *socket, const Act &act) {
    switch (act.kind) {
    case Act::Kind::closeAtOnce:
        socket->disconnectFromHost(); // an orderly close, no answer
        return;
    case Act::Kind::answerAndClose:
        socket->write(act.bytes);
        // Pending bytes are still sent before the socket closes, unlike abort() in release().
        socket->disconnectFromHost();
        return;
    case Act::Kind::answerAndStall:
        socket->write(act.bytes);
        return;
    case Act::Kind::stream:
        socket->write(act.bytes);
        // No header is added here, so the length announced in bytes may differ from what is sent.
        socket->write(QByteArray(qsizetype(act.streamBytes), 'x'));
        socket->disconnectFromHost();
        return;
    }
}

} // namespace corvane::test
