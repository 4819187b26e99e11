/*
 * Sends one JSON request and folds its outcome into an ApiResult. getResponse joins the address,
 * awaits the client, checks the body in steps and then sorts by status; a std::exception thrown on
 * the way becomes a host failure. The token and base address are taken at construction, so a token
 * stored later is seen by a new object, not by this one.
 */
#include "platform/base_repo.h"

#include "platform/api_corvane.h"
#include "platform/session_token.h"

#include "core/helpers/failure.h"
#include "core/net/http_client.h"
#include "core/preferences/preferences.h"
#include "records/json_read.h"

namespace corvane {

BaseRepo::BaseRepo()
    : BaseRepo(SessionToken::read(), Preferences::urlApi()) {}

BaseRepo::BaseRepo(QString token, QString urlApi)
    : m_token(std::move(token))
    , m_urlApi(std::move(urlApi))
    , m_http(std::make_unique<HttpClient>()) {}

// Defined here because the header only forward-declares HttpClient, and unique_ptr needs the full
// type to delete it.
BaseRepo::~BaseRepo() = default;

QList<HttpHeader> BaseRepo::getHeaders(bool withAuthorization) const {
    QList<HttpHeader> headers{{"Content-Type", "application/json"}};
    if (withAuthorization)
        headers.append({"Authorization", "Bearer " + m_token.toUtf8()});
    return headers;
}

QCoro::Task<ApiResult> BaseRepo::getResponse(QString path, std::optional<QString> body, QString method,
                                             bool withOutHeader, bool secretBody) {
    QString failure;
    try {
        const QUrl url = joinUrl(m_urlApi, path);
        if (!url.isValid())
            throw Failure(QStringLiteral("La dirección del servidor no es válida: ") + m_urlApi + path);
        HttpRequest request;
        request.method = method.toUpper().toLatin1();
        request.url = url;
        request.headers = getHeaders(!withOutHeader);
        request.timeLimit = requestTimeLimit;
        request.timeLimitScope = TimeLimitScope::untilHeaders;
        // A 302 therefore comes back as itself, and is a refusal if its body is a JSON object.
        request.followRedirects = false;
        request.secretBody = secretBody;
        if (body) {
            request.body = body->toUtf8();
            request.hasBody = true;
        }
        const HttpResponse response = co_await m_http->send(request);
        if (!response.answered())
            throw Failure(response.errorText);

        QString text = response.text();
        // An HTML page becomes a host failure with code 500 whatever its real status, such as 404.
        if (!text.isEmpty() && APICorvane::withHTMLResponse(text, response.contentType()))
            throw Failure(QStringLiteral("HTML response or empty data"));
        // Measured on the raw bytes before parsing, so the parser does not meet nesting beyond the
        // limit.
        if (jsonNestsDeeperThan(std::string_view(response.body.constData(), size_t(response.body.size())),
                                kMaxJsonDepth))
            throw Failure(APICorvane::tooDeepMessage());
        const Json object = parseJsonObject(text);
        // Unwrapped before the status is looked at, so refusals lose the wrapper too:
        // {"data":{"id":5}} leaves the object with id 5.
        if (const auto it = object.find("data"); it != object.end())
            text = toQString(dumpJson(*it));

        if (response.statusCode >= 200 && response.statusCode <= 300)
            co_return ApiResult{true, text, false, response.statusCode, {}, {}, {}, {}};
        co_return ApiResult::refused(text, response.statusCode);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    co_return ApiResult::hostFailure(failure);
}

} // namespace corvane
