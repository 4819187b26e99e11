/*
 * Reads and writes settings rows in the store that the operating mode selects at the moment of the
 * call. The public writes go through saveIn, removeIn or saveManyIn, which answer an error text
 * and a value; the public methods turn an error into a `danger` message and a plain result. Reads
 * share readRows, which logs Firebird failures and answers an empty list, and refresh() hands that
 * read to m_rows, the value screens get from configuraciones().
 */
#include "state/settings_rows.h"

#include "core/log/debug_output.h"
#include "core/preferences/preferences.h"
#include "state/app_stores.h"
#include "state/configuracion_service.h"
#include "state/snackbar_service.h"
#include "state/ui_state.h"
#include "store/firebird/firebird_bd.h"
#include "store/firebird/firebird_service.h"
#include "sync/job/start_detached.h"

#include <exception>

namespace corvane {

namespace {

// Repacks the service's answer field by field so that both stores give the same type to save,
// remove and saveMany.
template <typename T> SettingsResult<T> fromFirebird(const FirebirdServiceResult<T> &result) {
    return SettingsResult<T>{result.error, result.value};
}

// Rethrows the kept exception to regain its type: a std::exception gives its what() text read as
// UTF-8, and anything else the fixed text.
QString caughtText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Error desconocido");
    }
}

} // namespace

SettingsRows::SettingsRows(AppStores &stores, UiState &ui, SnackbarService &messages, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_ui(ui)
    , m_messages(messages) {
    // `this` as the context object ends the connection when the rows object is destroyed. The
    // reload runs detached, since the signal handler doesn't await it.
    connect(&m_ui, &UiState::useSyncServiceChanged, this,
            [this] { startDetached(refresh(), QStringLiteral("SettingsRows")); });
}

QCoro::Task<QList<Configuracion>> SettingsRows::refresh() {
    // The branch is read at the call, so a later change of branch isn't picked up by this read.
    // When load answers no value, the caller gets an empty list.
    const std::optional<QList<Configuracion>> rows = co_await m_rows.load(readRows(Preferences::sucursalId()));
    co_return rows.value_or(QList<Configuracion>{});
}

QCoro::Task<QList<Configuracion>> SettingsRows::rowsOfBranch(qint64 sucursalId) {
    co_return co_await readRows(sucursalId);
}

QCoro::Task<QList<Configuracion>> SettingsRows::readRows(qint64 sucursalId) {
    const qint64 empresaId = Preferences::empresaId();
    if (!m_ui.useSyncService()) {
        ConfiguracionService service(m_stores.sqlite());
        co_return co_await service.getList(empresaId, sucursalId);
    }
    std::exception_ptr error;
    try {
        const bool connected = co_await m_stores.firebirdService().connect();
        if (!connected) {
            DebugOutput::print(kFirebirdConnectFailed);
            co_return QList<Configuracion>{};
        }
        // Rows of the signed-in branch come through the service; another branch goes to the call
        // that takes company and branch explicitly.
        if (sucursalId == Preferences::sucursalId())
            co_return co_await m_stores.firebirdService().getConfiguraciones();
        co_return co_await m_stores.firebird().getConfiguraciones(empresaId, sucursalId);
    } catch (...) {
        error = std::current_exception();
    }
    DebugOutput::print(caughtText(error));
    co_return QList<Configuracion>{};
}

QCoro::Task<void> SettingsRows::connectFirebirdOnce() {
    if (m_stores.firebird().hasConnection())
        co_return;
    std::exception_ptr error;
    try {
        if (!co_await m_stores.firebirdService().connect())
            DebugOutput::print(kFirebirdConnectFailed);
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    DebugOutput::print(caughtText(error));
}

QCoro::Task<SettingsResult<Configuracion>> SettingsRows::saveIn(Configuracion row) {
    if (m_ui.useSyncService()) {
        co_await connectFirebirdOnce();
        const FirebirdServiceResult<Configuracion> result = co_await m_stores.firebirdService().saveData(row);
        co_return fromFirebird(result);
    }
    ConfiguracionService service(m_stores.sqlite());
    co_return co_await service.saveData(std::move(row));
}

QCoro::Task<SettingsResult<bool>> SettingsRows::removeIn(Configuracion row) {
    if (m_ui.useSyncService()) {
        co_await connectFirebirdOnce();
        const FirebirdServiceResult<bool> result = co_await m_stores.firebirdService().deleteData(row);
        co_return fromFirebird(result);
    }
    ConfiguracionService service(m_stores.sqlite());
    co_return co_await service.deleteData(std::move(row));
}

QCoro::Task<SettingsResult<bool>> SettingsRows::saveManyIn(QList<Configuracion> rows) {
    if (m_ui.useSyncService()) {
        co_await connectFirebirdOnce();
        const FirebirdServiceResult<bool> result = co_await m_stores.firebirdService().masiveSaveData(rows);
        co_return fromFirebird(result);
    }
    ConfiguracionService service(m_stores.sqlite());
    co_return co_await service.masiveSaveData(std::move(rows));
}

QCoro::Task<std::optional<Configuracion>> SettingsRows::save(Configuracion row) {
    const SettingsResult<Configuracion> result = co_await saveIn(std::move(row));
    if (result.ok())
        co_return result.value;
    m_messages.danger(*result.error);
    co_return std::nullopt;
}

QCoro::Task<bool> SettingsRows::remove(Configuracion row) {
    const SettingsResult<bool> result = co_await removeIn(std::move(row));
    // Success without a value counts as false, and no message is shown in that case.
    if (result.ok())
        co_return result.value.value_or(false);
    m_messages.danger(*result.error);
    co_return false;
}

QCoro::Task<bool> SettingsRows::saveMany(QList<Configuracion> rows) {
    const SettingsResult<bool> result = co_await saveManyIn(std::move(rows));
    if (result.ok())
        co_return result.value.value_or(false);
    m_messages.danger(*result.error);
    co_return false;
}

QCoro::Task<bool> SettingsRows::saveConfigAndRefresh(Configuracion row) {
    // The signed-in company and branch replace whatever ids the passed row carried.
    row.empresaApiId = Preferences::empresaId();
    row.sucursalApiId = Preferences::sucursalId();
    // The name is copied first because the row is moved into save() and can't be relied on
    // afterwards.
    const QString nombre = row.nombre;
    const std::optional<Configuracion> saved = co_await save(std::move(row));
    // After a store error, save() has already shown the store's text, so the user gets a second
    // message that names the row.
    if (!saved) {
        m_messages.danger(kSaveAndRefreshFailed + nombre);
        co_return false;
    }
    // The reloaded rows are dropped: once the row is saved the answer is true, even if this read
    // comes back empty.
    co_await refresh();
    co_return true;
}

} // namespace corvane
