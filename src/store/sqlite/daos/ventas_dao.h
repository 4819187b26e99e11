#pragma once

#include "records/venta.h"
#include "store/sqlite/tables/ventas_table.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

class CorvaneErpBd;
class SqlSession;

// The optional filters of VentasDao::getList.
struct VentasListFilter {
    std::optional<QString> noOrden{};    // part of the order number, any letter case; empty: none
    std::optional<QString> registrado{}; // "S" registered in the ERP, "N" not; empty: no filter
    std::optional<QDateTime> fechaInicio{};
    std::optional<QDateTime> fechaFin{};
};

// The platform sales kept locally (ventas_table). A sale counts as registered in the ERP
// when a folio link carries its platform folio. Errors reach the caller (SqliteError).
class VentasDao {
public:
    using ListFilter = VentasListFilter;

    explicit VentasDao(CorvaneErpBd &db)
        : m_db(db) {}

    // Upsert of a batch of platform sales by order number (unique in the whole table: a
    // sale stored under another company or branch moves to the batch's). A sale without
    // folio is stored with a NULL folio. Prints "📊 Sync BD: n nuevas, m actualizadas" and
    // answers n + m. A failure ends the batch at that sale and reaches the caller; the
    // sales stored before it stay.
    QCoro::Task<int> syncFromApi(std::vector<Venta> ventas, qint64 empresaId, qint64 sucursalId);
    // One page (from 1) of the company's sales, newest order date first. With `registrado`
    // "S" or "N" it reads ten times the page size and keeps, in order, the sales whose
    // folio has (or has not) an ERP link, up to the page size; another value keeps none.
    QCoro::Task<std::vector<Venta>> getList(qint64 empresaId, int pageSize, int page,
                                            std::optional<qint64> sucursalId = std::nullopt, ListFilter filter = {});
    // The ERP folio linked to a platform folio (the newest link when there are several);
    // none for an empty folio or no link.
    QCoro::Task<std::optional<QString>> getFolioErpByFolio(std::optional<QString> folio);
    // The stored row of an order number, whatever its company or branch.
    QCoro::Task<std::optional<VentasTableData>> getByNoOrden(QString noOrden);

    static Venta convertTo(const VentasTableData &row);

    // Worker-side forms, for jobs of the database object.
    static int syncFromApiIn(SqlSession &session, const std::vector<Venta> &ventas, qint64 empresaId,
                             qint64 sucursalId);
    static std::vector<Venta> getListIn(SqlSession &session, qint64 empresaId, int pageSize, int page,
                                        std::optional<qint64> sucursalId, const ListFilter &filter);
    static std::optional<QString> getFolioErpByFolioIn(SqlSession &session, const std::optional<QString> &folio);
    static std::optional<VentasTableData> getByNoOrdenIn(SqlSession &session, const QString &noOrden);

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
