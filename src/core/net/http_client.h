#pragma once

#include "core/net/http_request.h"
#include "core/net/http_response.h"

#include <QCoro/QCoroTask>

#include <memory>

class QNetworkAccessManager;

namespace corvane {

// The HTTP client under the platform and ERP clients: one request at a time per call, on the
// event loop of the thread that made it. No cookies and no cache are kept between requests.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Sends the request and waits for the answer or the failure. Never throws: a transport
    // failure is in the response. The request's time limit (scaled by TimeLimits) is a timer of
    // its own that aborts the request when it passes. The client must outlive the task.
    QCoro::Task<HttpResponse> send(HttpRequest request);

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace corvane
