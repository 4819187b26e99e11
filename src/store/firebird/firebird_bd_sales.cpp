/*
 * Reads and writes the sales in VENTAS and the pairs of Corvane and ERP folios in
 * DOCUMENTOS_FOLIOSORIGEN. A sync looks up each sale by order number, branch and company, and the
 * result decides between insert and update. The look-up and both writes first ask which of the
 * columns API_ID and REGISTRADO exist, then pick the SQL and bind the values to fit that answer.
 * The paged list and its count share one statement builder, so they apply the same filters. Reads
 * that return a FirebirdRead keep a failure apart from an empty result; the other methods give an
 * empty value, zero or false instead.
 */
#include "store/firebird/firebird_bd.h"

#include "store/firebird/firebird_log.h"
#include "store/firebird/firebird_text.h"

#include <QDebug>

namespace corvane {

namespace {

const QString kNoConnection = QStringLiteral("No hay conexión activa a Firebird.");

// API_ID is read under the name ID. ventaColumnList searches this text for exact fragments, so a
// change to the spelling, spacing or order around API_ID or REGISTRADO has to be repeated there,
// or the replacement silently does nothing.
const QString kVentaColumns =
    QStringLiteral("API_ID AS ID, NO_ORDEN, FOLIO, ESTATUS, DESCUENTO_IMPORTE, IMPORTE_TOTAL, "
                   "FECHA_REGISTRO, FECHA_ORDEN, FECHA_ACTUALIZACION, EMPRESA_API_ID, "
                   "SUCURSAL_API_ID, REGISTRADO");

// The twelve columns, with NULL standing in for a program column that the table lacks.
QString ventaColumnList(bool apiId, bool registrado) {
    QString list = kVentaColumns;
    // The replacement keeps the alias, so a row has the same column names whether or not the table
    // has the column. The CAST gives the bare NULL a type.
    if (!apiId)
        list.replace(QStringLiteral("API_ID AS ID"), QStringLiteral("CAST(NULL AS INTEGER) AS ID"));
    if (!registrado)
        list.replace(QStringLiteral("SUCURSAL_API_ID, REGISTRADO"),
                     QStringLiteral("SUCURSAL_API_ID, CAST(NULL AS VARCHAR(2)) AS REGISTRADO"));
    return list;
}

// The sales list (or its count) with the screen's filters; every outside text is bound.
FirebirdStatement ventasStatement(qint64 empresaId, std::optional<qint64> pageSize, qint64 page,
                                  std::optional<qint64> sucursalId, const FirebirdVentasFilter &filter, bool count) {
    // The constant condition 1=1 lets every filter below begin with AND, whichever of them are
    // present. Placeholders are filled by position, so each filter that adds a question mark must
    // append its value in the same step.
    FirebirdStatement st;
    st.kind = FirebirdStatementKind::select;
    st.sql = count ? QStringLiteral("SELECT COUNT(*) as total FROM VENTAS WHERE 1=1")
                   : QStringLiteral("SELECT %1 FROM VENTAS WHERE 1=1").arg(kVentaColumns);
    // Both sides are put in lower case, so the search ignores case and finds the text anywhere:
    // A12 is bound as %a12% and finds XA12-3.
    if (!filter.noOrden.isEmpty()) {
        st.sql += QStringLiteral(" AND LOWER(NO_ORDEN) LIKE ?");
        st.params << QStringLiteral("%") + filter.noOrden.toLower() + QStringLiteral("%");
    }
    // The ids are 64-bit integers, so they are written into the SQL as digits and take no
    // placeholder. The company always limits the result; the branch does so only when one is
    // given.
    st.sql += QStringLiteral(" AND EMPRESA_API_ID = %1").arg(empresaId);
    if (sucursalId)
        st.sql += QStringLiteral(" AND SUCURSAL_API_ID = %1").arg(*sucursalId);
    // An empty text means the same as no value: both registered and unregistered sales are listed.
    if (filter.registrado && !filter.registrado->isEmpty()) {
        st.sql += QStringLiteral(" AND REGISTRADO = ?");
        st.params << *filter.registrado;
    }
    // Each end of the range is optional and is skipped when the date is invalid, so a start alone
    // gives an open-ended range. Both comparisons include the bound itself.
    if (filter.fechaInicio && filter.fechaInicio->isValid())
        st.sql += QStringLiteral(" AND FECHA_ORDEN >= %1").arg(firebirdDayBound(*filter.fechaInicio, false));
    if (filter.fechaFin && filter.fechaFin->isValid())
        st.sql += QStringLiteral(" AND FECHA_ORDEN <= %1").arg(firebirdDayBound(*filter.fechaFin, true));
    // The count covers all the matching sales, so it gets neither an order nor a page. The list
    // needs the order, since without one the pages would have no defined content.
    if (!count) {
        st.sql += QStringLiteral(" ORDER BY FECHA_ORDEN DESC");
        st.sql += firebirdRowsClause(pageSize.value_or(20), page);
    }
    return st;
}

// The three shapes of the sale writes, by the columns the table has.
QString ventaInsertSql(bool apiId, bool registrado) {
    // The shapes take 11, 10 and 9 values. A table with REGISTRADO but without API_ID gets the
    // last one, which names neither column; insertVenta binds by the same conditions. RETURNING
    // makes the insert hand back a row, which is why it runs as the returning kind.
    if (apiId && registrado)
        return QStringLiteral("INSERT INTO VENTAS (API_ID, NO_ORDEN, FOLIO, ESTATUS, DESCUENTO_IMPORTE, IMPORTE_TOTAL, "
                              "FECHA_REGISTRO, FECHA_ORDEN, EMPRESA_API_ID, SUCURSAL_API_ID, REGISTRADO) VALUES (?, ?, "
                              "?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING 1 AS AFFECTED");
    if (apiId)
        return QStringLiteral("INSERT INTO VENTAS (API_ID, NO_ORDEN, FOLIO, ESTATUS, DESCUENTO_IMPORTE, IMPORTE_TOTAL, "
                              "FECHA_REGISTRO, FECHA_ORDEN, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES (?, ?, ?, ?, ?, ?, "
                              "?, ?, ?, ?) RETURNING 1 AS AFFECTED");
    return QStringLiteral("INSERT INTO VENTAS (NO_ORDEN, FOLIO, ESTATUS, DESCUENTO_IMPORTE, IMPORTE_TOTAL, "
                          "FECHA_REGISTRO, FECHA_ORDEN, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES (?, ?, ?, ?, ?, ?, ?, "
                          "?, ?) RETURNING 1 AS AFFECTED");
}

// The three key values come last in every shape, after REGISTRADO where it is present, giving 12,
// 11 or 10 placeholders. Order number, company and branch only find the row; an update does not
// change them.
QString ventaUpdateSql(bool apiId, bool registrado) {
    const QString where = QStringLiteral(" WHERE NO_ORDEN = ? AND EMPRESA_API_ID = ? AND SUCURSAL_API_ID = ?");
    if (apiId && registrado)
        return QStringLiteral("UPDATE VENTAS SET API_ID = ?, FOLIO = ?, ESTATUS = ?, DESCUENTO_IMPORTE = ?, "
                              "IMPORTE_TOTAL = ?, FECHA_REGISTRO = ?, FECHA_ORDEN = ?, FECHA_ACTUALIZACION = ?, "
                              "REGISTRADO = ?") +
               where;
    if (apiId)
        return QStringLiteral("UPDATE VENTAS SET API_ID = ?, FOLIO = ?, ESTATUS = ?, DESCUENTO_IMPORTE = ?, "
                              "IMPORTE_TOTAL = ?, FECHA_REGISTRO = ?, FECHA_ORDEN = ?, FECHA_ACTUALIZACION = ?") +
               where;
    return QStringLiteral("UPDATE VENTAS SET FOLIO = ?, ESTATUS = ?, DESCUENTO_IMPORTE = ?, IMPORTE_TOTAL = ?, "
                          "FECHA_REGISTRO = ?, FECHA_ORDEN = ?, FECHA_ACTUALIZACION = ?") +
           where;
}

} // namespace

// An empty result means that the catalogue could not be read, which differs from a column being
// absent. The failure is logged here with the caller's level, prefix and key, so callers just give
// up without logging again. The prefix and key are references held across suspensions: the caller
// must keep them alive until the await ends.
QCoro::Task<std::optional<FirebirdBD::VentaColumns>> FirebirdBD::ventaColumns(LogLevel level, const QString &prefix,
                                                                              const QString &key) {
    VentaColumns columns;
    const QString table = QStringLiteral("VENTAS");
    const QString apiIdColumn = QStringLiteral("API_ID");
    const QString registradoColumn = QStringLiteral("REGISTRADO");
    const FirebirdOutcome apiId = co_await columnExists(table, apiIdColumn);
    if (!apiId.ok) {
        logFailure(level, prefix, apiId.error, key);
        co_return std::nullopt;
    }
    const FirebirdOutcome registrado = co_await columnExists(table, registradoColumn);
    if (!registrado.ok) {
        logFailure(level, prefix, registrado.error, key);
        co_return std::nullopt;
    }
    // columnExists gives its answer in the affected field: anything but 0 means that the column is
    // there.
    columns.apiId = apiId.affected != 0;
    columns.registrado = registrado.affected != 0;
    co_return columns;
}

// Returns how many sales were inserted or updated; those that failed are left out and do not stop
// the rest. Of ten sales with four new, five updated and one failed look-up, the result is 9. The
// sales are handled one after another, so an order number that comes twice is inserted first and,
// once stored, found and updated the second time.
QCoro::Task<int> FirebirdBD::syncVentas(std::vector<Venta> ventas, qint64 empresaId, qint64 sucursalId) {
    int nuevas = 0;
    int actualizadas = 0;
    for (const Venta &venta : ventas) {
        const FirebirdRead<Venta> found = co_await getVentaByNoOrden(venta.noOrden, sucursalId, empresaId);
        // A failed look-up is not "not found": inserting now could store the sale twice.
        if (found.failed)
            continue;
        // An API id already stored wins over the incoming one, so a sync does not replace it: with
        // 7 stored and 9 incoming, 7 is written back. If the sale is new, or its row has no id,
        // the incoming 9 is used.
        const std::optional<qint64> id = found.value && found.value->id ? found.value->id : venta.id;
        Venta copy = venta.copyWith(empresaId, sucursalId, id);
        if (!found.value) {
            const bool inserted = co_await insertVenta(std::move(copy));
            if (inserted)
                ++nuevas;
        } else {
            const bool updated = co_await updateVenta(std::move(copy));
            if (updated)
                ++actualizadas;
        }
    }
    qDebug().noquote() << QStringLiteral("📊 Sync BD: %1 nuevas, %2 actualizadas").arg(nuevas).arg(actualizadas);
    co_return nuevas + actualizadas;
}

// Has three outcomes: a failure, a success without a value when no such sale exists, and a success
// with the sale. syncVentas depends on the difference, because only the second may lead to an
// insert.
QCoro::Task<FirebirdRead<Venta>> FirebirdBD::getVentaByNoOrden(QString noOrden, qint64 sucursalId, qint64 empresaId) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return FirebirdRead<Venta>::failure(kNoConnection);
    // The look-up decides between insert and update, so it must not fail on a database whose
    // migration could not add API_ID or REGISTRADO: it reads only the columns that exist.
    const QString prefix = QStringLiteral("Error al obtener venta por no orden: ");
    const std::optional<VentaColumns> columns =
        co_await ventaColumns(LogLevel::info, prefix, firebird_log::getVentaError);
    if (!columns)
        co_return FirebirdRead<Venta>::failure(QStringLiteral("No se pudieron leer las columnas de VENTAS."));
    FirebirdStatement st{QStringLiteral("SELECT %1 FROM VENTAS WHERE NO_ORDEN = ? AND SUCURSAL_API_ID = ? AND "
                                        "EMPRESA_API_ID = ?")
                             .arg(ventaColumnList(columns->apiId, columns->registrado)),
                         {noOrden, sucursalId, empresaId},
                         FirebirdStatementKind::select};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok) {
        logFailure(LogLevel::info, prefix, out.error, firebird_log::getVentaError);
        co_return FirebirdRead<Venta>::failure(out.error);
    }
    // No row is a valid answer here, not an error.
    if (out.rows.isEmpty())
        co_return FirebirdRead<Venta>{};
    // Only the first row is used, should several match.
    co_return FirebirdRead<Venta>::of(Venta::fromJson(out.rows.first().toJson()));
}

