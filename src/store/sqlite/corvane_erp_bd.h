#pragma once

#include "store/sqlite/corvane_schema.h"
#include "store/sqlite/sql_row.h"
#include "store/sqlite/sql_session.h"
#include "store/sqlite/sqlite_options.h"
#include "store/sqlite/sqlite_worker.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QVariantList>

#include <exception>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

namespace corvane {

class ArticuloDao;
class CategoriaDao;
class ConfiguracionesDao;
class DocumentosFoliosOrigenDao;
class EtiquetaDao;
class ExistenciaArtDao;
class PrecioArticulosDao;
class VentasDao;

// The local SQLite database: the file "corvaneErp.sqlite" in "CorvaneErp/CorvaneErp" under
// the base folder, its nine tables and its eight data-access objects.
//
// Constructing an object opens nothing. Its first statement creates the folder when
// missing, opens the file on the object's own worker thread, runs the PRAGMAs and brings
// the schema to version 8; later statements run on the open connection, one at a time, in
// the order they were made. Callers on the event loop co_await the results and are never
// blocked. Several objects may use the same file at once (WAL, busy timeout).
//
// Errors reach the caller as SqliteError (Spanish text, a kind to tell them apart); a
// failure to open is kept, so every later statement of the same object fails the same
// way, and a new object tries again.
class CorvaneErpBd {
public:
    static constexpr int schemaVersion = CorvaneSchema::schemaVersion;

    // The standard file under AppPaths::baseDir().
    CorvaneErpBd();
    explicit CorvaneErpBd(SqliteOptions options);
    // Runs what is queued, then closes the connection and ends the worker.
    ~CorvaneErpBd();
    CorvaneErpBd(const CorvaneErpBd &) = delete;
    CorvaneErpBd &operator=(const CorvaneErpBd &) = delete;

    QString filePath() const { return m_worker->options().filePath(); }
    const SqliteOptions &options() const { return m_worker->options(); }

    // Runs `fn(session)` on the worker thread after the statements queued before it and
    // gives its result. Everything `fn` does runs without interleaving with other jobs of
    // this object, so a job is the unit of a transaction. `fn` must own what it uses.
    template <typename Fn> auto run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn &, SqlSession &>>;

    // Free SQL: a read ("SELECT 1;" opens and migrates the file) and a statement that
    // answers the rows it changed.
    QCoro::Task<QList<SqlRow>> customSelect(QString sql, QVariantList params = {});
    QCoro::Task<qint64> customStatement(QString sql, QVariantList params = {});

    // Waits for the queued statements, closes the connection and ends the worker. The
    // object is not used afterwards (a later statement fails).
    QCoro::Task<void> close();

    // Table descriptors, in schema order.
    const SqlTable &documentosFoliosorigenTable() const { return CorvaneSchema::documentosFoliosorigenTable(); }
    const SqlTable &ventasTable() const { return CorvaneSchema::ventasTable(); }
    const SqlTable &articulosTable() const { return CorvaneSchema::articulosTable(); }
    const SqlTable &configuracionesTable() const { return CorvaneSchema::configuracionesTable(); }
    const SqlTable &existenciasArticuloTable() const { return CorvaneSchema::existenciasArticuloTable(); }
    const SqlTable &preciosArticulosTable() const { return CorvaneSchema::preciosArticulosTable(); }
    const SqlTable &empresasTable() const { return CorvaneSchema::empresasTable(); }
    const SqlTable &categoriaTable() const { return CorvaneSchema::categoriaTable(); }
    const SqlTable &etiquetaTable() const { return CorvaneSchema::etiquetaTable(); }

    // Data-access objects, each made on first use and kept for the life of the object.
    ConfiguracionesDao &configuracionesDao();
    VentasDao &ventasDao();
    ArticuloDao &articuloDao();
    DocumentosFoliosOrigenDao &documentosFoliosOrigenDao();
    ExistenciaArtDao &existenciaArtDao();
    PrecioArticulosDao &precioArticulosDao();
    CategoriaDao &categoriaDao();
    EtiquetaDao &etiquetaDao();

private:
    // Hands the log entries and console lines of a job to the logger, on the caller's thread.
    static void deliver(const std::vector<DeferredOutput> &output);

    std::unique_ptr<SqliteWorker> m_worker;
    std::unique_ptr<ConfiguracionesDao> m_configuracionesDao;
    std::unique_ptr<VentasDao> m_ventasDao;
    std::unique_ptr<ArticuloDao> m_articuloDao;
    std::unique_ptr<DocumentosFoliosOrigenDao> m_documentosFoliosOrigenDao;
    std::unique_ptr<ExistenciaArtDao> m_existenciaArtDao;
    std::unique_ptr<PrecioArticulosDao> m_precioArticulosDao;
    std::unique_ptr<CategoriaDao> m_categoriaDao;
    std::unique_ptr<EtiquetaDao> m_etiquetaDao;
};

template <typename Fn> auto CorvaneErpBd::run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn &, SqlSession &>> {
    using R = std::invoke_result_t<Fn &, SqlSession &>;
    if constexpr (std::is_void_v<R>) {
        auto job = [fn = std::move(fn)](SqlSession &session) mutable {
            fn(session);
            return std::monostate{};
        };
        JobOutcome<std::monostate> outcome = co_await m_worker->submit<std::monostate>(std::move(job));
        deliver(outcome.output);
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } else {
        JobOutcome<R> outcome = co_await m_worker->submit<R>(std::move(fn));
        deliver(outcome.output);
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        co_return std::move(*outcome.value);
    }
}

} // namespace corvane
