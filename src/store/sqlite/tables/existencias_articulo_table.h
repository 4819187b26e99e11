#pragma once

#include "store/sqlite/sql_row.h"
#include "store/sqlite/tables/row_fields.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace corvane {

// One row of existencias_articulo_table, as reads yield it: one field per column, in column order.
struct ExistenciasArticuloTableData {
    qint64 id = 0;
    qint64 empresaApiId = 0;
    qint64 sucursalApiId = 0;
    QString claveArticulo;
    QString claveAlmacen;
    std::optional<double> existencia;
    double existAnterior = 0.0;
    QDateTime fechaActualizacion;

    static constexpr std::array<const char *, 8> fieldNames{
        "id",           "empresaApiId", "sucursalApiId", "claveArticulo",
        "claveAlmacen", "existencia",   "existAnterior", "fechaActualizacion"};

    // Reads the row from a result row, by SQL name after `prefix` and a full stop when
    // one is given; a NOT NULL column that comes back NULL fails the read.
    static ExistenciasArticuloTableData fromRow(const SqlRow &row, const QString &prefix = {});

    auto fields() const {
        return std::tie(id, empresaApiId, sucursalApiId, claveArticulo, claveAlmacen, existencia, existAnterior,
                        fechaActualizacion);
    }
    QString toString() const;
    friend bool operator==(const ExistenciasArticuloTableData &a, const ExistenciasArticuloTableData &b) {
        return rowFields::tupleEqual(a.fields(), b.fields());
    }
};

inline size_t qHash(const ExistenciasArticuloTableData &row, size_t seed = 0) {
    return rowFields::tupleHash(row.fields(), seed);
}

} // namespace corvane