// Adds the sale without checking whether it is already there; syncVentas does that look-up first.
// False covers a missing connection, an unreadable catalogue and a failed write alike.
QCoro::Task<bool> FirebirdBD::insertVenta(Venta venta) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    const QString prefix = QStringLiteral("Error al guardar venta: ");
    const std::optional<VentaColumns> columns =
        co_await ventaColumns(LogLevel::error, prefix, firebird_log::saveVentaError);
    if (!columns)
        co_return false;
    FirebirdStatement st;
    st.kind = FirebirdStatementKind::returning;
    st.sql = ventaInsertSql(columns->apiId, columns->registrado);
    // The values must follow the column order of ventaInsertSql under the same conditions. API_ID
    // leads when the column exists, the nine common values follow, and REGISTRADO closes the list.
    if (columns->apiId)
        st.params << bindInt(venta.id);
    st.params << venta.noOrden << bindText(venta.folio) << bindText(venta.estatus) << bindReal(venta.descuentoImporte)
              << bindReal(venta.importeTotal) << bindDateTime(venta.fechaRegistro) << bindDateTime(venta.fechaOrden)
              << bindInt(venta.empresaApiId) << bindInt(venta.sucursalApiId);
    // A sale without its own mark is stored as SI. The condition needs both columns, because the
    // shape without API_ID has no placeholder for REGISTRADO either.
    if (columns->apiId && columns->registrado)
        st.params << venta.registrado.value_or(QStringLiteral("SI"));
    const bool written = co_await writeRow(std::move(st), LogLevel::error, prefix, firebird_log::saveVentaError);
    co_return written;
}

