#pragma once

#include "store/sqlite/sql_row.h"
#include "store/sqlite/tables/row_fields.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace corvane {

// One row of ventas_table, as reads yield it: one field per column, in column order.
struct VentasTableData {
    qint64 id = 0;
    std::optional<qint64> apiId;
    qint64 empresaApiId = 0;
    qint64 sucursalApiId = 0;
    QString noOrden;
    std::optional<QString> folio;
    double descuentoImporte = 0.0;
    QString estatus;
    std::optional<double> importeTotal;
    QString registrado;
    QDateTime fechaRegistro;
    std::optional<QDateTime> fechaOrden;
    QDateTime fechaActualizacion;

    static constexpr std::array<const char *, 13> fieldNames{"id",
                                                             "apiId",
                                                             "empresaApiId",
                                                             "sucursalApiId",
                                                             "noOrden",
                                                             "folio",
                                                             "descuentoImporte",
                                                             "estatus",
                                                             "importeTotal",
                                                             "registrado",
                                                             "fechaRegistro",
                                                             "fechaOrden",
                                                             "fechaActualizacion"};

    // Reads the row from a result row, by SQL name after `prefix` and a full stop when
    // one is given; a NOT NULL column that comes back NULL fails the read.
    static VentasTableData fromRow(const SqlRow &row, const QString &prefix = {});

    auto fields() const {
        return std::tie(id, apiId, empresaApiId, sucursalApiId, noOrden, folio, descuentoImporte, estatus, importeTotal,
                        registrado, fechaRegistro, fechaOrden, fechaActualizacion);
    }
    QString toString() const;
    friend bool operator==(const VentasTableData &a, const VentasTableData &b) {
        return rowFields::tupleEqual(a.fields(), b.fields());
    }
};

inline size_t qHash(const VentasTableData &row, size_t seed = 0) {
    return rowFields::tupleHash(row.fields(), seed);
}

} // namespace corvane
