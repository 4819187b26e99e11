#pragma once

#include "store/sqlite/sql_row.h"
#include "store/sqlite/tables/row_fields.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace corvane {

// One row of empresas_table, as reads yield it: one field per column, in column order.
struct EmpresasTableData {
    qint64 id = 0;
    qint64 empresaApiId = 0;
    qint64 sucursalApiId = 0;
    QString erp;
    QString nombre;
    QString sucursal;
    std::optional<QString> usuario;
    std::optional<QString> password;
    std::optional<QString> token;
    std::optional<QDateTime> fechaExpira;
    std::optional<QDateTime> fechaUltimaSincro;

    static constexpr std::array<const char *, 11> fieldNames{"id",     "empresaApiId", "sucursalApiId",    "erp",
                                                             "nombre", "sucursal",     "usuario",          "password",
                                                             "token",  "fechaExpira",  "fechaUltimaSincro"};

    // Reads the row from a result row, by SQL name after `prefix` and a full stop when
    // one is given; a NOT NULL column that comes back NULL fails the read.
    static EmpresasTableData fromRow(const SqlRow &row, const QString &prefix = {});

    auto fields() const {
        return std::tie(id, empresaApiId, sucursalApiId, erp, nombre, sucursal, usuario, password, token, fechaExpira,
                        fechaUltimaSincro);
    }
    QString toString() const;
    friend bool operator==(const EmpresasTableData &a, const EmpresasTableData &b) {
        return rowFields::tupleEqual(a.fields(), b.fields());
    }
};

inline size_t qHash(const EmpresasTableData &row, size_t seed = 0) {
    return rowFields::tupleHash(row.fields(), seed);
}

} // namespace corvane
