#pragma once

#include "records/usuario.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

class SnackbarService;

// The platform login form shared by the login screen and the platform settings tab: the user
// name and password fields, the remember flag, the sign-in and the account creation.
class LoginForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool saveName READ saveName WRITE setSaveName NOTIFY saveNameChanged)

public:
    static inline const QString kRegistered = QStringLiteral("Registro exitoso, ya puedes iniciar sesión");
    static inline const QString kInvalidAnswer = QStringLiteral("Exception: La respuesta de inicio de sesión no es "
                                                                "válida: ");
    static inline const QString kCipherFailed =
        QStringLiteral("Exception: No se pudo cifrar la sesión; no se guardó nada.");

    // The user-name field starts with the stored user name, the remember flag set when a
    // remembered name is stored.
    explicit LoginForm(SnackbarService &messages, QObject *parent = nullptr);

    QString username() const { return m_username; }
    void setUsername(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    bool saveName() const { return m_saveName; }
    void setSaveName(bool on);
    bool isBusy() const { return m_busy; }

    // Signs in with the two fields. True when it failed (the platform's error, or an answer
    // that lacks or mistypes one of its seven members: then nothing at all is stored and the
    // fields keep their text); false when it succeeded or had nothing to do (a field empty).
    QCoro::Task<bool> login();
    // Ends the session: removes the stored login (token, user, password, role, ids, expiry).
    void signOut();

    // Creates the account; true when it was created. None creates nothing and answers false.
    QCoro::Task<bool> registerUser(std::optional<Usuario> usuario);

signals:
    void usernameChanged(const QString &text);
    void passwordChanged(const QString &text);
    void saveNameChanged(bool on);
    void busyChanged(bool busy);
    // A new session was stored (every session-scoped client must be rebuilt).
    void signedIn();
    // The stored session was removed.
    void signedOut();

private:
    void setBusy(bool busy);

    SnackbarService &m_messages;
    QString m_username;
    QString m_password;
    bool m_saveName = false;
    bool m_busy = false;
};

} // namespace corvane
