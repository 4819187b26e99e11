#pragma once

#include "core/json/json.h"
#include "records/usuario.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace corvane {

// Result of a login: the answer object on success (error none), else a non-empty Spanish
// error text.
struct AuthLoginResult {
    std::optional<QString> error{};
    std::optional<Json> data{};
    bool ok() const { return !error && data.has_value(); }
};

// Result of a registration: the platform's user on success, else a non-empty error text.
struct AuthRegisterResult {
    std::optional<QString> error{};
    std::optional<Usuario> usuario{};
    bool ok() const { return !error && usuario.has_value(); }
};

// The account operations of the login screen. Each makes its own AuthRepo, so it sees the
// session as stored at that moment. None of them fails; every problem is an error text
// rendered from the platform's error bodies.
class AuthService {
public:
    // POST "Login/Login" with {"usuario": user name, "clave": password as typed}. The request
    // carries no Authorization header (an earlier session's token is never sent). What to
    // store from the answer is the caller's concern (SessionToken::store for the token).
    static QCoro::Task<AuthLoginResult> login(QString usuario, QString clave);
    // POST "Usuarios" with the user's writer map, without Authorization.
    static QCoro::Task<AuthRegisterResult> registerUser(Usuario usuario);
    // Whether the stored session is still accepted: false without a stored token (no
    // request), else validToken().
    static QCoro::Task<bool> searchToken();
    static QCoro::Task<bool> validToken();
    // GET "Usuarios?id=<userId>&empresa_id=<empresaId>" with the stored token: true for an
    // answer of status 200..300 holding a JSON object; false otherwise.
    static QCoro::Task<bool> validTokenCVNW();
};

} // namespace corvane
