/*
 * Carries one HTTP call to the platform from request to ApiResult, with token renewal and error
 * rendering around it. getResponseCorvane asks validarToken for a token before sending;
 * validarToken may call login, which goes back through getResponseCorvane with isLogin set. The
 * token in m_config is the shared state: login replaces it and later calls read it. The transport
 * turns exceptions into results, and createException turns failed results back into exceptions.
 */
#include "platform/api_corvane.h"

#include "platform/error_response.h"
#include "platform/error_response_valid.h"
#include "platform/platform_answer.h"
#include "platform/user_corvane_api.h"

#include "core/async/clock.h"
#include "core/async/pauses.h"
#include "core/auth/jwt_expiry.h"
#include "core/cipher/open_encrypter.h"
#include "core/helpers/failure.h"
#include "core/log/debug_output.h"
#include "core/net/http_client.h"
#include "records/json_read.h"

#include <exception>

namespace corvane {

namespace {

const QString kDiagnosticName = QStringLiteral("Error inesperado");
constexpr int kDiagnosticSeverity = 1000;

} // namespace

APICorvane::APICorvane(CorvaneApiConfig config, TokenSaver tokenSaver)
    : m_config(std::move(config))
    , m_tokenSaver(std::move(tokenSaver))
    , m_http(std::make_unique<HttpClient>()) {}

APICorvane::~APICorvane() = default;

bool APICorvane::withHTMLResponse(const QString &text, const QString &contentType) {
    const QString type = contentType.trimmed().toLower();
    if (type.startsWith(QLatin1String("text/html")) || type.startsWith(QLatin1String("application/xhtml")))
        return true;
    for (const QChar c : text) {
        // A byte order mark is not white space to isSpace, so it is skipped by name. A mark, a
        // line break and "<html" give true; {"a":"<b>"} stops at "{" and gives false.
        if (c.isSpace() || c == QChar(0xFEFF))
            continue;
        return c == QLatin1Char('<');
    }
    return false;
}

QString APICorvane::tooDeepMessage() {
    return QStringLiteral("La respuesta del servidor no se leyó: JSON demasiado anidado (más de %1 niveles)")
        .arg(kMaxJsonDepth);
}

QCoro::Task<ApiResult> APICorvane::getResponseCorvane(QString path, std::optional<QString> body, bool isLogin,
                                                      QString method) {
    QString failure;
    try {
        const QUrl url = joinUrl(m_config.urlApi, path);
        if (!url.isValid())
            throw Failure(QStringLiteral("La dirección del servidor no es válida: ") + m_config.urlApi + path);

        HttpRequest request;
        request.method = method.toUpper().toLatin1();
        request.url = url;
        request.timeLimit = requestTimeLimit;
        request.timeLimitScope = TimeLimitScope::untilHeaders;
        request.followRedirects = false; // a 3xx is counted here (300 succeeds, 301 fails)
        request.secretBody = isLogin;
        request.setHeader("Content-Type", "application/json");
        // The login must skip this step: validarToken can call login, and the two would otherwise
        // call each other without end.
        if (!isLogin) {
            // When the login inside validarToken fails, its exception ends in the catch below, so
            // this call reports a host failure without having sent its own request.
            const QString token = co_await validarToken();
            request.setBearerToken(token);
        }
        if (body) {
            request.body = body->toUtf8();
            request.hasBody = true;
        }

        // The console lines are made only when a console shows them.
        const bool console = DebugOutput::consoleListens();
        if (console) {
            DebugOutput::print(QStringLiteral("Method: ") + method + QStringLiteral(" - Request URL: ") +
                               url.toDisplayString());
            if (!isLogin) // the login body holds the password
                DebugOutput::print(QStringLiteral("body: ") + body.value_or(QString()));
        }

        const HttpResponse response = co_await m_http->send(request);
        if (!response.answered())
            throw Failure(response.errorText);

        const QString raw = response.text();
        if (console) {
            DebugOutput::print(QStringLiteral("status code: ") + QString::number(response.statusCode));
            if (!isLogin) // the login answer holds the token
                DebugOutput::print(QStringLiteral("response: ") + raw);
        }

        // Unwrapped before the status is looked at, because a refused result carries the unwrapped
        // text too.
        PlatformAnswer::Unwrapped unwrapped = PlatformAnswer::unwrap(raw, response.contentType());

        // On a login, a non-empty "cauth" header rejects the answer whatever its status. The throw
        // is caught below, so login sees a host failure.
        if (isLogin && !response.header("cauth").isEmpty())
            throw Failure(QStringLiteral("No se pudo autenticar"));

        if (response.statusCode >= 200 && response.statusCode <= 300) {
            // An absent header stays nullopt, while a present but empty one becomes an empty
            // string.
            std::optional<QString> cauth;
            if (response.hasHeader("cauth"))
                cauth = QString::fromUtf8(response.header("cauth"));
            co_return ApiResult::success(std::move(unwrapped.text), response.statusCode, response.contentType(), cauth,
                                         std::move(unwrapped.value));
        }
        co_return ApiResult::refused(std::move(unwrapped.text), response.statusCode);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    DebugOutput::print(QStringLiteral("Error in BaseRepo: ") + failure);
    co_return ApiResult::hostFailure(failure);
}

QCoro::Task<QString> APICorvane::validarToken() {
    const QString token = m_config.token;
    if (token.isEmpty()) {
        const TokenCorvaneApi fresh = co_await login();
        co_return fresh.token;
    }
    // A handler cannot contain co_await, so the failure is kept as text and the login that follows
    // it runs after the try block.
    QString failure;
    try {
        const JwtExpiry expiry = JwtExpiry::read(token);
        if (!expiry.ok())
            throw Failure(expiry.error);
        // With the 30 s margin, a token with 20 s left is renewed and one with 60 s left is
        // returned as it is.
        if (JwtExpiry::isUsable(expiry, Clock::nowUtc(), tokenMargin))
            co_return token;
        // If this login throws, the catch below leads to a second attempt, and it is that
        // attempt's failure the caller receives.
        const TokenCorvaneApi fresh = co_await login();
        co_return fresh.token;
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    DebugOutput::print(QStringLiteral("❌ Error validando token: ") + failure);
    const TokenCorvaneApi fresh = co_await login();
    co_return fresh.token;
}

QCoro::Task<TokenCorvaneApi> APICorvane::login() {
    std::exception_ptr failure;
    TokenCorvaneApi result;
    try {
        const QString clave = OpenEncrypter().decripter(m_config.password);
        const UserCorvaneApi user{m_config.username, clave};
        const QString body = toQString(dumpJson(user.toJson()));
        const ApiResult answer =
            co_await getResponseCorvane(QStringLiteral("Login/Login"), body, true, QStringLiteral("POST"));
        if (!answer.status)
            throw createException(QStringLiteral("LOGIN"), answer);

        const Json object = parseJsonObject(answer.text);
        const auto it = object.find("token");
        if (it == object.end() || !it->is_string())
            throw Failure(QStringLiteral("La respuesta del inicio de sesión no trae el token"));
        const QString token = toQString(it->get<std::string>());
        // The saver runs first: if it throws, the session keeps its old token. Once both steps are
        // done, the new token stays in use even if fromJson then fails.
        if (m_tokenSaver)
            m_tokenSaver(token);
        m_config.token = token;
        result = TokenCorvaneApi::fromJson(object);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        DebugOutput::diagnostic(kDiagnosticName, kDiagnosticName, kDiagnosticSeverity, failureText(failure));
        std::rethrow_exception(failure);
    }
    co_return result;
}

APICorvaneException APICorvane::createException(const QString &metodo, const ApiResult &result) {
    const QString message = result.text;
    const int code = result.code;
    // Only an empty text together with code 0 takes this exit, which shows no diagnostic.
    if (message.isEmpty() && code == 0)
        return APICorvaneException(500, noServerMessage, metodo);

    DebugOutput::diagnostic(QStringLiteral("Error en ") + metodo + QStringLiteral(": ") + message, kDiagnosticName,
                            kDiagnosticSeverity);
    try {
        // The word "errors" anywhere in the text, in whatever case, selects the validation body;
        // other texts are read as the general error body.
        if (message.toLower().contains(QLatin1String("errors"))) {
            const ErrorResponseValid body = ErrorResponseValid::fromJsonText(message);
            return APICorvaneException(code, body.getErrors(), metodo);
        }
        const ErrorResponse body = ErrorResponse::fromJsonText(message);
        // Messages "A" and "B" become two lines of one text; a body without messages gives an
        // empty one.
        return APICorvaneException(code, body.mensajes ? body.mensajes->join(QLatin1Char('\n')) : QString(), metodo);
    } catch (const std::exception &e) {
        // A text neither reader can parse, such as a connection error, becomes the exception's
        // message unchanged.
        DebugOutput::diagnostic(kDiagnosticName, kDiagnosticName, kDiagnosticSeverity, failureText(e));
        return APICorvaneException(code, message, metodo);
    }
}

QCoro::Task<> APICorvane::sleep() {
    // A failing pause is only printed, so it cannot replace the result or the stored failure a
    // caller is about to hand on.
    try {
        co_await Pauses::pause(sleepDuration);
    } catch (const std::exception &e) {
        DebugOutput::print(failureText(e));
    }
}

} // namespace corvane
