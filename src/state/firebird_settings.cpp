/*
 * Carries out the actions of the database settings tab: testing and storing a Firebird connection,
 * and moving the periodic sync work between the program and an external service. connectDatabase
 * tries the typed values on a throwaway connection, and only when that works does storeAndCopyRows
 * store them, rebuild the shared service and copy the rows. switchService installs the service
 * itself but leaves the removal to uninstall, which runs after a confirmation. The object can be
 * destroyed while a coroutine waits, so QPointer checks guard its flags and the shared objects are
 * reached through a local reference to the context.
 */
#include "state/firebird_settings.h"

#include "core/cipher/open_encrypter.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "services/sincronizador_corvane.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/configuracion_service.h"
#include "state/engine_wiring.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "store/firebird/firebird_bd.h"
#include "store/firebird/firebird_service.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "sync/job/start_detached.h"

#include <QDir>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace corvane {

namespace {

const QString kLogTitle = QStringLiteral("FirebirdSettings");

QString storedPasswordText() {
    const QString stored = Configuration::passwordFDB();
    if (stored.isEmpty())
        return stored;
    try {
        return OpenEncrypter().decripter(stored);
    } catch (const std::exception &) {
        // Stored before it was enciphered: it stands as it is.
        return stored;
    }
}

// Two rows are the same setting when name, company and branch agree; id and value do not count. In
// uninstall a local SYNC_VENTAS of "N" therefore stands even if the held row says "S".
bool sameRow(const Configuracion &a, const Configuracion &b) {
    return a.nombre == b.nombre && a.empresaApiId == b.empresaApiId && a.sucursalApiId == b.sucursalApiId;
}

// The value of the first row of that name ("" without one).
QString firstValue(const QList<Configuracion> &rows, const QString &nombre) {
    for (const Configuracion &row : rows) {
        if (row.nombre == nombre)
            return row.valor;
    }
    return {};
}

} // namespace

// The password flag is read once here and later only turned on, by storeAndCopyRows. It decides
// whether a blank password field means the stored password.
FirebirdSettings::FirebirdSettings(AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_storedPassword(!Configuration::passwordFDB().isEmpty()) {}

// The password field stays blank, which connectDatabase takes as "use the stored one" when there
// is one.
FirebirdForm FirebirdSettings::storedForm() {
    FirebirdForm form;
    form.host = Configuration::hostFDB();
    form.port = Configuration::portFDB();
    form.path = Configuration::pathFDB();
    form.user = Configuration::usernameFDB();
    if (form.user.isEmpty())
        form.user = QStringLiteral("SYSDBA");
    return form;
}

// The tests go from the whole text to its parts, and the first that fails gives the message. Three
// parts give kHostFormat, while four parts of which one is blank give kOctetEmpty.
std::optional<QString> FirebirdSettings::hostError(const QString &text) {
    const QString host = text.trimmed();
    if (host.isEmpty())
        return kHostEmpty;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return kHostFormat;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return kOctetEmpty;
        // A lone "0" passes but "07" does not, since some systems read a leading zero as octal.
        if (part.size() > 1 && part.startsWith(QLatin1Char('0')))
            return kLeadingZeros;
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok)
            return kDigitsOnly;
        if (value < 0 || value > 255)
            return kOctetRange;
    }
    return std::nullopt;
}

// A blank text or "abc" gives 3050, and " 3051 " gives 3051. storeAndCopyRows keeps the typed text
// and not this number, so a blank field stays blank in the settings.
int FirebirdSettings::portNumber(const QString &text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : kDefaultPort;
}

QString FirebirdSettings::pickerStartFolder() {
    const QString stored = Configuration::pathFDB();
    if (!stored.isEmpty())
        return stored;
    return QDir::toNativeSeparators(AppPaths::baseDir() + QStringLiteral("/bin"));
}

void FirebirdSettings::setConnecting(bool on) {
    m_connecting = on;
    emit changed();
}

void FirebirdSettings::setSwitchBusy(bool on) {
    m_switchBusy = on;
    emit changed();
}

