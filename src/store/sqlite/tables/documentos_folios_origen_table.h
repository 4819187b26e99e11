#pragma once

#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_row.h"
#include "store/sqlite/tables/row_fields.h"
#include "store/sqlite/tables/value.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace corvane {

// One row of documentos_foliosorigen_table, as reads yield it: one field per column, in column order.
struct DocumentosFoliosorigenTableData {
    qint64 id = 0;
    qint64 corvaneId = 0;
    QString corvaneFolio;
    std::optional<QString> erpId;
    std::optional<QString> erpFolio;
    std::optional<QString> documento;
    bool cancelado = false;
    qint64 articuloId = 0;
    std::optional<QDateTime> fechaRegistro;
    QDateTime fechaActualizacion;

    static constexpr std::array<const char *, 10> fieldNames{
        "id",        "corvaneId", "corvaneFolio", "erpId",         "erpFolio",
        "documento", "cancelado", "articuloId",   "fechaRegistro", "fechaActualizacion"};

    // Reads the row from a result row, by SQL name after `prefix` and a full stop when
    // one is given; a NOT NULL column that comes back NULL fails the read.
    static DocumentosFoliosorigenTableData fromRow(const SqlRow &row, const QString &prefix = {});

    auto fields() const {
        return std::tie(id, corvaneId, corvaneFolio, erpId, erpFolio, documento, cancelado, articuloId, fechaRegistro,
                        fechaActualizacion);
    }
    QString toString() const;
    friend bool operator==(const DocumentosFoliosorigenTableData &a, const DocumentosFoliosorigenTableData &b) {
        return rowFields::tupleEqual(a.fields(), b.fields());
    }
};

// A partial row of documentos_foliosorigen_table: what a folio-link insert takes.
struct DocumentosFoliosorigenTableCompanion {
    Value<qint64> id;
    Value<qint64> corvaneId;
    Value<QString> corvaneFolio;
    Value<std::optional<QString>> erpId;
    Value<std::optional<QString>> erpFolio;
    Value<std::optional<QString>> documento;
    Value<bool> cancelado;
    Value<qint64> articuloId;
    Value<std::optional<QDateTime>> fechaRegistro;
    Value<QDateTime> fechaActualizacion;

    // The insert form: the platform id and folio are required; the ERP id, ERP folio,
    // document kind and registration time are taken when given; the id, cancelled flag,
    // article id and update time stay absent (their defaults apply).
    static DocumentosFoliosorigenTableCompanion insert(qint64 corvaneId, QString corvaneFolio,
                                                       Value<std::optional<QString>> erpId = {},
                                                       Value<std::optional<QString>> erpFolio = {},
                                                       Value<std::optional<QString>> documento = {},
                                                       Value<std::optional<QDateTime>> fechaRegistro = {});

    PartialRow toPartialRow() const;
    // "DocumentosFoliosorigenTableCompanion(id: Value.absent(), corvaneId: Value(7), ...)"
    QString toString() const { return toPartialRow().toString(); }
};

inline size_t qHash(const DocumentosFoliosorigenTableData &row, size_t seed = 0) {
    return rowFields::tupleHash(row.fields(), seed);
}

} // namespace corvane