// Finds the row by order number, company and branch, and overwrites its other columns with the
// values of the sale, so callers must pass a complete sale and not just the changed fields.
QCoro::Task<bool> FirebirdBD::updateVenta(Venta venta) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    const QString prefix = QStringLiteral("Error al actualizar venta: ");
    const std::optional<VentaColumns> columns =
        co_await ventaColumns(LogLevel::error, prefix, firebird_log::updateVentaError);
    if (!columns)
        co_return false;
    FirebirdStatement st;
    st.kind = FirebirdStatementKind::write;
    st.sql = ventaUpdateSql(columns->apiId, columns->registrado);
    if (columns->apiId)
        st.params << bindInt(venta.id);
    // The last of these seven values is the local time of the call, for FECHA_ACTUALIZACION;
    // inserts do not name that column.
    st.params << bindText(venta.folio) << bindText(venta.estatus) << bindReal(venta.descuentoImporte)
              << bindReal(venta.importeTotal) << bindDateTime(venta.fechaRegistro) << bindDateTime(venta.fechaOrden)
              << QDateTime::currentDateTime();
    // The default applies to updates too: a sale that carries no mark sets the stored one to SI.
    if (columns->apiId && columns->registrado)
        st.params << venta.registrado.value_or(QStringLiteral("SI"));
    // These match the WHERE clause and so must be bound after all the SET values.
    st.params << venta.noOrden << bindInt(venta.empresaApiId) << bindInt(venta.sucursalApiId);
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok) {
        logFailure(LogLevel::error, prefix, out.error, firebird_log::updateVentaError);
        co_return false;
    }
    // True means that the statement ran without an error. The number of rows touched is not looked
    // at, so an update that matches no sale also gives true.
    co_return true;
}

