#pragma once

#include "core/net/http_request.h"
#include "core/net/http_response.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace corvane {

// The HTTP client under the platform and ERP clients: one request at a time per call, on the
// event loop of the thread that made it. No cookies and no cache are kept between requests.
//
// Every method but GET and HEAD goes over a connection of its own (HttpExchange), where no
// library can send the request a second time: Qt's network access manager resends a request
// on its own after some connection failures, POST included. GET and HEAD keep the manager
// (kept-alive connections; sending them again is harmless).
//
// Bounds of every call: plain http:// only to loopback addresses (refused before anything is
// sent); the request's time limit; once the headers arrived, a body that stalls for longer
// than that limit is aborted; a body above maxBodyBytes() is aborted. Each gives its own
// TransportError and Spanish text.
class HttpClient {
public:
    static constexpr qint64 defaultMaxBodyBytes = qint64(64) * 1024 * 1024;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Sends the request and waits for the answer or the failure. Never throws: a transport
    // failure is in the response. The request's time limit (scaled by TimeLimits) is a timer of
    // its own that aborts the request when it passes. The client must outlive the task.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // True for the addresses that plain http:// may go to: "localhost" and loopback IPs.
    static bool isLoopbackHost(const QString &host);
    // The body bound (64 MiB); tests may lower it (0 restores the default).
    static qint64 maxBodyBytes();
    static void setMaxBodyBytesForTests(qint64 bytes);

private:
    QCoro::Task<HttpResponse> sendAtMostOnce(HttpRequest request, std::chrono::milliseconds limit);
    QCoro::Task<HttpResponse> sendThroughManager(HttpRequest request, std::chrono::milliseconds limit);

    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace corvane
