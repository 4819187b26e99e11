#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

namespace corvane::test {

// A scripted HTTP server on 127.0.0.1 that works on raw bytes, for what a well-behaved server
// never does: close the connection right after reading a request, stall in the middle of a
// body until told, announce or send a huge body. It reads each request whole (headers and
// Content-Length body) and counts it before acting.
class RawHttpServer : public QObject {
public:
    // What to do once a request was read whole.
    struct Act {
        enum class Kind { closeAtOnce, answerAndClose, answerAndStall, stream } kind = Kind::closeAtOnce;
        QByteArray bytes;       // written first (the whole answer, or the part before the stall)
        qint64 streamBytes = 0; // stream: body bytes sent after `bytes`, then the connection closes
    };
    static Act closeAtOnce() { return {}; }
    static Act answer(const QByteArray &raw) { return {Act::Kind::answerAndClose, raw, 0}; }
    static Act stallAfter(const QByteArray &raw) { return {Act::Kind::answerAndStall, raw, 0}; }
    static Act stream(const QByteArray &head, qint64 bodyBytes) { return {Act::Kind::stream, head, bodyBytes}; }
    // "HTTP/1.1 <status> X" with Content-Type and Content-Length of the body.
    static QByteArray response(int status, const QByteArray &body, const QByteArray &contentType = "application/json");

    RawHttpServer() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    ~RawHttpServer() override;

    bool isListening() const { return m_server.isListening(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    QUrl url(const QString &path) const { return QUrl(baseUrl() + path); }

    // The act for requests to `path` (with its leading "/", no query); others get `fallback`.
    void on(const QByteArray &path, Act act) { m_acts.insert(path, std::move(act)); }
    void setFallback(Act act) { m_fallback = std::move(act); }

    int connectionCount() const { return m_connections; }
    int requestCount() const { return int(m_requests.size()); }
    int countTo(const QByteArray &path) const;
    const QList<QByteArray> &requests() const { return m_requests; } // request heads, in order

    // Closes every connection left open (a stalled answer ends here).
    void release();

private:
    void acceptAll();
    void readFrom(QTcpSocket *socket);
    void act(QTcpSocket *socket, const Act &act);

    QTcpServer m_server;
    QHash<QByteArray, Act> m_acts;
    Act m_fallback;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_open;
    QList<QByteArray> m_requests;
    int m_connections = 0;
};

} // namespace corvane::test
