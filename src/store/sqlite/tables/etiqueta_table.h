#pragma once

#include "store/sqlite/sql_row.h"
#include "store/sqlite/tables/row_fields.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace corvane {

// One row of etiqueta_table, as reads yield it: one field per column, in column order.
struct EtiquetaTableData {
    qint64 id = 0;
    QString claveEtiqueta;
    QString nombre;
    qint64 sucursalApiId = 0;
    qint64 empresaApiId = 0;
    std::optional<QString> padre;
    QDateTime fechaCreacion;
    std::optional<QDateTime> fechaActualizacion;

    static constexpr std::array<const char *, 8> fieldNames{
        "id",           "claveEtiqueta", "nombre",        "sucursalApiId",
        "empresaApiId", "padre",         "fechaCreacion", "fechaActualizacion"};

    // Reads the row from a result row, by SQL name after `prefix` and a full stop when
    // one is given; a NOT NULL column that comes back NULL fails the read.
    static EtiquetaTableData fromRow(const SqlRow &row, const QString &prefix = {});

    auto fields() const {
        return std::tie(id, claveEtiqueta, nombre, sucursalApiId, empresaApiId, padre, fechaCreacion,
                        fechaActualizacion);
    }
    QString toString() const;
    friend bool operator==(const EtiquetaTableData &a, const EtiquetaTableData &b) {
        return rowFields::tupleEqual(a.fields(), b.fields());
    }
};

inline size_t qHash(const EtiquetaTableData &row, size_t seed = 0) {
    return rowFields::tupleHash(row.fields(), seed);
}

} // namespace corvane
