/*
 * Holds the login fields and carries out sign-in, account creation and sign-out against the
 * platform and the stored preferences. A sign-in asks the platform, checks the whole answer,
 * enciphers both secrets and only then stores the session and announces it. The waiting steps keep
 * a guarded pointer to the form, because it can be destroyed before the answer arrives. Failures
 * are shown as messages.
 */
#include "state/login_form.h"

#include "core/cipher/open_encrypter.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "platform/auth_service.h"
#include "platform/session_token.h"
#include "state/login_answer.h"
#include "state/snackbar_service.h"

#include <QPointer>

#include <exception>

namespace corvane {

LoginForm::LoginForm(SnackbarService &messages, QObject *parent)
    : QObject(parent)
    , m_messages(messages)
    , m_username(Preferences::username())
    , m_saveName(!Configuration::savename().isEmpty()) {}

// Equal text stops here, so a bound field that writes back the value it was just given causes no
// further signal.
void LoginForm::setUsername(const QString &text) {
    if (text == m_username)
        return;
    m_username = text;
    emit usernameChanged(text);
}

void LoginForm::setPassword(const QString &text) {
    if (text == m_password)
        return;
    m_password = text;
    emit passwordChanged(text);
}

void LoginForm::setSaveName(bool on) {
    if (on == m_saveName)
        return;
    m_saveName = on;
    emit saveNameChanged(on);
}

void LoginForm::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

QCoro::Task<bool> LoginForm::login() {
    QPointer<LoginForm> self(this);
    // Copies taken before the wait: the user may edit the fields meanwhile, and the password
    // stored must be the one that was sent.
    const QString user = m_username;
    const QString clave = m_password;
    if (!user.isEmpty() && !clave.isEmpty()) {
        setBusy(true);
        const AuthLoginResult result = co_await AuthService::login(user, clave);
        // With the form gone, no member may be touched, not even the busy flag.
        if (!self)
            co_return true;
        setBusy(false);
        if (!result.ok()) {
            m_messages.danger(result.error.value_or(QStringLiteral("Error desconocido")));
            co_return true;
        }
        const std::variant<LoginAnswer, QString> read = LoginAnswer::read(*result.data);
        if (const QString *problem = std::get_if<QString>(&read)) {
            m_messages.danger(kInvalidAnswer + *problem);
            co_return true;
        }
        const LoginAnswer &answer = std::get<LoginAnswer>(read);
        // Both secrets are enciphered before anything is stored, so a cipher failure leaves the
        // stored session as it was.
        QString storedToken;
        QString storedPassword;
        try {
            storedToken = SessionToken::encipher(answer.token);
            storedPassword = OpenEncrypter().encripter(clave);
        } catch (const std::exception &) {
            m_messages.danger(kCipherFailed);
            co_return true;
        }
        Preferences::setToken(storedToken);
        // The stored user name is the one the platform answered; the remembered name further down
        // is the one typed.
        Preferences::setUsername(answer.userName);
        Preferences::setPassword(storedPassword);
        Preferences::setUserId(answer.usuarioId);
        Preferences::setEmpresaId(answer.empresaId);
        Preferences::setSucursalId(answer.sucursalId);
        Preferences::setFechaExpiracionToken(answer.fechaExpira);
        Preferences::setRol(answer.rol);
        // Sent after the last preference is written, so listeners that rebuild from the stored
        // session find it complete.
        emit signedIn();
    }
    // Reached after a sign-in and also when a field was empty, but not after a failure, which
    // returns earlier and leaves the fields alone.
    if (m_saveName)
        Configuration::setSavename(user);
    else
        setUsername(QString());
    setPassword(QString());
    co_return false;
}

QCoro::Task<bool> LoginForm::registerUser(std::optional<Usuario> usuario) {
    if (!usuario)
        co_return false;
    QPointer<LoginForm> self(this);
    const AuthRegisterResult result = co_await AuthService::registerUser(*usuario);
    if (!self)
        co_return false;
    if (!result.ok()) {
        m_messages.danger(result.error.value_or(QStringLiteral("Error desconocido")));
        co_return false;
    }
    // Creating the account does not sign in; it only leaves the new mail address as the remembered
    // name.
    Configuration::setSavename(usuario->correo.value_or(QString()));
    m_messages.success(kRegistered);
    co_return true;
}

void LoginForm::signOut() {
    // Cleared before the signal, so listeners no longer find the old session.
    Preferences::clearUserData();
    emit signedOut();
}

} // namespace corvane
