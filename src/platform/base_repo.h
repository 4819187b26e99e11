#pragma once

#include "platform/api_result.h"

#include "core/json/json.h"
#include "core/net/http_request.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane {

class HttpClient;

// The account path's transport (login screen): one JSON request to the base URL, its answer
// as the first four members of ApiResult. Never fails and prints nothing.
class BaseRepo {
public:
    static constexpr std::chrono::seconds requestTimeLimit{120}; // up to the answer's headers

    // Reads the stored token (deciphered) and the preference urlApi.
    BaseRepo();
    BaseRepo(QString token, QString urlApi);
    virtual ~BaseRepo();
    BaseRepo(const BaseRepo &) = delete;
    BaseRepo &operator=(const BaseRepo &) = delete;

    QString token() const { return m_token; }
    QString urlApi() const { return m_urlApi; }

    // Content-Type "application/json"; with the flag also Authorization "Bearer " + token.
    QList<HttpHeader> getHeaders(bool withAuthorization) const;
    // The answer must be a JSON object (a "data" member replaces it, as JSON text); any other
    // answer, an HTML page, or no answer gives [false, failure text, true, 500].
    // `secretBody` keeps the body out of every request description.
    QCoro::Task<ApiResult> getResponse(QString path, std::optional<QString> body, QString method, bool withOutHeader,
                                       bool secretBody = false);

protected:
    QString m_token;
    QString m_urlApi;
    std::unique_ptr<HttpClient> m_http;
};

} // namespace corvane
