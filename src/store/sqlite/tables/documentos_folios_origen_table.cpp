/*
 * Reads folio-link rows into records and prepares partial rows for inserting them. A caller fills
 * a companion through insert, then toPartialRow copies the slots marked present into a PartialRow
 * tied to this table's descriptor. Absent slots are left out of that row, which keeps "not given"
 * apart from "given as NULL".
 */
#include "store/sqlite/tables/documentos_folios_origen_table.h"

#include "store/sqlite/corvane_schema.h"

namespace corvane {

DocumentosFoliosorigenTableData DocumentosFoliosorigenTableData::fromRow(const SqlRow &source, const QString &prefix) {
    const RowReader r(source, CorvaneSchema::documentosFoliosorigenTable(), prefix);
    DocumentosFoliosorigenTableData row;
    row.id = r.integer(QStringLiteral("id"));
    row.corvaneId = r.integer(QStringLiteral("corvane_id"));
    row.corvaneFolio = r.text(QStringLiteral("corvane_folio"));
    row.erpId = r.optText(QStringLiteral("erp_id"));
    row.erpFolio = r.optText(QStringLiteral("erp_folio"));
    row.documento = r.optText(QStringLiteral("documento"));
    row.cancelado = r.boolean(QStringLiteral("cancelado"));
    row.articuloId = r.integer(QStringLiteral("articulo_id"));
    row.fechaRegistro = r.optDateTime(QStringLiteral("fecha_registro"));
    row.fechaActualizacion = r.dateTime(QStringLiteral("fecha_actualizacion"));
    return row;
}

QString DocumentosFoliosorigenTableData::toString() const {
    return rowFields::tupleText(QStringLiteral("DocumentosFoliosorigenTableData"), fieldNames, fields());
}

DocumentosFoliosorigenTableCompanion DocumentosFoliosorigenTableCompanion::insert(
    qint64 corvaneId, QString corvaneFolio, Value<std::optional<QString>> erpId, Value<std::optional<QString>> erpFolio,
    Value<std::optional<QString>> documento, Value<std::optional<QDateTime>> fechaRegistro) {
    // Starts with the slots unset; id, cancelado, articuloId and fechaActualizacion are not
    // assigned below and so stay absent.
    DocumentosFoliosorigenTableCompanion row;
    row.corvaneId = corvaneId;
    row.corvaneFolio = std::move(corvaneFolio);
    // An argument the caller omitted is itself an absent Value, so moving it in leaves the slot
    // absent.
    row.erpId = std::move(erpId);
    row.erpFolio = std::move(erpFolio);
    row.documento = std::move(documento);
    row.fechaRegistro = std::move(fechaRegistro);
    return row;
}

namespace {
template <typename T> void put(PartialRow &row, const QString &column, const Value<T> &slot) {
    if (slot.present)
        row.set(column, QVariant::fromValue(slot.value));
}
// Chosen over the template above for optional slots because it is the more specialised match. It
// hands the optional itself to set, so a present slot holding no value still sets the column,
// whereas an absent slot leaves it untouched.
template <typename T> void put(PartialRow &row, const QString &column, const Value<std::optional<T>> &slot) {
    if (slot.present)
        row.set(column, slot.value);
}
} // namespace

PartialRow DocumentosFoliosorigenTableCompanion::toPartialRow() const {
    // The names below are the SQL column names, not the field names, and have to match the
    // descriptor this row is bound to.
    PartialRow row(CorvaneSchema::documentosFoliosorigenTable());
    put(row, QStringLiteral("id"), id);
    put(row, QStringLiteral("corvane_id"), corvaneId);
    put(row, QStringLiteral("corvane_folio"), corvaneFolio);
    put(row, QStringLiteral("erp_id"), erpId);
    put(row, QStringLiteral("erp_folio"), erpFolio);
    put(row, QStringLiteral("documento"), documento);
    put(row, QStringLiteral("cancelado"), cancelado);
    put(row, QStringLiteral("articulo_id"), articuloId);
    put(row, QStringLiteral("fecha_registro"), fechaRegistro);
    put(row, QStringLiteral("fecha_actualizacion"), fechaActualizacion);
    return row;
}

} // namespace corvane
