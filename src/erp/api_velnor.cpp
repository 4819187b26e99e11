/*
 * Carries the requests of the ERP client: REST posts, whose failures come back inside the result,
 * and GraphQL queries, whose failures are thrown. Except for posts to the login base, both obtain
 * a bearer token first and send nothing without one. Settings are read from the shared list at
 * each use, so a token renewal written into it is seen by the next reader. GraphQL failures of the
 * transport and of the answer readers meet in graphFatal, which logs them and gives them one
 * exception type.
 */
#include "erp/api_velnor.h"

#include "core/async/pauses.h"
#include "core/net/http_redaction.h"
#include "core/settings/utils.h"
#include "erp/graph_request_body.h"
#include "erp/velnor_answer.h"
#include "erp/velnor_console.h"

#include <QCryptographicHash>

namespace corvane {

namespace {

using namespace std::chrono_literals;

constexpr int kConsoleBodyLimit = 500;

} // namespace

// The initialisers run in the order of the member declarations: m_endpoints must precede
// m_graphUrl, because apiUrl reads it, and m_configs must precede m_conversor, which receives it.
// A null list is replaced by an empty one, since setting() dereferences the pointer without a
// check.
APIVelnor::APIVelnor(SharedConfigs configs, TokenSaver tokenSaver, std::optional<VelnorEndpoints> endpoints)
    : m_configs(configs ? std::move(configs) : std::make_shared<QList<Config>>())
    , m_tokenSaver(std::move(tokenSaver))
    , m_endpoints(endpoints ? *endpoints : VelnorEndpoints::current())
    , m_graphUrl(apiUrl(VelnorEndpoints::kGraphPath))
    , m_http(std::make_unique<HttpClient>())
    , m_conversor(std::make_unique<Conversor>(m_configs, *this)) {}

// The given list moves into a new shared object, so the caller sees later token renewals only
// through configs().
APIVelnor::APIVelnor(QList<Config> configs, TokenSaver tokenSaver, std::optional<VelnorEndpoints> endpoints)
    : APIVelnor(std::make_shared<QList<Config>>(std::move(configs)), std::move(tokenSaver), std::move(endpoints)) {}

APIVelnor::~APIVelnor() = default;

QUrl APIVelnor::apiUrl(const QString &path) const {
    return joinUrl(m_endpoints.apiBase, path);
}

QString APIVelnor::setting(const QString &name) const {
    return Utils::getValueByCfg(*m_configs, name);
}

QCoro::Task<> APIVelnor::SLEEP() {
    co_await Pauses::pause(1000ms);
}

QString APIVelnor::passwordHash(const QString &password) {
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha512).toHex());
}

ErpErrorKind APIVelnor::transportKind(const HttpResponse &response) {
    switch (response.error) {
    case TransportError::none:
        return ErpErrorKind::none;
    case TransportError::timeout:
        return ErpErrorKind::timeout;
    case TransportError::connectionLost:
        return ErpErrorKind::connectionLost;
    case TransportError::stalled:
    case TransportError::tooLarge:
    case TransportError::badAnswer:
        return ErpErrorKind::badAnswer; // an answer began and could not be read whole
    // For the remaining errors the written flag decides: once the request was written the ERP may
    // have acted on it, so the outcome is unknown and must not be reported as undelivered.
    default:
        return response.requestWritten ? ErpErrorKind::connectionLost : ErpErrorKind::transport;
    }
}

