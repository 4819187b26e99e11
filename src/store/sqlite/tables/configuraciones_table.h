#pragma once

#include "store/sqlite/sql_row.h"
#include "store/sqlite/tables/row_fields.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace corvane {

// One row of configuraciones_table, as reads yield it: one field per column, in column order.
struct ConfiguracionesTableData {
    qint64 id = 0;
    qint64 empresaApiId = 0;
    qint64 sucursalApiId = 0;
    QString nombre;
    QString valor;
    std::optional<QDateTime> fechaSincronizacionInicial;

    static constexpr std::array<const char *, 6> fieldNames{"id",     "empresaApiId", "sucursalApiId",
                                                            "nombre", "valor",        "fechaSincronizacionInicial"};

    // Reads the row from a result row, by SQL name after `prefix` and a full stop when
    // one is given; a NOT NULL column that comes back NULL fails the read.
    static ConfiguracionesTableData fromRow(const SqlRow &row, const QString &prefix = {});

    auto fields() const { return std::tie(id, empresaApiId, sucursalApiId, nombre, valor, fechaSincronizacionInicial); }
    QString toString() const;
    friend bool operator==(const ConfiguracionesTableData &a, const ConfiguracionesTableData &b) {
        return rowFields::tupleEqual(a.fields(), b.fields());
    }
};

inline size_t qHash(const ConfiguracionesTableData &row, size_t seed = 0) {
    return rowFields::tupleHash(row.fields(), seed);
}

} // namespace corvane