// Without a connection, or after a failed query, the list is empty, just as when no sale matches;
// the log entry of the failed query is the only difference.
QCoro::Task<std::vector<Venta>> FirebirdBD::getVentas(qint64 empresaId, int pageSize, int page,
                                                      std::optional<qint64> sucursalId, FirebirdVentasFilter filter) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return std::vector<Venta>{};
    FirebirdStatement st = ventasStatement(empresaId, pageSize, page, sucursalId, filter, false);
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok) {
        logFailure(LogLevel::error, QStringLiteral("Error al obtener ventas: "), out.error,
                   firebird_log::getVentasError);
        co_return std::vector<Venta>{};
    }
    co_return ventasListFromJson(rowsToJson(out.rows));
}

QCoro::Task<qint64> FirebirdBD::getVentasCount(qint64 empresaId, FirebirdVentasFilter filter,
                                               std::optional<qint64> sucursalId) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return 0;
    // The page size and page number have no effect here, since the builder adds paging only to the
    // list.
    FirebirdStatement st = ventasStatement(empresaId, std::nullopt, 1, sucursalId, filter, true);
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok) {
        logFailure(LogLevel::error, QStringLiteral("Error al obtener count de ventas: "), out.error,
                   firebird_log::getVentasCountError);
        co_return 0;
    }
    // The statement writes the alias as total, but Firebird turns unquoted names into upper case,
    // so the value is found under TOTAL.
    co_return out.rows.isEmpty() ? 0 : firebirdAsInt(out.rows.first().value(QStringLiteral("TOTAL")));
}