// openDialog runs to its end inside this call, with no suspension, so holding it by reference is
// enough. Closing the dialog without a choice must come back as an empty text.
std::optional<QString>
FirebirdSettings::pickPath(const std::function<QString(const QString &startFolder)> &openDialog) {
    const QString start = pickerStartFolder();
    UiState &ui = m_context.ui();
    ui.setBlockApp({true, false});
    QString chosen;
    try {
        chosen = openDialog(start);
    } catch (...) {
        ui.setBlockApp({false, false});
        throw;
    }
    ui.setBlockApp({false, false});
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

QCoro::Task<bool> FirebirdSettings::connectDatabase(FirebirdForm form) {
    // The tab may be closed during a wait, which destroys this object; self then turns null and no
    // member may be touched.
    QPointer<FirebirdSettings> self(this);
    setConnecting(true);
    const QString typed = form.password.trimmed();
    // The stored password is used only when there is one and the field is blank. On a first
    // connection a blank field is tried as an empty password.
    const QString password = (!m_storedPassword || !typed.isEmpty()) ? typed : storedPasswordText();

    bool connected = false;
    {
        // The inner block ends the probe's life before storeAndCopyRows rebuilds the program's own
        // service. dispose is awaited by hand because a destructor cannot wait.
        FirebirdBD probe;
        probe.addSecret(password);
        connected = co_await probe.connectAndVerify(form.path.trimmed(), form.host.trimmed(), password,
                                                    portNumber(form.port), form.user.trimmed());
        // The test's own connection is not kept.
        co_await probe.dispose();
    }
    // With the tab gone the result is still returned, but nothing is stored and no message is
    // shown.
    if (!self)
        co_return connected;
    setConnecting(false);
    if (!connected) {
        m_context.messages().danger(kConnectFailed);
        co_return false;
    }
    m_context.messages().success(kConnected);
    co_await storeAndCopyRows(std::move(form));
    co_return true;
}

// Everything that touches this object comes before the first co_await. After that only the local
// context is used, because the tab may have closed in the meantime.
QCoro::Task<void> FirebirdSettings::storeAndCopyRows(FirebirdForm form) {
    AppContext &context = m_context;
    Configuration::setHostFDB(form.host.trimmed());
    Configuration::setPortFDB(form.port.trimmed());
    Configuration::setPathFDB(form.path.trimmed());
    Configuration::setUsernameFDB(form.user.trimmed());
    const QString password = form.password.trimmed();
    // A blank field over a stored password keeps that password; writing it would put an enciphered
    // empty text in its place.
    if (!m_storedPassword || !password.isEmpty())
        Configuration::setPasswordFDB(OpenEncrypter().encripter(password));
    m_storedPassword = true;
    emit changed();

    // The program's Firebird service is made again from the new settings and reconnects.
    AppStores &stores = context.stores();
    stores.rebuildFirebirdService();
    // A failure in this block is only logged: connectDatabase has already shown its success
    // message and still answers true. The connection comes first, as the rows and the company
    // record are written through it.
    try {
        co_await stores.firebirdService().connect();
        ConfiguracionService local(stores.sqlite());
        const QList<Configuracion> rows = co_await local.getList(Preferences::empresaId(), Preferences::sucursalId());
        co_await stores.firebirdService().migrarteConfigsFromSQLite(rows);
        co_await stores.firebirdService().saveInitEmpresa();
    } catch (const std::exception &e) {
        // The connection is stored; the copy is tried again at the next connection.
        logError(QStringLiteral("Error al copiar la configuración a Firebird"), kLogTitle, kLogTitle,
                 stores.firebird().redact(QString::fromUtf8(e.what())));
    }
    // Runs after a failed copy as well, since the Firebird service was replaced in either case.
    co_await context.settings().refresh();
}

QCoro::Task<FirebirdSettings::SwitchOutcome> FirebirdSettings::switchService(std::optional<bool> value) {
    if (!value)
        co_return SwitchOutcome::unchanged;
    QPointer<FirebirdSettings> self(this);
    AppContext &context = m_context;
    const bool on = *value;
    setSwitchBusy(true);
    SincronizadorCorvane service;
    const bool installed = co_await service.serviceIsInstalled();
    if (!self)
        co_return SwitchOutcome::unchanged;
    // The busy flag stays on while the removal is being confirmed; uninstall or uninstallDismissed
    // clears it.
    if (installed && !on)
        co_return SwitchOutcome::confirmUninstall;
    // Only this case installs. A service already present with the switch on just has its mode
    // taken over, and an absent one with the switch off goes straight to the program's own passes.
    // A failed install returns before the mode or the periodic work changes.
    if (!installed && on) {
        const QString error = co_await service.instalarServicio();
        if (!self)
            co_return SwitchOutcome::unchanged;
        setSwitchBusy(false);
        if (!error.isEmpty()) {
            context.messages().danger(kInstallFailed + error);
            co_return SwitchOutcome::unchanged;
        }
        context.messages().success(kInstalled);
    }
    // While the service does the periodic work the program runs none of its own; without
    // the service the user's settings rows decide again.
    if (on) {
        context.engines().stopSalesPeriodic();
        // A running article pass is not waited for.
        startDetached(context.engines().stopArticlesPeriodic(), kLogTitle);
    }
    setSwitchBusy(false);
    context.ui().setUseSyncService(on);
    if (!on)
        co_await startPeriodicFromLocalRows();
    co_return SwitchOutcome::changed;
}

// The order is copy, stop, remove, store the mode, start the program's passes. A failure to stop
// or remove ends it with the mode still on. Rows copied by then stay in the local store, and a
// second attempt finds them known and skips them.
QCoro::Task<bool> FirebirdSettings::uninstall() {
    QPointer<FirebirdSettings> self(this);
    AppContext &context = m_context;
    setSwitchBusy(true);

    // The rows held in the service's store that the local store lacks go there first.
    const QList<Configuracion> held = co_await context.settings().refresh();
    ConfiguracionService local(context.stores().sqlite());
    const QList<Configuracion> localRows = co_await local.getList(Preferences::empresaId(), Preferences::sucursalId());
    ConfiguracionesDao &dao = context.stores().sqlite().configuracionesDao();
    // Taken as a copy, because the loop clears the id and then moves the row away.
    for (Configuracion row : held) {
        const bool known =
            std::any_of(localRows.begin(), localRows.end(), [&row](const Configuracion &l) { return sameRow(l, row); });
        if (known)
            continue;
        // The id was given by the store the row came from and means nothing in the local one.
        row.id.reset();
        co_await dao.save(std::move(row));
    }

    SincronizadorCorvane service;
    const std::optional<QString> stopError = co_await service.detenerServicioWrapper();
    if (stopError) {
        context.messages().danger(kUninstallFailed + *stopError);
        if (self)
            setSwitchBusy(false);
        co_return false;
    }
    // The two steps report differently: stopping answers an optional text, removing a plain text
    // that is empty on success.
    const QString removeError = co_await service.desinstalarServicio();
    if (!removeError.isEmpty()) {
        context.messages().danger(kUninstallFailed + removeError);
        if (self)
            setSwitchBusy(false);
        co_return false;
    }

    context.messages().success(kUninstalled);
    // The mode is stored off only now that the service is gone, so a failed removal never
    // leaves the program's own timers and the service working side by side after a restart.
    context.ui().setUseSyncService(false);
    // Started on its own, so the periodic passes do not wait for the status.
    startDetached(context.syncServiceStatus().refresh(), kLogTitle);
    co_await startPeriodicFromLocalRows();
    if (self)
        setSwitchBusy(false);
    co_return true;
}

// Clears the flag that switchService left on when it answered confirmUninstall.
void FirebirdSettings::uninstallDismissed() {
    setSwitchBusy(false);
}

// Reads the rows from the local SQLite store, not those held by the context. Only an exact "S"
// starts a pass; a missing row reads as "" and, like "N" or "s", starts nothing. A pass that
// already runs is not stopped here.
QCoro::Task<void> FirebirdSettings::startPeriodicFromLocalRows() {
    AppContext &context = m_context;
    ConfiguracionService local(context.stores().sqlite());
    const QList<Configuracion> rows = co_await local.getList(Preferences::empresaId(), Preferences::sucursalId());
    if (firstValue(rows, QStringLiteral("SYNC_VENTAS")) == QLatin1String("S"))
        context.engines().startSalesPeriodic();
    if (firstValue(rows, QStringLiteral("SYNC_ARTICULOS")) == QLatin1String("S"))
        context.engines().startArticlesPeriodic();
}

} // namespace corvane
