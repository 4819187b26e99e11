/*
 * Runs the platform tab's actions: creating an account and signing in with it, and reconnecting to
 * a chosen branch. A reconnect signs in when a password was typed, then compares the chosen branch
 * with the stored one and either finishes, moves, or asks whether to keep the settings. In the
 * last case the caller passes the user's reply to answerKeep, which copies rows and moves. The
 * busy flag and m_changePassword carry state across these steps.
 */
#include "state/platform_session_settings.h"

#include "core/preferences/preferences.h"
#include "records/empresa_cv.h"
#include "records/rol.h"
#include "records/sucursal.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/engine_wiring.h"
#include "state/erp_service.h"
#include "state/login_form.h"
#include "state/platform_branches.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"
#include "sync/session/sync_session.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace corvane {

PlatformSessionSettings::PlatformSessionSettings(AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context) {}

std::optional<QString> PlatformSessionSettings::confirmationError(const QString &password,
                                                                  const QString &confirmacion) {
    // Emptiness is tested first, so an empty confirmation is reported as required even when the
    // password is empty too.
    if (confirmacion.isEmpty())
        return kRequired;
    if (confirmacion != password)
        return kMismatch;
    return std::nullopt;
}

Usuario PlatformSessionSettings::newUser(const NewUserForm &form) {
    Usuario usuario;
    usuario.nombre = form.nombre;
    usuario.pwd = form.password;
    usuario.correo = form.correo;
    // Whitespace is removed from a copy: "55 1234 5678" is sent as "5512345678", and the form
    // keeps what was typed.
    usuario.telefono = QString(form.telefono).remove(QRegularExpression(QStringLiteral("\\s")));
    EmpresaCV empresa;
    empresa.estatus = QStringLiteral("A");
    empresa.rfc = form.rfc;
    usuario.empresa = empresa;
    Rol rol;
    rol.id = 2;
    rol.nombre = QStringLiteral("Empresa");
    usuario.rol = rol;
    return usuario;
}

void PlatformSessionSettings::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

// Gives 0 both when no branch is chosen and when the chosen one has no id.
qint64 PlatformSessionSettings::selectedId() const {
    const std::optional<Sucursal> selected = m_context.branches().selected();
    return selected ? selected->id.value_or(0) : 0;
}

QCoro::Task<bool> PlatformSessionSettings::registerUser(NewUserForm form) {
    QPointer<PlatformSessionSettings> self(this);
    setBusy(true);
    LoginForm &login = m_context.loginForm();
    const bool registered = co_await login.registerUser(newUser(form));
    if (!self)
        co_return false;
    if (!registered) {
        setBusy(false);
        co_return false;
    }
    // The sign-in reads the shared form's own fields, so the new account's data must be put there
    // first.
    login.setUsername(form.correo);
    login.setPassword(form.password);
    // The result is inverted compared with registerUser: true here means that the sign-in failed.
    const bool failed = co_await login.login();
    if (!self)
        co_return false;
    setBusy(false);
    if (failed)
        co_return false;
    m_context.messages().success(kRegisteredSignedIn);
    co_return true;
}

QCoro::Task<PlatformSessionSettings::Outcome> PlatformSessionSettings::saveAndReconnect() {
    QPointer<PlatformSessionSettings> self(this);
    setBusy(true);
    LoginForm &login = m_context.loginForm();
    // Remembered before the sign-in, which empties the password field when it succeeds.
    // restartLoading needs it later to decide on the message.
    m_changePassword = !login.password().isEmpty();
    if (m_changePassword) {
        const bool failed = co_await login.login();
        if (!self)
            co_return Outcome::done;
        if (failed) {
            setBusy(false);
            co_return Outcome::loginFailed;
        }
    }
    co_return co_await branchStep();
}

QCoro::Task<PlatformSessionSettings::Outcome> PlatformSessionSettings::branchStep() {
    QPointer<PlatformSessionSettings> self(this);
    const qint64 target = selectedId();
    SettingsRows &settings = m_context.settings();
    // The comparison is with the branch stored now, which the sign-in just before may have
    // replaced.
    if (target == Preferences::sucursalId()) {
        co_await restartLoading(false);
        co_return Outcome::done;
    }
    // With no rows loaded there is nothing to copy, so the question is skipped and the move
    // follows directly.
    const bool haveRows = settings.configuraciones().hasValue() && !settings.configuraciones().value()->isEmpty();
    if (haveRows) {
        const QList<Configuracion> theirs = co_await settings.rowsOfBranch(target);
        if (!self)
            co_return Outcome::done;
        const bool hasSaleSettings = std::any_of(theirs.begin(), theirs.end(),
                                                 [](const Configuracion &r) { return isErpSaleSetting(r.nombre); });
        // Nothing has been moved yet and the busy flag stays on; answerKeep has to be called to
        // finish, also when the user gives no choice.
        if (!hasSaleSettings)
            co_return Outcome::askKeep;
    }
    co_await move();
    co_return Outcome::done;
}

QCoro::Task<void> PlatformSessionSettings::answerKeep(std::optional<bool> keepAll) {
    QPointer<PlatformSessionSettings> self(this);
    // No reply means staying in the current branch: no rows are copied and only the busy flag is
    // cleared.
    if (!keepAll) {
        co_await restartLoading(false);
        co_return;
    }
    co_await copyRows(*keepAll);
    if (!self)
        co_return;
    co_await move();
}

// Copies the loaded rows to the chosen branch. With all unset the ERP sale settings are left
// behind: of three rows, one of them a sale setting, two are copied.
QCoro::Task<void> PlatformSessionSettings::copyRows(bool all) {
    SettingsRows &settings = m_context.settings();
    const QList<Configuracion> current =
        settings.configuraciones().hasValue() ? *settings.configuraciones().value() : QList<Configuracion>{};
    QList<Configuracion> copies;
    for (const Configuracion &row : current) {
        if (!all && isErpSaleSetting(row.nombre))
            continue;
        // The copy has no id, since the original's id belongs to the row of the branch being left.
        copies.append(Configuracion{std::nullopt, Preferences::empresaId(), selectedId(), row.nombre, row.valor,
                                    row.fechaSincronizacionInicial});
    }
    if (copies.isEmpty())
        co_return;
    QPointer<PlatformSessionSettings> self(this);
    const bool saved = co_await settings.saveMany(copies);
    if (!self)
        co_return;
    if (!saved) {
        setBusy(false);
        m_context.messages().danger(kMigrateFailed);
    }
}

QCoro::Task<void> PlatformSessionSettings::move() {
    // Has to come first: the service rebuilt next takes its branch from the stored value, and the
    // sync session is told of the change only after both.
    Preferences::setSucursalId(selectedId());
    // The Firebird service reads the branch it was made for.
    m_context.stores().rebuildFirebirdService();
    m_context.engines().session().changed();
    co_await restartLoading(true);
}

// Last step of a reconnect. With resetProviders unset it only ends the busy state; otherwise it
// reloads the ERP data first, so the form stays busy until the new branch's data has been read.
QCoro::Task<void> PlatformSessionSettings::restartLoading(bool resetProviders) {
    QPointer<PlatformSessionSettings> self(this);
    if (resetProviders) {
        // The rows held and the ERP facade belong to the branch just left: read them again.
        co_await m_context.erp().reload();
        if (!self)
            co_return;
        // Shown only when this reconnect included a sign-in; a mere change of branch ends without
        // a message.
        if (m_changePassword)
            m_context.messages().success(kReconnected);
    }
    setBusy(false);
}

} // namespace corvane