// An empty optional covers every way of having no ERP folio: no folio given, no connection, a
// failed query, no row, or a NULL column. A blank folio returns before the connection is touched.
QCoro::Task<std::optional<QString>> FirebirdBD::getFolioErpByFolio(std::optional<QString> folio) {
    if (!folio || folio->isEmpty())
        co_return std::nullopt;
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return std::nullopt;
    FirebirdStatement st{QStringLiteral("SELECT ERP_FOLIO FROM DOCUMENTOS_FOLIOSORIGEN WHERE CORVANE_FOLIO = ?"),
                         {*folio},
                         FirebirdStatementKind::select};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok) {
        logFailure(LogLevel::info, QStringLiteral("Error al obtener folio ERP por folio Corvane: "), out.error,
                   firebird_log::getFolioErpError);
        co_return std::nullopt;
    }
    if (out.rows.isEmpty())
        co_return std::nullopt;
    // NULL is checked before the conversion, because toString would turn it into an empty text
    // that looks like a folio that was found.
    const QVariant value = out.rows.first().value(QStringLiteral("ERP_FOLIO"));
    if (!value.isValid() || value.isNull())
        co_return std::nullopt;
    co_return value.toString();
}

// Each call adds a new row; nothing here looks for an existing one. The nine values follow the
// column list by position, and a missing article is stored as 0.
QCoro::Task<bool> FirebirdBD::insertDocumentoFoliosOrigen(DocumentoFoliosOrigen documento) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    FirebirdStatement st{QStringLiteral("INSERT INTO DOCUMENTOS_FOLIOSORIGEN (DOCUMENTO, CORVANE_ID, ERP_ID, "
                                        "CORVANE_FOLIO, ERP_FOLIO, ARTICULO_ID, CANCELADO, EMPRESA_API_ID, "
                                        "SUCURSAL_API_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING 1 AS AFFECTED"),
                         {bindText(documento.documento), bindInt(documento.corvaneId), bindText(documento.erpId),
                          bindText(documento.corvaneFolio), bindText(documento.erpFolio),
                          documento.articuloId.value_or(0), documento.cancelado, bindInt(documento.empresaApiId),
                          bindInt(documento.sucursalApiId)},
                         FirebirdStatementKind::returning};
    const bool written =
        co_await writeRow(std::move(st), LogLevel::error, QStringLiteral("Error al guardar documento folios origen: "),
                          firebird_log::saveDocFoliosError);
    co_return written;
}

// A failure is handed to the caller with its text and is not logged here. A sale without linked
// documents is a successful read, so the caller must check for failure before taking the list as
// empty.
QCoro::Task<FirebirdRead<std::vector<DocumentoFoliosOrigen>>> FirebirdBD::getDocumentosFoliosOrigen(qint64 corvaneId) {
    using Read = FirebirdRead<std::vector<DocumentoFoliosOrigen>>;
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return Read::failure(kNoConnection);
    FirebirdStatement st{
        QStringLiteral("SELECT * FROM DOCUMENTOS_FOLIOSORIGEN WHERE 1=1 AND CORVANE_ID = %1").arg(corvaneId),
        {},
        FirebirdStatementKind::select};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok)
        co_return Read::failure(out.error);
    co_return Read::of(docFoliosOrigenListFromJson(rowsToJson(out.rows)));
}

} // namespace corvane