QCoro::Task<VelnorRestResult> APIVelnor::getResponseVelnor(QString path, QString body, bool useLoginURL) {
    VelnorRestResult result;
    // Kept outside the try because the handler needs it and it is not passed to the exception.
    bool notSent = false;
    try {
        HttpRequest request;
        request.method = "POST";
        request.url = joinUrl(useLoginURL ? m_endpoints.loginBase : m_endpoints.apiBase, path);
        request.setJsonText(body);
        request.timeLimit = kRestTimeLimit;
        request.timeLimitScope = TimeLimitScope::untilHeaders;
        // A redirect such as 302 is not followed; it reaches the code checks below and ends as an
        // HTTP failure.
        request.followRedirects = false;
        request.secretBody = useLoginURL;
        if (!useLoginURL) {
            // The login base is posted to without a token, since that is where one is obtained;
            // any other post stops here when none can be had.
            const std::optional<QString> token = co_await validarToken();
            if (!token || token->isEmpty())
                throw VelnorException(ErpErrorKind::noToken,
                                      QStringLiteral("No hay token de acceso del ERP; la petición no se envió"));
            request.setBearerToken(*token);
        }
        const HttpResponse response = co_await m_http->send(std::move(request));
        if (!response.answered()) {
            notSent = response.notSent;
            throw VelnorException(transportKind(response), response.errorText, false);
        }
        const int code = response.statusCode;
        const QString mime = response.contentType();
        const std::optional<QString> cauth = response.hasHeader("cauth")
                                                 ? std::optional<QString>(QString::fromUtf8(response.header("cauth")))
                                                 : std::nullopt;
        if (code >= 400) {
            VelnorConsole::print(QStringLiteral("status code: %1").arg(code));
            VelnorConsole::print(QStringLiteral("response: ") + HttpRedaction::cut(response.text(), kConsoleBodyLimit));
        }
        QString data = VelnorAnswer::unwrapData(response.body);
        if (code >= 200 && code <= 300)
            result = VelnorRestResult::success(code, std::move(data), mime, cauth);
        else
            result = VelnorRestResult::httpFailure(code, std::move(data));
    } catch (const VelnorException &e) {
        VelnorConsole::print(QStringLiteral("Error in BaseRepo: ") + e.text());
        result = VelnorRestResult::transportFailure(e.text(), e.kind());
        // A missing token is raised before the send, so it counts as not sent although there is no
        // response to say so.
        result.notSent = notSent || e.kind() == ErpErrorKind::noToken;
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        VelnorConsole::print(QStringLiteral("Error in BaseRepo: ") + text);
        result = VelnorRestResult::transportFailure(text, ErpErrorKind::other);
    }
    co_return result;
}

QCoro::Task<Json> APIVelnor::postGraph(QUrl endpoint, QString document, Json variables) {
    // The failure is carried out of the try so that a missing token, a link error and a bad answer
    // all pass through graphFatal once.
    std::exception_ptr failure;
    Json data;
    try {
        const std::optional<QString> token = co_await validarToken();
        if (!token || token->isEmpty())
            throw VelnorException(ErpErrorKind::noToken,
                                  QStringLiteral("No hay token de acceso del ERP; la consulta GraphQL no se envió"));
        HttpRequest request;
        request.method = "POST";
        request.url = endpoint;
        // Variables that are not a JSON object, such as null, are replaced by an empty object.
        request.setRawBody(variables.is_object() ? GraphRequestBody::of(document, variables)
                                                 : GraphRequestBody::of(document, Json::object()),
                           "application/json");
        request.setHeader("Accept", "application/json");
        request.setBearerToken(*token);
        request.timeLimit = kGraphTimeLimit;
        request.timeLimitScope = TimeLimitScope::untilFinished;
        request.followRedirects = false;
        const HttpResponse response = co_await m_http->send(std::move(request));
        data = VelnorAnswer::graphData(endpoint, response);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw graphFatal(endpoint, failure);
    co_return data;
}

VelnorException APIVelnor::graphFatal(const QUrl &endpoint, std::exception_ptr failure) {
    // This value stands when the failure is no std::exception: the last handler leaves it
    // untouched.
    VelnorException result(ErpErrorKind::other, QStringLiteral("Error desconocido"), false);
    try {
        // Rethrowing recovers the concrete type. The specific handlers come first, so a
        // VelnorException keeps its own kind and text and a reader's error becomes badAnswer.
        std::rethrow_exception(failure);
    } catch (const VelnorException &e) {
        result = e;
    } catch (const JsonReadError &e) {
        result = VelnorException(ErpErrorKind::badAnswer, e.text(), false);
    } catch (const std::exception &e) {
        result = VelnorException(ErpErrorKind::other, QString::fromUtf8(e.what()), false);
    } catch (...) {
    }
    VelnorConsole::print(QStringLiteral("💥 GraphQL Fatal Error: ") + endpoint.toString());
    VelnorConsole::print(QStringLiteral("   Error: ") + result.text());
    VelnorConsole::diagnostic(QStringLiteral("POST_GRAPH"), 1000,
                              QStringLiteral("Error inesperado en POST_GRAPH - ") + endpoint.toString(), result.text());
    return result;
}

} // namespace corvane
