#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace corvane::test {

// One request as the loopback server received it.
struct RecordedRequest {
    QByteArray method; // "GET", "POST", ...
    QString path;      // decoded, with the leading "/"
    QUrlQuery query;   // queryItemValue(key, QUrl::FullyDecoded) gives the sent text
    QByteArray rawQuery;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // names without letter case; empty when absent
    bool hasHeader(const QByteArray &name) const;
    Json json() const; // the body as JSON; throws JsonReadError when it is not JSON
};

// What a handler answers.
struct LoopbackReply {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds delay{0};     // wait before the status line
    std::chrono::milliseconds bodyDelay{0}; // status line and headers at once, the body after this
    bool never = false;                     // no answer at all (time-out tests)
    bool hangUp = false;                    // the whole request read, then the connection closed unanswered
    bool holdBody = false; // status line and headers at once, the body as the test sends it (sendHeldBodies)

    static LoopbackReply json(const Json &body, int status = 200);
    static LoopbackReply text(const QByteArray &body, int status = 200,
                              const QByteArray &contentType = "text/plain; charset=utf-8");
    static LoopbackReply empty(int status);
    static LoopbackReply redirect(const QByteArray &location, int status = 301);
    static LoopbackReply noAnswer();
    static LoopbackReply hangUpAfterRequest();
    LoopbackReply &withHeader(const QByteArray &name, const QByteArray &value);
    LoopbackReply &after(std::chrono::milliseconds wait);
};

// A plain HTTP server on 127.0.0.1 and a free port, for the client tests and as the base of
// the platform and ERP doubles. Handlers are registered per method and exact path; a request
// without a handler gets the fallback (404 with a JSON body unless replaced). Every request is
// recorded before its handler runs. Lives on the thread of the test's event loop.
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<LoopbackReply(const RecordedRequest &)>;

    explicit LoopbackServer(QObject *parent = nullptr);
    ~LoopbackServer() override;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;
    // baseUrl() followed by `pathAndQuery` (no leading "/").
    QUrl url(const QString &pathAndQuery) const;

    // `path` is the decoded path with its leading "/", e.g. "/Login/Login".
    void on(const QByteArray &method, const QString &path, Handler handler);
    void setFallback(Handler handler);

    // Writes the next `bytes` of every held body (the whole rest when `bytes` is negative) to
    // the system at once, as held heads go out; an answer whose body is complete is finished.
    // Returns how many answers still hold a part.
    int sendHeldBodies(qsizetype bytes = -1);

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const;
    int countOf(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const corvane::test::RecordedRequest &request);
    // The status line and headers of an answer with holdBody went out; its body waits.
    void bodyHeld();

private:
    struct Pending;
    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void answer(const std::shared_ptr<Pending> &pending, const LoopbackReply &reply);
    void sendHead(const std::shared_ptr<Pending> &pending, const LoopbackReply &reply);
    void release(const std::shared_ptr<Pending> &pending);

    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    QHash<QString, Handler> m_handlers; // "METHOD path"
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
    QList<std::shared_ptr<Pending>> m_pending; // answers not yet (or never) written
};

} // namespace corvane::test
