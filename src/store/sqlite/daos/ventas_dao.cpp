/*
 * Keeps platform sales in a local table and tells which of them have an ERP folio. A sync finds
 * each sale by order number and inserts or replaces its row, then reports the counts. Listing goes
 * through basePage, which turns the plain filters into SQL. The registered filter is applied
 * afterwards in code, with one folio link lookup per sale examined, and does not use the sale's
 * own registrado field.
 */
#include "store/sqlite/daos/ventas_dao.h"

#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/dao_support.h"
#include "store/sqlite/ordering_term.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_session.h"

#include <algorithm>

namespace corvane {

namespace {

const SqlTable &table() {
    return CorvaneSchema::ventasTable();
}

QString selectAll() {
    return QStringLiteral("SELECT * FROM \"ventas_table\"");
}

// The unfiltered page: company, branch when given, order number, order dates.
std::vector<Venta> basePage(SqlSession &session, qint64 empresaId, qint64 pageSize, int page,
                            std::optional<qint64> sucursalId, const VentasListFilter &filter) {
    QString sql = selectAll() + QStringLiteral(" WHERE \"empresa_api_id\" = ?");
    // Each optional condition below adds its placeholder and its value together, which keeps the
    // two in the same order.
    QVariantList params{empresaId};
    if (sucursalId) {
        sql += QStringLiteral(" AND \"sucursal_api_id\" = ?");
        params << *sucursalId;
    }
    if (filter.noOrden && !filter.noOrden->isEmpty()) {
        sql += QStringLiteral(" AND lower(\"no_orden\") LIKE ?");
        params << QLatin1Char('%') + filter.noOrden->toLower() + QLatin1Char('%');
    }
    // Both date bounds are inclusive and compared as epoch seconds.
    if (filter.fechaInicio) {
        sql += QStringLiteral(" AND \"fecha_orden\" >= ?");
        params << toEpochSeconds(*filter.fechaInicio);
    }
    if (filter.fechaFin) {
        sql += QStringLiteral(" AND \"fecha_orden\" <= ?");
        params << toEpochSeconds(*filter.fechaFin);
    }
    sql += orderByClause({termDesc(table(), QStringLiteral("fecha_orden"))}) + QStringLiteral(" LIMIT ? OFFSET ?");
    // Page 3 of 50 skips 100 rows. Page 0 would give -50, which is raised to 0 and so reads the
    // first page. The product is computed in 64 bits because pageSize is a qint64 here.
    params << pageSize << std::max<qint64>(0, pageSize * (page - 1));
    std::vector<Venta> out;
    for (const SqlRow &row : session.select(sql, params))
        out.push_back(VentasDao::convertTo(VentasTableData::fromRow(row)));
    return out;
}

} // namespace

// The entry's id is the platform's id, not the local row id. Code that needs the local id has to
// work with VentasTableData, as syncFromApiIn does.
Venta VentasDao::convertTo(const VentasTableData &row) {
    Venta venta;
    venta.id = row.apiId;
    venta.noOrden = row.noOrden;
    venta.folio = row.folio;
    venta.descuentoImporte = row.descuentoImporte;
    venta.estatus = row.estatus;
    venta.importeTotal = row.importeTotal;
    venta.registrado = row.registrado;
    venta.fechaRegistro = row.fechaRegistro;
    venta.fechaOrden = row.fechaOrden;
    venta.empresaApiId = row.empresaApiId;
    venta.sucursalApiId = row.sucursalApiId;
    return venta;
}

std::optional<VentasTableData> VentasDao::getByNoOrdenIn(SqlSession &session, const QString &noOrden) {
    const auto row = session.selectSingle(selectAll() + QStringLiteral(" WHERE \"no_orden\" = ?"), {noOrden});
    if (!row)
        return std::nullopt;
    return VentasTableData::fromRow(*row);
}

int VentasDao::syncFromApiIn(SqlSession &session, const std::vector<Venta> &ventas, qint64 empresaId,
                             qint64 sucursalId) {
    int nuevas = 0;
    int actualizadas = 0;
    // One write lock for the batch; a failure keeps the sales stored before it.
    session.batch([&] {
        for (const Venta &venta : ventas) {
            // The lookup runs for each sale inside the loop, so it sees rows written earlier in
            // the batch. An order number that comes twice and was not stored before counts once as
            // new and once as updated, and the result is 2.
            const std::optional<VentasTableData> stored = getByNoOrdenIn(session, venta.noOrden);
            PartialRow row(table());
            const bool replace = stored && stored->id != 0;
            // Carrying the stored id over makes the write replace that row instead of adding a
            // second one for the order number.
            if (replace)
                row.set(QStringLiteral("id"), stored->id);
            row.set(QStringLiteral("api_id"), venta.id);
            // Company and branch come from the arguments; those in the sale itself are not used.
            row.set(QStringLiteral("empresa_api_id"), empresaId);
            row.set(QStringLiteral("sucursal_api_id"), sucursalId);
            row.set(QStringLiteral("no_orden"), venta.noOrden);
            // A sale without folio keeps a NULL folio: the unique folio then limits nothing.
            if (venta.folio && !venta.folio->isEmpty())
                row.set(QStringLiteral("folio"), *venta.folio);
            else
                row.setNull(QStringLiteral("folio"));
            // These defaults apply to updates as well: a sale that arrives without a status
            // overwrites the stored one with PENDIENTE, and missing amounts become 0.0.
            row.set(QStringLiteral("descuento_importe"), venta.descuentoImporte.value_or(0.0));
            row.set(QStringLiteral("estatus"), venta.estatus.value_or(QStringLiteral("PENDIENTE")));
            row.set(QStringLiteral("importe_total"), venta.importeTotal.value_or(0.0));
            row.set(QStringLiteral("fecha_registro"), daoSupport::dateOrNow(venta.fechaRegistro));
            row.set(QStringLiteral("fecha_orden"), daoSupport::dateOrNow(venta.fechaOrden));

            const std::optional<SqlRow> written = replace ? session.replaceReturning(row) : session.insert(row);
            // A write that gives no row back is left out of both counts.
            if (written)
                ++(stored ? actualizadas : nuevas);
        }
    });
    // Reached only when the whole batch went through; after a failure no summary is printed.
    session.print(QStringLiteral("📊 Sync BD: ") + QString::number(nuevas) + QStringLiteral(" nuevas, ") +
                  QString::number(actualizadas) + QStringLiteral(" actualizadas"));
    return nuevas + actualizadas;
}

std::optional<QString> VentasDao::getFolioErpByFolioIn(SqlSession &session, const std::optional<QString> &folio) {
    if (!folio || folio->isEmpty())
        return std::nullopt;
    // Two links for one folio: the newest one counts.
    const auto row = session.selectSingle(QStringLiteral("SELECT \"erp_folio\" FROM \"documentos_foliosorigen_table\" "
                                                         "WHERE \"corvane_folio\" = ? ORDER BY \"id\" DESC LIMIT 1"),
                                          {*folio});
    // The LIMIT keeps this to one row, as selectSingle requires. The newest link decides even when
    // its ERP folio is NULL: the answer is then none, and older links are not tried.
    if (!row)
        return std::nullopt;
    const QVariant value = row->value(0);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// Without a registered filter this is a plain page. With one, each page covers a window of ten
// page sizes: page 2 of 20 examines the sales 201 to 400 in date order and keeps up to 20 of them.
// A short or empty result therefore does not prove that later pages have no match.
std::vector<Venta> VentasDao::getListIn(SqlSession &session, qint64 empresaId, int pageSize, int page,
                                        std::optional<qint64> sucursalId, const ListFilter &filter) {
    if (!filter.registrado || filter.registrado->isEmpty())
        return basePage(session, empresaId, pageSize, page, sucursalId, filter);
    const QString wanted = *filter.registrado;
    std::vector<Venta> kept;
    if (wanted != QStringLiteral("S") && wanted != QStringLiteral("N"))
        return kept;
    // The cast comes before the multiplication, so a large page size cannot overflow int.
    for (Venta &venta : basePage(session, empresaId, static_cast<qint64>(pageSize) * 10, page, sucursalId, filter)) {
        // Stopping before the lookup saves a query for each sale left once the page is full.
        if (static_cast<int>(kept.size()) >= pageSize)
            break;
        const std::optional<QString> folioErp = getFolioErpByFolioIn(session, venta.folio);
        // A link with an empty ERP folio counts as not registered, the same as no link.
        const bool registered = folioErp && !folioErp->isEmpty();
        // Keeps the sale when wish and state agree: S with a link, or N without one.
        if ((wanted == QStringLiteral("S")) == registered)
            kept.push_back(std::move(venta));
    }
    return kept;
}

QCoro::Task<int> VentasDao::syncFromApi(std::vector<Venta> ventas, qint64 empresaId, qint64 sucursalId) {
    // The batch is moved into the job, so the list of sales is not copied on the way.
    auto job = [ventas = std::move(ventas), empresaId, sucursalId](SqlSession &session) {
        return syncFromApiIn(session, ventas, empresaId, sucursalId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::vector<Venta>> VentasDao::getList(qint64 empresaId, int pageSize, int page,
                                                   std::optional<qint64> sucursalId, ListFilter filter) {
    auto job = [empresaId, pageSize, page, sucursalId, filter](SqlSession &session) {
        return getListIn(session, empresaId, pageSize, page, sucursalId, filter);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<QString>> VentasDao::getFolioErpByFolio(std::optional<QString> folio) {
    auto job = [folio](SqlSession &session) { return getFolioErpByFolioIn(session, folio); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<VentasTableData>> VentasDao::getByNoOrden(QString noOrden) {
    auto job = [noOrden](SqlSession &session) { return getByNoOrdenIn(session, noOrden); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

} // namespace corvane
