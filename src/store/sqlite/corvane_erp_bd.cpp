/*
 * Puts typed calls and data-access objects over a worker that owns the SQLite connection. The SQL
 * calls wrap their text in a job, hand it to run() and await the result; the worker runs the job,
 * and run() then passes its deferred output to deliver() before giving back a value or rethrowing
 * an error. close() waits for its turn in the same queue and then stops the worker.
 */
#include "store/sqlite/corvane_erp_bd.h"

#include "core/log/app_logger.h"
#include "store/sqlite/daos/articulo_dao.h"
#include "store/sqlite/daos/categoria_dao.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "store/sqlite/daos/documentos_folios_origen_dao.h"
#include "store/sqlite/daos/etiqueta_dao.h"
#include "store/sqlite/daos/existencia_art_dao.h"
#include "store/sqlite/daos/precio_articulos_dao.h"
#include "store/sqlite/daos/ventas_dao.h"

#include <cstdio>

namespace corvane {

CorvaneErpBd::CorvaneErpBd()
    : CorvaneErpBd(SqliteOptions::standard()) {}

CorvaneErpBd::CorvaneErpBd(SqliteOptions options)
    : m_worker(std::make_unique<SqliteWorker>(std::move(options))) {}

// Runs before the members are destroyed, so the data-access objects still exist while the worker
// finishes.
CorvaneErpBd::~CorvaneErpBd() {
    m_worker->stop();
}

void CorvaneErpBd::deliver(const std::vector<DeferredOutput> &output) {
    for (const DeferredOutput &item : output) {
        if (item.kind == DeferredOutput::Kind::print) {
            const QByteArray line = item.message.toUtf8() + '\n';
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
            std::fflush(stdout);
        } else {
            AppLogger::instance().log(item.level, item.message, item.title, item.key);
        }
    }
}

QCoro::Task<QList<SqlRow>> CorvaneErpBd::customSelect(QString sql, QVariantList params) {
    // The job is made outside the awaiting expression (g++ 12 miscompiles a capturing
    // lambda inside a co_await expression).
    auto job = [sql, params](SqlSession &session) { return session.select(sql, params); };
    auto rows = co_await run(std::move(job));
    co_return rows;
}

QCoro::Task<qint64> CorvaneErpBd::customStatement(QString sql, QVariantList params) {
    // Copies are captured, since the job runs later on the worker's thread.
    auto job = [sql, params](SqlSession &session) { return session.execute(sql, params); };
    auto changed = co_await run(std::move(job));
    co_return changed;
}

QCoro::Task<void> CorvaneErpBd::close() {
    // Makes a second close() a no-op.
    if (m_worker->isStopped())
        co_return;
    // Queued after every statement already made, so those run first; it opens nothing.
    auto job = [](SqlSession &session) {
        session.close();
        return std::monostate{};
    };
    co_await m_worker->submit<std::monostate>(job, false);
    // Stopping comes after the await, so the closing job has had its turn on the worker thread by
    // then.
    m_worker->stop();
}

namespace {
// Fills the slot on the first call and returns the same object afterwards, so the reference holds
// until the CorvaneErpBd is destroyed. There is no lock: first calls must not race on two threads.
template <typename Dao> Dao &lazy(std::unique_ptr<Dao> &slot, CorvaneErpBd &db) {
    if (!slot)
        slot = std::make_unique<Dao>(db);
    return *slot;
}
} // namespace

ConfiguracionesDao &CorvaneErpBd::configuracionesDao() {
    return lazy(m_configuracionesDao, *this);
}
VentasDao &CorvaneErpBd::ventasDao() {
    return lazy(m_ventasDao, *this);
}
ArticuloDao &CorvaneErpBd::articuloDao() {
    return lazy(m_articuloDao, *this);
}
DocumentosFoliosOrigenDao &CorvaneErpBd::documentosFoliosOrigenDao() {
    return lazy(m_documentosFoliosOrigenDao, *this);
}
ExistenciaArtDao &CorvaneErpBd::existenciaArtDao() {
    return lazy(m_existenciaArtDao, *this);
}
PrecioArticulosDao &CorvaneErpBd::precioArticulosDao() {
    return lazy(m_precioArticulosDao, *this);
}
CategoriaDao &CorvaneErpBd::categoriaDao() {
    return lazy(m_categoriaDao, *this);
}
EtiquetaDao &CorvaneErpBd::etiquetaDao() {
    return lazy(m_etiquetaDao, *this);
}

} // namespace corvane
