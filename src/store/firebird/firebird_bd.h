#pragma once

#include "core/log/app_logger.h"
#include "core/settings/configuracion.h"
#include "records/articulo.h"
#include "records/articulo_simple.h"
#include "records/categoria.h"
#include "records/documento_folios_origen.h"
#include "records/etiqueta.h"
#include "records/existencia_publicacion.h"
#include "records/pagina_pendientes.h"
#include "records/precio_publicacion.h"
#include "records/sale_registration_entry.h"
#include "records/venta.h"
#include "store/firebird/empresa.h"
#include "store/firebird/firebird_sql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace corvane {

class FirebirdCall;
class FirebirdRelay;
class FirebirdWorker;
struct FirebirdRequest;

// Time limits of the requests that the driver itself does not bound. Tests shorten them.
struct FirebirdTimeLimits {
    std::chrono::milliseconds attach{8000}; // the attach of connectAndVerify
    std::chrono::milliseconds verify{8000}; // the probe right after the attach
    std::chrono::milliseconds probe{5000};  // the probe before every operation
    std::chrono::milliseconds detach{5000}; // how long dispose waits for the detach
    // Every other statement, from the moment it is queued to its outcome: a statement still
    // running then (a frozen server, a row locked by another connection) fails, its
    // transaction is rolled back instead of committed, and its connection is abandoned.
    std::chrono::milliseconds statement{60000};
};

// A database error of an operation that passes errors on to its caller.
class FirebirdError : public std::runtime_error {
public:
    explicit FirebirdError(const QString &text)
        : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// The result of a read that decides a write: "not found" (no value, not failed) is told
// apart from a read that could not be made (failed: no live connection or a database error,
// already logged). A caller skips its write when the read failed.
template <typename T> struct FirebirdRead {
    std::optional<T> value;
    bool failed = false;
    QString error; // the failure's text (redacted), empty when not failed

    bool found() const { return value.has_value(); }
    static FirebirdRead of(T value) {
        FirebirdRead read;
        read.value = std::move(value);
        return read;
    }
    static FirebirdRead failure(const QString &text) {
        FirebirdRead read;
        read.failed = true;
        read.error = text;
        return read;
    }
};

// Named options of getArticulos.
struct FirebirdArticulosQuery {
    bool getAll = false;      // no paging
    QString nombre{};         // name contains (case-sensitive); empty: no filter
    bool syncParcial = false; // only SYNC_PARCIAL 'S'
    bool liveOnly = false;    // only rows not marked deleted (ELIMINADO 'N')
};

// Filters of the sales list and its count.
struct FirebirdVentasFilter {
    QString noOrden{};                   // order number contains, any letter case; empty: none
    std::optional<QString> registrado{}; // REGISTRADO equals; absent or empty: none
    std::optional<QDate> fechaInicio{};  // FECHA_ORDEN from 00:00:00 of that day
    std::optional<QDate> fechaFin{};     // FECHA_ORDEN up to the end of that day
};

// The Firebird working store shared with the external sync service: one connection, held by
// a worker thread of its own (the driver blocks), used from the owning thread's event loop
// through coroutines. Every operation probes the connection first; a dead connection gives
// the operation's empty result and a log entry, and stays dead until the next connect. The
// catalogue upsert runs a page in one page transaction (see FirebirdWorker): there the probe
// is left out while the page's statements succeed, and each article is made durable on its own.
// Guarded operations never throw: they log under the title "FirebirdService" and an
// operation key. Operations documented as passing errors on throw FirebirdError.
//
// All calls come from the thread that made the store. Await dispose() before destroying a
// store that was used; destroying it with requests in flight fails them ("La base de datos
// Firebird se cerró antes de responder.") before it goes. Whoever may still call a store keeps
// it alive (the engines hold it through a shared pointer for the length of a pass).
class FirebirdBD {
public:
    FirebirdBD();
    ~FirebirdBD();
    FirebirdBD(const FirebirdBD &) = delete;
    FirebirdBD &operator=(const FirebirdBD &) = delete;

    void setTimeLimits(const FirebirdTimeLimits &limits) { m_limits = limits; }
    // Tests: called on the owning thread right before each statement (not the probe) is sent.
    void setBeforeStatementForTests(std::function<void()> hook) { m_beforeStatement = std::move(hook); }
    const FirebirdTimeLimits &timeLimits() const { return m_limits; }

    // ---- Connection ----

