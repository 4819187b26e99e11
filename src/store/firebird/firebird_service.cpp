/*
 * Offers the store's operations to the rest of the program for the signed-in company and branch.
 * connect() comes first: it prepares the password and port, opens the store and then migrates the
 * schema. Most other methods await one or more store calls inside a try block and turn an
 * exception into an error text, an empty list or no value, after printing it with toConsole().
 * Error texts pass through the store's redact() before they are printed or returned.
 * getConfiguraciones() has no try block and lets exceptions through.
 */
#include "store/firebird/firebird_service.h"

#include "core/cipher/open_encrypter.h"
#include "core/preferences/configuration.h"

#include <QDebug>

#include <exception>

namespace corvane {

namespace {

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

} // namespace

FirebirdService::FirebirdService(FirebirdBD &store, QObject *parent)
    : BaseService(parent)
    , m_store(store)
    , m_host(Configuration::hostFDB())
    , m_path(Configuration::pathFDB())
    , m_user(Configuration::usernameFDB())
    , m_password(Configuration::passwordFDB())
    , m_port(Configuration::portFDB()) {}

void FirebirdService::toConsole(const QString &text) const {
    // noquote() keeps QDebug from adding quotation marks and escaping characters in the message.
    qWarning().noquote() << m_store.redact(text);
}

QCoro::Task<bool> FirebirdService::connect() {
    const QString stored = Configuration::passwordFDB();
    QString password;
    // An empty preference skips deciphering and leaves the password empty.
    if (!stored.isEmpty()) {
        try {
            password = OpenEncrypter().decripter(stored);
        } catch (const std::exception &) {
            // Stored before it was enciphered, or by hand: use it as it stands.
            password = stored;
        }
    }
    // Registered before the connection attempt, so an error from that attempt can already be
    // redacted.
    m_store.addSecret(stored);

    bool portOk = false;
    // " 3050 " gives port 3050; an empty or non-numeric text fails to parse and is passed as no
    // port at all rather than as 0.
    const int portNumber = m_port.trimmed().toInt(&portOk);
    const std::optional<int> port = portOk ? std::optional<int>(portNumber) : std::nullopt;

    // The migration needs an open connection, so it runs only after a successful one. The returned
    // value tells about the connection alone.
    const bool connected = co_await m_store.connectAndVerify(m_path, m_host, password, port, m_user);
    if (connected)
        co_await m_store.migrateToVersion2();
    co_return connected;
}

QCoro::Task<QList<Configuracion>> FirebirdService::getConfiguraciones() {
    QList<Configuracion> rows = co_await m_store.getConfiguraciones(m_empresaId, m_sucursalId);
    co_return rows;
}

QCoro::Task<FirebirdServiceResult<Configuracion>> FirebirdService::saveData(Configuracion row) {
    try {
        bool written = false;
        if (!row.id || *row.id < 1)
            written = co_await m_store.insertConfiguracion(row);
        else
            written = co_await m_store.updateConfiguracion(row);
        if (written) {
            // The read-back uses the company and branch of the service, while the write used those
            // of the row. The row must therefore carry the same ids, or it is not found and the
            // caller gets the error text although the write succeeded.
            const FirebirdRead<Configuracion> stored =
                co_await m_store.getConfiguracion(row.nombre, m_empresaId, m_sucursalId);
            if (stored.value)
                co_return FirebirdServiceResult<Configuracion>{std::nullopt, stored.value};
        }
        co_return FirebirdServiceResult<Configuracion>{QStringLiteral("No se pudo guardar la configuración"),
                                                       std::nullopt};
    } catch (const std::exception &e) {
        toConsole(errorText(e));
        co_return FirebirdServiceResult<Configuracion>{m_store.redact(errorText(e)), std::nullopt};
    }
}

QCoro::Task<FirebirdServiceResult<bool>> FirebirdService::masiveSaveData(QList<Configuracion> rows) {
    try {
        // Taken before the list is moved into the call; afterwards rows.size() would no longer
        // tell how many were asked for.
        const qsizetype expected = rows.size();
        const int stored = co_await m_store.masiveSaveConfiguraciones(std::move(rows));
        // 5 stored out of 5 is a success, 4 out of 5 is not. Without a connection the store
        // returns 0, so only an empty list still counts as complete.
        if (stored == expected)
            co_return FirebirdServiceResult<bool>{std::nullopt, true};
        co_return FirebirdServiceResult<bool>{QStringLiteral("No se pudieron guardar todas las configuraciones"),
                                              false};
    } catch (const std::exception &e) {
        toConsole(errorText(e));
        co_return FirebirdServiceResult<bool>{m_store.redact(errorText(e)), false};
    }
}

QCoro::Task<FirebirdServiceResult<bool>> FirebirdService::deleteData(Configuracion row) {
    try {
        const bool deleted = co_await m_store.deleteConfiguracion(std::move(row));
        if (deleted)
            co_return FirebirdServiceResult<bool>{std::nullopt, true};
        co_return FirebirdServiceResult<bool>{QStringLiteral("No se pudo eliminar la configuración"), false};
    } catch (const std::exception &e) {
        toConsole(errorText(e));
        co_return FirebirdServiceResult<bool>{m_store.redact(errorText(e)), false};
    }
}

QCoro::Task<std::optional<bool>> FirebirdService::migrarteConfigsFromSQLite(QList<Configuracion> rows) {
    try {
        // Read before the move, as in masiveSaveData(). Here an exception gives no value, which
        // keeps it apart from false, an incomplete copy.
        const qsizetype expected = rows.size();
        const int stored = co_await m_store.masiveSaveConfiguraciones(std::move(rows));
        co_return std::optional<bool>(stored == expected);
    } catch (const std::exception &e) {
        toConsole(errorText(e));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<bool>> FirebirdService::saveInitEmpresa() {
    try {
        const std::vector<Empresa> rows = co_await m_store.getEmpresas(m_empresaId, m_sucursalId);
        // Points into rows, so rows must stay alive and unchanged while it is used. The first row
        // with the signed-in user wins, and rows without a user are passed over.
        const Empresa *mine = nullptr;
        for (const Empresa &row : rows) {
            if (row.usuario && *row.usuario == m_username) {
                mine = &row;
                break;
            }
        }
        // An invalid date means that no expiry is known; it becomes an absent value and is stored
        // as NULL.
        const std::optional<QDateTime> expira =
            m_fechaExpiracionToken.isValid() ? std::optional<QDateTime>(m_fechaExpiracionToken) : std::nullopt;
        if (!mine) {
            Empresa empresa;
            empresa.empresaApiId = m_empresaId;
            empresa.sucursalApiId = m_sucursalId;
            empresa.nombre = m_username;
            empresa.usuario = m_username;
            empresa.password = m_password;
            // Must equal the ERP text that getEmpresas() filters on. With another value the next
            // call would not find this row and would insert a second one.
            empresa.erp = QStringLiteral("VELNOR");
            empresa.sucursal = QStringLiteral("0");
            empresa.fechaUltimaSincro = QDateTime::currentDateTime();
            empresa.token = m_token;
            empresa.fechaExpira = expira;
            const bool inserted = co_await m_store.insertEmpresa(std::move(empresa));
            co_return std::optional<bool>(inserted);
        }
        // Starts from a copy of the stored row because updateEmpresa() overwrites eight columns.
        // Name, branch text, user and last synchronisation time thus keep their values, and the
        // copy also brings the ID that the update needs.
        Empresa empresa = *mine;
        empresa.password = m_password;
        empresa.token = m_token;
        empresa.fechaExpira = expira;
        const bool updated = co_await m_store.updateEmpresa(std::move(empresa));
        co_return std::optional<bool>(updated);
    } catch (const std::exception &e) {
        toConsole(errorText(e));
        co_return std::nullopt;
    }
}

QCoro::Task<std::vector<Articulo>> FirebirdService::getArticulos(QString nombre, int pageSize, int page) {
    try {
        // The text travels in the query object; pageSize and page go to the store as given, with
        // no range check here.
        FirebirdArticulosQuery query;
        query.nombre = nombre;
        std::vector<Articulo> page_ = co_await m_store.getArticulos(m_empresaId, pageSize, page, m_sucursalId, query);
        co_return page_;
    } catch (const std::exception &e) {
        toConsole(errorText(e));
        co_return std::vector<Articulo>{};
    }
}

QCoro::Task<std::optional<Articulo>> FirebirdService::getArticuloByClave(std::optional<QString> clave, bool eliminado) {
    if (!clave || clave->isEmpty())
        co_return std::nullopt;
    try {
        // eliminado affects only this lookup; the stock and price reads below pass a fixed false.
        const FirebirdRead<Articulo> found =
            co_await m_store.getArticuloByClave(*clave, m_sucursalId, m_empresaId, eliminado);
        if (!found.value)
            co_return std::nullopt;
        Articulo articulo = *found.value;
        // Stock and prices are read into locals and attached only when both reads are done. If
        // either throws, the caller gets no article rather than one with half its data.
        std::vector<ExistenciaPublicacion> stock =
            co_await m_store.getExistenciasPublicacion(*clave, m_empresaId, m_sucursalId, false);
        std::vector<PrecioPublicacion> prices =
            co_await m_store.getPreciosPublicacion(*clave, m_empresaId, m_sucursalId, false);
        articulo.existenciaPublicaciones = std::move(stock);
        articulo.preciosPublicacion = std::move(prices);
        co_return articulo;
    } catch (const std::exception &e) {
        toConsole(errorText(e));
        co_return std::nullopt;
    }
}

} // namespace corvane
