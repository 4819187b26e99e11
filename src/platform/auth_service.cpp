/*
 * Turns account requests into results that hold either data or an error text. Login and
 * registration build a JSON body, send it through a fresh AuthRepo and sort the outcome: not sent,
 * accepted, refused or thrown, with refusals rendered by refusalText. The session check goes from
 * searchToken through validToken to validTokenCVNW and yields a plain bool. No state is kept here;
 * the token, the ids and the base address come from the stored session and preferences.
 */
#include "platform/auth_service.h"

#include "platform/auth_repo.h"
#include "platform/error_response.h"
#include "platform/error_response_valid.h"
#include "platform/session_token.h"

#include "core/helpers/failure.h"
#include "core/log/debug_output.h"
#include "core/preferences/preferences.h"
#include "records/json_read.h"

#include <exception>

namespace corvane {

namespace {

// The "Excepción" error: one field "error" holding the failure's text.
QString exceptionError(const QString &failure) {
    ErrorResponseValid error;
    error.title = QStringLiteral("Excepción");
    error.errors = ErrorResponseValid::FieldErrors{{QStringLiteral("error"), QStringList{failure}}};
    return error.getErrors();
}

// The error text of an answer that is not a success; never empty.
QString refusalText(const ApiResult &result, const QString &what) {
    QString rendered;
    // Tested before the code, because a host failure also carries 500 and its text is a plain
    // message, not a JSON error body.
    if (result.failedHost) {
        // No answer came: the transport's own text says why.
        rendered = exceptionError(result.text);
    } else if (result.code == 500) {
        rendered = ErrorResponse::fromJsonText(result.text).getErrors();
    } else {
        // Field errors are tried first. An exception here, or in the 500 branch, is not caught in
        // this function and reaches the handler of login or registerUser.
        rendered = ErrorResponseValid::fromJsonText(result.text).getErrors();
        if (rendered.isEmpty()) {
            // A message-list body under a refusal status: its messages say why.
            try {
                rendered = ErrorResponse::fromJsonText(result.text).getErrors();
            } catch (const std::exception &) {
                rendered.clear();
            }
        }
    }
    // Covers every branch above: a 404 whose body renders to nothing during a login gives "No se
    // pudo iniciar sesión: el servidor respondió con el código 404".
    if (rendered.isEmpty())
        rendered = QStringLiteral("%1: el servidor respondió con el código %2").arg(what).arg(result.code);
    return rendered;
}

// The "Error interno" error of a request that was never sent (it renders empty, so the text
// says what happened).
QString internalError(const QString &what) {
    ErrorResponseValid error;
    error.title = QStringLiteral("Error interno");
    const QString rendered = error.getErrors();
    return rendered.isEmpty() ? what + QStringLiteral(": error interno al preparar la solicitud") : rendered;
}

const QString kLoginFailed = QStringLiteral("No se pudo iniciar sesión");
const QString kRegisterFailed = QStringLiteral("No se pudo registrar el usuario");

} // namespace

QCoro::Task<AuthLoginResult> AuthService::login(QString usuario, QString clave) {
    AuthLoginResult out;
    try {
        Json body = Json::object();
        body["usuario"] = toStd(usuario);
        body["clave"] = toStd(clave);
        AuthRepo repo;
        const std::optional<ApiResult> result = co_await repo.responseAuthNW(
            QStringLiteral("Login/Login"), body, QStringLiteral("POST"), /*withOutHeader=*/true, /*secretBody=*/true);
        if (!result) {
            out.error = internalError(kLoginFailed);
            co_return out;
        }
        if (result->status && !result->failedHost) {
            // The text may be the unwrapped "data" member; if reading it as an object throws, the
            // handler below turns the exception into an error text.
            out.data = parseJsonObject(result->text);
            co_return out;
        }
        out.error = refusalText(*result, kLoginFailed);
        co_return out;
    } catch (const std::exception &e) {
        // Leaves the error as the only filled member, so ok() is false.
        out.data.reset();
        out.error = exceptionError(failureText(e));
    }
    co_return out;
}

QCoro::Task<AuthRegisterResult> AuthService::registerUser(Usuario usuario) {
    AuthRegisterResult out;
    try {
        std::optional<Json> body;
        // Caught apart from the outer handler, so a user that cannot be written as JSON gives the
        // same internal error as a body that cannot be encoded.
        try {
            body = usuario.toJson();
        } catch (const std::exception &e) {
            DebugOutput::print(failureText(e));
            out.error = internalError(kRegisterFailed);
            co_return out;
        }
        AuthRepo repo;
        const std::optional<ApiResult> result = co_await repo.responseAuthNW(
            QStringLiteral("Usuarios"), body, QStringLiteral("POST"), /*withOutHeader=*/true, /*secretBody=*/true);
        if (!result) {
            out.error = internalError(kRegisterFailed);
            co_return out;
        }
        if (result->status && !result->failedHost) {
            out.usuario = Usuario::fromJson(parseJsonObject(result->text));
            co_return out;
        }
        out.error = refusalText(*result, kRegisterFailed);
        co_return out;
    } catch (const std::exception &e) {
        out.usuario.reset();
        out.error = exceptionError(failureText(e));
    }
    co_return out;
}

QCoro::Task<bool> AuthService::searchToken() {
    if (SessionToken::read().isEmpty())
        co_return false;
    const bool valid = co_await validToken();
    co_return valid;
}

QCoro::Task<bool> AuthService::validToken() {
    const bool valid = co_await validTokenCVNW();
    co_return valid;
}

QCoro::Task<bool> AuthService::validTokenCVNW() {
    try {
        // With userId 7 and empresaId 3 the path is "Usuarios?id=7&empresa_id=3".
        const QString path = QStringLiteral("Usuarios?id=") + QString::number(Preferences::userId()) +
                             QStringLiteral("&empresa_id=") + QString::number(Preferences::empresaId());
        AuthRepo repo;
        const std::optional<ApiResult> result =
            co_await repo.responseAuthNW(path, std::nullopt, QStringLiteral("GET"), /*withOutHeader=*/false);
        // A refusal, a host failure and an unsent request are all false, so the caller cannot tell
        // a rejected token from an unreachable server.
        co_return result && result->status;
    } catch (const std::exception &e) {
        DebugOutput::print(failureText(e));
    }
    co_return false;
}

} // namespace corvane
