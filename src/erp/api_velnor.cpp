#include "erp/api_velnor.h"

#include "core/async/pauses.h"
#include "core/net/http_redaction.h"
#include "core/settings/utils.h"
#include "erp/velnor_console.h"

#include <QCryptographicHash>

namespace corvane {

namespace {

using namespace std::chrono_literals;

constexpr int kConsoleBodyLimit = 500;

// Data-member unwrapping of a REST answer: an object's "data" member replaces the body (a
// text member as it is, anything else as its JSON text).
QString unwrapData(const QByteArray &body) {
    const QString text = QString::fromUtf8(body);
    try {
        const Json parsed = parseJson(body);
        if (parsed.is_object()) {
            const auto it = parsed.find("data");
            if (it != parsed.end()) {
                if (it->is_string())
                    return QString::fromStdString(it->get<std::string>());
                return QString::fromUtf8(dumpJsonBytes(*it));
            }
        }
    } catch (const JsonReadError &e) {
        VelnorConsole::print(e.text());
    }
    return text;
}

// The data object of a GraphQL answer; throws VelnorException for every failure the answer
// carries, after the console lines of a GraphQL error.
Json interpretGraphAnswer(const QUrl &endpoint, const HttpResponse &response, bool withoutToken) {
    const auto kindOf = [withoutToken](ErpErrorKind kind) { return withoutToken ? ErpErrorKind::noToken : kind; };
    if (response.error == TransportError::timeout)
        throw VelnorException(kindOf(ErpErrorKind::timeout), response.errorText, false);

    QStringList messages;
    std::optional<QString> linkFailure;
    ErpErrorKind kind = ErpErrorKind::graphqlErrors;
    Json answer;
    if (!response.answered()) {
        linkFailure = response.errorText;
        kind = ErpErrorKind::transport;
    } else if (response.statusCode < 200 || response.statusCode >= 300) {
        linkFailure = QStringLiteral("El servidor GraphQL respondió con el código HTTP %1").arg(response.statusCode);
        kind = ErpErrorKind::httpStatus;
    } else {
        try {
            answer = parseJson(response.body);
        } catch (const JsonReadError &e) {
            linkFailure = QStringLiteral("La respuesta GraphQL no se pudo leer: %1").arg(e.text());
            kind = ErpErrorKind::badAnswer;
        }
        if (!linkFailure && !answer.is_object()) {
            linkFailure =
                QStringLiteral("La respuesta GraphQL no es un objeto JSON (llegó %1)").arg(jsonKindName(answer));
            kind = ErpErrorKind::badAnswer;
        }
        if (!linkFailure) {
            const auto errors = answer.find("errors");
            if (errors != answer.end() && !errors->is_null()) {
                if (!errors->is_array()) {
                    linkFailure =
                        QStringLiteral("La respuesta GraphQL trae \"errors\" de tipo %1").arg(jsonKindName(*errors));
                    kind = ErpErrorKind::badAnswer;
                } else {
                    for (const Json &error : *errors) {
                        const auto message = error.is_object() ? error.find("message") : error.end();
                        if (error.is_object() && message != error.end() && message->is_string())
                            messages.append(QString::fromStdString(message->get<std::string>()));
                        else
                            messages.append(QString::fromUtf8(dumpJsonBytes(error)));
                    }
                }
            }
        }
    }

    if (!messages.isEmpty() || linkFailure) {
        VelnorConsole::print(QStringLiteral("❌ GraphQL Error en ") + endpoint.toString());
        if (!messages.isEmpty())
            VelnorConsole::print(QStringLiteral("   ") + messages.join(QStringLiteral(", ")));
        QStringList lines = messages;
        if (linkFailure) {
            VelnorConsole::print(QStringLiteral("   ") + *linkFailure);
            lines.append(*linkFailure);
        }
        throw VelnorException(kindOf(kind), lines.join(QLatin1Char('\n')));
    }

    const auto data = answer.find("data");
    if (data == answer.end() || data->is_null())
        throw VelnorException(kindOf(ErpErrorKind::emptyData),
                              QStringLiteral("Respuesta GraphQL vacía (data == null)."));
    if (!data->is_object())
        throw VelnorException(kindOf(ErpErrorKind::badAnswer),
                              QStringLiteral("La respuesta GraphQL trae \"data\" de tipo %1").arg(jsonKindName(*data)),
                              false);
    if (data->empty())
        throw VelnorException(kindOf(ErpErrorKind::emptyData),
                              QStringLiteral("Respuesta GraphQL vacía (data.isEmpty)."));
    return *data;
}

} // namespace

APIVelnor::APIVelnor(SharedConfigs configs, TokenSaver tokenSaver, std::optional<VelnorEndpoints> endpoints)
    : m_configs(configs ? std::move(configs) : std::make_shared<QList<Config>>())
    , m_tokenSaver(std::move(tokenSaver))
    , m_endpoints(endpoints ? *endpoints : VelnorEndpoints::current())
    , m_http(std::make_unique<HttpClient>())
    , m_conversor(std::make_unique<Conversor>(m_configs, *this)) {}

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

QCoro::Task<VelnorRestResult> APIVelnor::getResponseVelnor(QString path, QString body, bool useLoginURL) {
    VelnorRestResult result;
    bool notSent = false;
    try {
        HttpRequest request;
        request.method = "POST";
        request.url = joinUrl(useLoginURL ? m_endpoints.loginBase : m_endpoints.apiBase, path);
        request.setJsonText(body);
        request.timeLimit = kRestTimeLimit;
        request.timeLimitScope = TimeLimitScope::untilHeaders;
        request.followRedirects = false;
        request.secretBody = useLoginURL;
        if (!useLoginURL) {
            const std::optional<QString> token = co_await validarToken();
            if (!token || token->isEmpty())
                throw VelnorException(ErpErrorKind::noToken,
                                      QStringLiteral("No hay token de acceso del ERP; la petición no se envió"));
            request.setBearerToken(*token);
        }
        const HttpResponse response = co_await m_http->send(std::move(request));
        if (!response.answered()) {
            notSent = response.notSent;
            throw VelnorException(response.error == TransportError::timeout ? ErpErrorKind::timeout
                                                                            : ErpErrorKind::transport,
                                  response.errorText, false);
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
        QString data = unwrapData(response.body);
        if (code >= 200 && code <= 300)
            result = VelnorRestResult::success(code, std::move(data), mime, cauth);
        else
            result = VelnorRestResult::httpFailure(code, std::move(data));
    } catch (const VelnorException &e) {
        VelnorConsole::print(QStringLiteral("Error in BaseRepo: ") + e.text());
        result = VelnorRestResult::transportFailure(e.text(), e.kind());
        result.notSent = notSent || e.kind() == ErpErrorKind::noToken;
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        VelnorConsole::print(QStringLiteral("Error in BaseRepo: ") + text);
        result = VelnorRestResult::transportFailure(text, ErpErrorKind::other);
    }
    co_return result;
}

QCoro::Task<Json> APIVelnor::postGraph(QUrl endpoint, QString document, Json variables) {
    std::exception_ptr failure;
    Json data;
    try {
        const std::optional<QString> token = co_await validarToken();
        HttpRequest request;
        request.method = "POST";
        request.url = endpoint;
        request.setJsonBody(
            Json{{"query", document.toStdString()}, {"variables", variables.is_object() ? variables : Json::object()}});
        request.setHeader("Accept", "application/json");
        request.setHeader("Authorization",
                          QByteArrayLiteral("Bearer ") + (token ? token->toUtf8() : QByteArrayLiteral("null")));
        request.timeLimit = kGraphTimeLimit;
        request.timeLimitScope = TimeLimitScope::untilFinished;
        request.followRedirects = false;
        const HttpResponse response = co_await m_http->send(std::move(request));
        data = interpretGraphAnswer(endpoint, response, !token.has_value());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw graphFatal(endpoint, failure);
    co_return data;
}

VelnorException APIVelnor::graphFatal(const QUrl &endpoint, std::exception_ptr failure) {
    VelnorException result(ErpErrorKind::other, QStringLiteral("Error desconocido"), false);
    try {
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
