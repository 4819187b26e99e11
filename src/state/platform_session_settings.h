#pragma once

#include "core/settings/configuracion.h"
#include "records/usuario.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace corvane {

class AppContext;

// The new-user form of the platform settings tab, as typed.
struct NewUserForm {
    QString nombre;
    QString correo;
    QString telefono;
    QString rfc;
    QString password;
    QString confirmacion;
};

// The actions of the platform session and branch tab: the registration of a new user followed
// by its sign-in, "Guardar y Reconectar" (a sign-in when a new password is typed, then the move
// to the chosen branch) and the answer to the keep-local-settings question that such a move
// can ask. A branch move stores the branch, announces the session change to the engines and
// reloads the settings rows and the ERP facade. One object per shown tab.
class PlatformSessionSettings : public QObject {
    Q_OBJECT

public:
    static inline const QString kRegisteredSignedIn =
        QStringLiteral("Usuario registrado exitosamente, sesión guardada");
    static inline const QString kReconnected = QStringLiteral("Guardado y reconectado exitosamente");
    static inline const QString kMigrateFailed = QStringLiteral("Error al migrar la configuración local");
    static inline const QString kKeepTitle = QStringLiteral("¿Conservar configuración local?");
    static inline const QString kKeepMessage =
        QStringLiteral("¿Desea conservar la configuración local de Velnor al migrar a la nueva sucursal?");
    static inline const QString kRequired = QStringLiteral("Este campo es obligatorio");
    static inline const QString kMismatch = QStringLiteral("Las contraseñas no coinciden");
    static inline const QString kBranchRequired = QStringLiteral("Conexión requerida*");
    // The five ERP sale settings, which stay with their branch unless all rows are kept.
    static inline const QStringList kErpSaleSettings = {
        QStringLiteral("LISTA_PRECIO_ERP"), QStringLiteral("NUMERO_PRECIO_ERP"), QStringLiteral("PAYMENT_ID"),
        QStringLiteral("AGENT_ID"), QStringLiteral("CASH_REGISTER_ID")};

    // How "Guardar y Reconectar" ended.
    enum class Outcome {
        done,        // nothing more to do
        loginFailed, // the platform refused the sign-in (its message was shown)
        askKeep,     // the keep-local-settings question must be asked; answerKeep() finishes
    };

    explicit PlatformSessionSettings(AppContext &context, QObject *parent = nullptr);

    static bool isErpSaleSetting(const QString &nombre) { return kErpSaleSettings.contains(nombre); }
    // The confirmation field's error, none when it matches the password.
    static std::optional<QString> confirmationError(const QString &password, const QString &confirmacion);
    // The user sent to the platform: the phone without blanks, an active company with the RFC,
    // the role 2 "Empresa".
    static Usuario newUser(const NewUserForm &form);

    bool isBusy() const { return m_busy; }

    // Registers the user and signs in with it. True when both succeeded ("Usuario registrado
    // exitosamente, sesión guardada" shown); else the refusal's own message was shown.
    QCoro::Task<bool> registerUser(NewUserForm form);
    // Signs in again when the password field holds a new password, then moves to the chosen
    // branch when it differs from the stored one.
    QCoro::Task<Outcome> saveAndReconnect();
    // The answer to the keep question: true ("SI") copies every row to the new branch, false
    // ("NO") every row but the ERP sale settings; none (closed) stays on the stored branch.
    QCoro::Task<void> answerKeep(std::optional<bool> keepAll);

signals:
    void busyChanged(bool busy);

private:
    QCoro::Task<Outcome> branchStep();
    QCoro::Task<void> copyRows(bool all);
    QCoro::Task<void> move();
    QCoro::Task<void> restartLoading(bool resetProviders);
    qint64 selectedId() const;
    void setBusy(bool busy);

    AppContext &m_context;
    bool m_busy = false;
    bool m_changePassword = false;
};

} // namespace corvane
