#pragma once

#include "core/net/http_answer_parser.h"
#include "core/net/http_request.h"
#include "core/net/http_response.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class QTcpSocket;

namespace corvane {

// One request over a connection of its own (HTTP/1.1, "Connection: close"), for the requests
// that must reach the server at most once: nothing here ever sends a request again, and no
// redirect is followed. TLS verification stays on for https. Bounded like every call: the
// request's time limit (until the headers or until the end, by its scope), a body that stalls
// for longer than that limit once the headers arrived, and the body size bound.
//
// A failure after the whole request was written is reported as such (requestWritten), so a
// caller can tell "not delivered" from "delivered, answer lost".
class HttpExchange : public QObject {
    Q_OBJECT
public:
    HttpExchange(HttpRequest request, std::chrono::milliseconds limit, qint64 maxBody);
    ~HttpExchange() override;

    // Connects and sends. Never finishes before returning: the outcome comes by finished().
    void start();
    bool isFinished() const { return m_finished; }
    const HttpResponse &response() const { return m_response; }

    // The request's bytes as they go on the wire (request line, headers, body); empty when
    // a header holds a line break.
    static QByteArray serialize(const HttpRequest &request);

signals:
    void finished();

private:
    void onConnected();
    void onBytesWritten(qint64 count);
    void onReadyRead();
    void onClosed();
    void onSocketError();
    void onDeadline();
    void onStall();
    // Whether answer bytes arrived that the socket has not read yet.
    bool bytesWaiting() const;
    bool unreadAtLimit(std::optional<qint64> &fedWhenDue) const;
    void feed(const QByteArray &bytes);
    void succeed();
    void failWith(TransportError error, const QString &text);
    QString where() const;

    // How soon a limit that found unread bytes looks again.
    static constexpr std::chrono::milliseconds kRecheck{5};

    HttpRequest m_request;
    std::chrono::milliseconds m_limit;
    HttpAnswerParser m_parser;
    QTcpSocket *m_socket = nullptr;
    QTimer m_deadline;
    QTimer m_stall;
    QByteArray m_wire;
    qint64 m_written = 0;
    qint64 m_fed = 0; // answer bytes read so far
    std::optional<qint64> m_fedWhenDeadlineDue;
    std::optional<qint64> m_fedWhenStallDue;
    bool m_requestWritten = false;
    bool m_finished = false;
    HttpResponse m_response;
};

} // namespace corvane
