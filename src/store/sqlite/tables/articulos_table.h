#pragma once

#include "store/sqlite/sql_row.h"
#include "store/sqlite/tables/row_fields.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace corvane {

// One row of articulos_table, as reads yield it: one field per column, in column order.
struct ArticulosTableData {
    qint64 id = 0;
    qint64 empresaApiId = 0;
    qint64 sucursalApiId = 0;
    QString clave;
    std::optional<QString> sku;
    std::optional<QString> nombre;
    bool esPaquete = false;
    std::optional<QString> claveCategoria;
    std::optional<QString> claveEtiqueta;
    std::optional<QString> claveDepartamento;
    bool bulk = false;
    bool actualizado = false;
    bool eliminado = false;
    QDateTime fechaRegistro;
    QDateTime fechaActualizacion;
    QString syncParcial;

    static constexpr std::array<const char *, 16> fieldNames{
        "id",         "empresaApiId", "sucursalApiId",  "clave",         "sku",
        "nombre",     "esPaquete",    "claveCategoria", "claveEtiqueta", "claveDepartamento",
        "bulk",       "actualizado",  "eliminado",      "fechaRegistro", "fechaActualizacion",
        "syncParcial"};

    // Reads the row from a result row, by SQL name after `prefix` and a full stop when
    // one is given; a NOT NULL column that comes back NULL fails the read.
    static ArticulosTableData fromRow(const SqlRow &row, const QString &prefix = {});

    auto fields() const {
        return std::tie(id, empresaApiId, sucursalApiId, clave, sku, nombre, esPaquete, claveCategoria, claveEtiqueta,
                        claveDepartamento, bulk, actualizado, eliminado, fechaRegistro, fechaActualizacion,
                        syncParcial);
    }
    QString toString() const;
    friend bool operator==(const ArticulosTableData &a, const ArticulosTableData &b) {
        return rowFields::tupleEqual(a.fields(), b.fields());
    }
};

inline size_t qHash(const ArticulosTableData &row, size_t seed = 0) {
    return rowFields::tupleHash(row.fields(), seed);
}

} // namespace corvane