    // Detaches any earlier connection, attaches (within the attach limit) and probes (within
    // the verify limit). True when both succeeded; the connection then stays.
    QCoro::Task<bool> connectAndVerify(QString path, QString host, QString password, std::optional<int> port,
                                       QString user);
    // "SELECT 1 AS ok FROM RDB$DATABASE" within the limit (default: the probe limit). Logs
    // nothing; false without a connection, on an error or on time-out.
    QCoro::Task<bool> ping(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // The probe before an operation; false (after the "No hay conexión activa" entry) when
    // the connection does not answer.
    QCoro::Task<bool> ensureConnected();
    // Detaches and forgets the connection; nothing without one.
    QCoro::Task<void> dispose();
    // Ends the store for good without waiting for the server: requests still awaited (a
    // pending attach included) fail at once, later ones fail without reaching the server, and
    // the worker is left to detach and end on its own thread once it is free. For the end of
    // the program; the destructor does the same.
    void close();
    // A connection is held (it may still have died since).
    bool hasConnection() const { return m_attached; }

    // ---- Schema ----

    // Adds the program's columns and tables where missing, the pending push table and the
    // sales registration journal included (ensurePendingPushTable, migrateSaleJournal; both
    // run). False without a connection or when a step failed (logged).
    QCoro::Task<bool> migrateToVersion2();

    // ---- Catalogue ----

    // Rows of ARTICULOS of every company and branch. Passes errors on.
    QCoro::Task<qint64> countAll(bool syncParcial = false);
    // Rows of the company and branch not marked deleted (only SYNC_PARCIAL 'S' rows when
    // `syncParcial`). Passes errors on.
    QCoro::Task<qint64> countArticulos(qint64 empresaId, qint64 sucursalId, bool syncParcial);
    // One page (or all, with getAll) of the company's and branch's articles by name. Passes
    // errors on.
    QCoro::Task<std::vector<Articulo>> getArticulos(qint64 empresaId, int pageSize, int page, qint64 sucursalId,
                                                    FirebirdArticulosQuery query = {});
    QCoro::Task<FirebirdRead<Articulo>> getArticuloByClave(QString clave, qint64 sucursalId, qint64 empresaId,
                                                           bool eliminado = false);
    QCoro::Task<bool> insertArticulo(Articulo articulo);
    // True once the statement ran, whatever the affected count.
    QCoro::Task<bool> updateArticulo(Articulo articulo);
    // Upserts the ERP's articles with their stock and price rows; the number inserted.
    // Throws FirebirdError("Error updating article with clave <clave>") when an update fails.
    QCoro::Task<int> syncArticulos(std::vector<Articulo> articulos, qint64 empresaId, qint64 sucursalId);
    // One entry per article of page `page` (50 per page) with its changed stock and prices.
    QCoro::Task<std::vector<ArticuloSimple>> getDifferencesInArts(qint64 empresaId, int page, qint64 sucursalId,
                                                                  bool syncParcial);
    // Stock and price rows of an article (only the changed ones with withDiference). Pass
    // errors on.
    QCoro::Task<std::vector<ExistenciaPublicacion>>
    getExistenciasPublicacion(QString claveArticulo, qint64 empresaId, qint64 sucursalId, bool withDiference = false);
    QCoro::Task<std::vector<PrecioPublicacion>> getPreciosPublicacion(QString claveArticulo, qint64 empresaId,
                                                                      qint64 sucursalId, bool withDiference = false);
    // Upsert of one row keeping the previous value; 1 when written, else 0.
    QCoro::Task<int> syncExistencias(ExistenciaPublicacion entry, qint64 empresaId, qint64 sucursalId);
    QCoro::Task<int> syncPrecios(PrecioPublicacion entry, qint64 empresaId, qint64 sucursalId);
    QCoro::Task<FirebirdRead<ExistenciaPublicacion>> getExistenciaByClave(QString claveArticulo, QString claveAlmacen,
                                                                          qint64 sucursalId, qint64 empresaId);
    QCoro::Task<FirebirdRead<PrecioPublicacion>> getPrecioByClave(QString claveArticulo, QString claveListaPrecio,
                                                                  qint64 sucursalId, qint64 empresaId);
    QCoro::Task<bool> insertExistenciaPublicacion(ExistenciaPublicacion entry);
    QCoro::Task<bool> updateExistenciaPublicacion(ExistenciaPublicacion entry);
    QCoro::Task<bool> insertPrecioPublicacion(PrecioPublicacion entry);
    QCoro::Task<bool> updatePrecioPublicacion(PrecioPublicacion entry);
    // Insert the missing ones; the number stored. The look-ups pass errors on.
    QCoro::Task<int> syncCategorias(std::vector<Categoria> categorias, qint64 empresaId, qint64 sucursalId);
    QCoro::Task<bool> saveCategoria(Categoria categoria);
    QCoro::Task<int> syncEtiquetas(std::vector<Etiqueta> etiquetas, qint64 empresaId, qint64 sucursalId);
    QCoro::Task<bool> saveEtiqueta(Etiqueta etiqueta);

    // ---- Price-and-stock changes not yet accepted by the platform (the program's own table) ----

    enum class PendingKind { stock, price };
    // Creates PUBLICACIONES_PENDIENTES when missing. False without a connection or on a
    // failure (logged).
    QCoro::Task<bool> ensurePendingPushTable();
    // Marks one stock row (by warehouse key) or price row (by price-list key) of an article as
    // pending. False on a failure (logged).
    QCoro::Task<bool> markPendiente(QString claveArticulo, PendingKind kind, QString clave, qint64 empresaId,
                                    qint64 sucursalId);
    // Marks every row of the entry's changed lists. False when a mark failed (logged).
    QCoro::Task<bool> markPendientes(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId);
    // Removes the marks of the entry's rows whose stored value is still the entry's (the
    // value the platform accepted). False when a statement failed (logged).
    QCoro::Task<bool> clearPendientes(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId);
    // One page (50 article keys after `after`) of pending rows with their stored values, for
    // the articles not marked deleted (only those chosen for partial sync with `syncParcial`).
    // Throws FirebirdError on a failed read.
    QCoro::Task<PaginaPendientes> getPendientes(qint64 empresaId, qint64 sucursalId, bool syncParcial,
                                                std::optional<QString> after);

    // ---- Settings rows and company row ----

    // Rows of the company and, when given, the branch. Passes errors on.
    QCoro::Task<QList<Configuracion>> getConfiguraciones(qint64 empresaId, std::optional<qint64> sucursalId);
    QCoro::Task<FirebirdRead<Configuracion>> getConfiguracion(QString nombre, qint64 empresaId, qint64 sucursalId);
    QCoro::Task<bool> insertConfiguracion(Configuracion row);
    // Sets the value of the row of that name, company and branch.
    QCoro::Task<bool> updateConfiguracion(Configuracion row);
    QCoro::Task<bool> deleteConfiguracion(Configuracion row);
    // Update or insert each row by name, company and branch; the number stored. The
    // look-ups pass errors on.
    QCoro::Task<int> masiveSaveConfiguraciones(QList<Configuracion> rows);
    // The "VELNOR" rows of the company and branch. Passes errors on.
    QCoro::Task<std::vector<Empresa>> getEmpresas(qint64 empresaId, qint64 sucursalId);
    QCoro::Task<bool> insertEmpresa(Empresa empresa);
    // True once the statement ran, whatever the affected count.
    QCoro::Task<bool> updateEmpresa(Empresa empresa);

    // ---- Sales and folio links ----

    // Insert or update each sale by order number, company and branch; the number stored.
    QCoro::Task<int> syncVentas(std::vector<Venta> ventas, qint64 empresaId, qint64 sucursalId);
    QCoro::Task<FirebirdRead<Venta>> getVentaByNoOrden(QString noOrden, qint64 sucursalId, qint64 empresaId);
    QCoro::Task<bool> insertVenta(Venta venta);
    // True once the statement ran, whatever the affected count.
    QCoro::Task<bool> updateVenta(Venta venta);
    QCoro::Task<std::vector<Venta>> getVentas(qint64 empresaId, int pageSize, int page,
                                              std::optional<qint64> sucursalId, FirebirdVentasFilter filter = {});
    QCoro::Task<qint64> getVentasCount(qint64 empresaId, FirebirdVentasFilter filter = {},
                                       std::optional<qint64> sucursalId = std::nullopt);
    QCoro::Task<std::optional<QString>> getFolioErpByFolio(std::optional<QString> folio);
    QCoro::Task<bool> insertDocumentoFoliosOrigen(DocumentoFoliosOrigen documento);
    // The links of a platform sale, of any company and branch. A failed read (no
    // connection, a database error) is marked failed so that the sales push skips the sale.
    QCoro::Task<FirebirdRead<std::vector<DocumentoFoliosOrigen>>> getDocumentosFoliosOrigen(qint64 corvaneId);

    // ---- Sales registration journal (VENTAS_REGISTRO_ERP, the program's own table) ----

    // Every entry (oldest first), or the entry of one sale. Passes errors on (FirebirdError,
    // also without a connection; a row whose links cannot be read included).
    QCoro::Task<std::vector<SaleRegistrationEntry>> getSaleJournal(std::optional<qint64> corvaneId = std::nullopt);
    // Inserts the entry or replaces the sale's entry. Passes errors on.
    QCoro::Task<void> putSaleJournalEntry(SaleRegistrationEntry entry);
    // Removes the sale's entry; true when there was one. Passes errors on.
    QCoro::Task<bool> removeSaleJournalEntry(qint64 corvaneId);

    // ---- Helpers shared by the statements ----

    // A text with every secret handed to the store (passwords, tokens) replaced by "***".
    QString redact(const QString &text) const;
    // Remember a secret to keep out of every text the store logs.
    void addSecret(const QString &secret);

private:
    // Runs one request on the worker; a limit bounds the wait (the worker is abandoned
    // when the request itself is what overran it).
    QCoro::Task<FirebirdOutcome> submit(FirebirdRequest request, std::optional<std::chrono::milliseconds> limit,
                                        QString timeoutText = QString());
    // The non-coroutine half of submit: posts the request and arms its time limit. (Lambdas
    // are built here, never inside a coroutine body: g++ 12 miscounts their captures there.)
    std::shared_ptr<FirebirdCall> dispatch(FirebirdRequest request, std::optional<std::chrono::milliseconds> limit,
                                           const QString &timeoutText);
    QCoro::Task<FirebirdOutcome> execute(FirebirdStatement statement);
    // The page transaction: opened (false when the connection does not answer; nothing
    // logged), made durable so far (a failure is logged and ends the page), ended (committed).
    // Every statement sent meanwhile runs in it.
    QCoro::Task<bool> beginPage();
    QCoro::Task<bool> checkpointPage();
    QCoro::Task<bool> endPage();
    QCoro::Task<FirebirdOutcome> pageRequest(FirebirdRequest request);
    // One article of syncArticulos, its stock and price rows included; true when inserted.
    QCoro::Task<bool> syncArticulo(Articulo &articulo, qint64 empresaId, qint64 sucursalId);
    void onTimeLimit(const std::shared_ptr<FirebirdCall> &call, quint64 generation, const QString &text);
    void abandonWorker();
    FirebirdWorker *worker();
    void logFailure(LogLevel level, const QString &prefix, const QString &error, const QString &key) const;
    // Runs one insert or update; a failure is logged with the prefix under the key. True when a
    // row was written.
    QCoro::Task<bool> writeRow(FirebirdStatement statement, LogLevel level, QString prefix, QString key);
    // Runs one look-up; true when it found a row. A failed look-up throws FirebirdError.
    QCoro::Task<bool> rowExists(FirebirdStatement statement);
    // Folds the stock rows of an article stored without a warehouse key (NULL or "") into one
    // row keyed "" (the newest keeps its value; the platform gets it again). False on a failure.
    QCoro::Task<bool> foldBlankWarehouseRows(QString claveArticulo, qint64 empresaId, qint64 sucursalId);
    // The column probe used by the migration and by the sale writes.
    QCoro::Task<FirebirdOutcome> columnExists(const QString &table, const QString &column);
    struct VentaColumns {
        bool apiId = false;
        bool registrado = false;
    };
    QCoro::Task<std::optional<VentaColumns>> ventaColumns(LogLevel level, const QString &prefix, const QString &key);
    // The journal's migration step: creates VENTAS_REGISTRO_ERP when missing and moves the
    // entries of the settings rows "VENTAS_REGISTRO_ERP_PENDIENTE" into it (each row deleted
    // once its entries are in the table). False when a statement failed (logged).
    QCoro::Task<bool> migrateSaleJournal();

    FirebirdTimeLimits m_limits;
    std::shared_ptr<FirebirdRelay> m_relay;
    FirebirdWorker *m_worker = nullptr;
    quint64 m_generation = 0; // counts the workers this store started
    bool m_attached = false;
    bool m_page = false;                                // a page transaction is open on the worker
    bool m_trusted = false;                             // and every statement in it succeeded: no probe needed
    bool m_closing = false;                             // in the destructor: every request fails at once
    std::vector<std::weak_ptr<FirebirdCall>> m_pending; // requests posted to m_worker
    QStringList m_secrets;
    std::function<void()> m_beforeStatement;
};

} // namespace corvane
