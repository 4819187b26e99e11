/*
 * Stores the article catalogue in Firebird and reads it back: articles, their stock and price
 * rows, categories and tags. Methods ask ensureConnected first, then build a FirebirdStatement
 * whose kind matches its SQL and hand it to execute, writeRow or rowExists. syncArticulos drives
 * the main path: it opens a page and passes each article to syncArticulo, which looks it up,
 * inserts or updates it, then sends its stock and price entries through syncExistencias and
 * syncPrecios. Those two keep the replaced value beside the new one, and getDifferencesInArts
 * later reads the rows where the two differ.
 */
#include "store/firebird/firebird_bd.h"

#include "store/firebird/firebird_log.h"
#include "store/firebird/firebird_text.h"

#include <QDebug>

#include <exception>

namespace corvane {

namespace {

// Failure text for the look-ups by key. Handing it back as a failure keeps "could not ask" apart
// from "no such row", which the sync methods treat very differently.
const QString kNoConnection = QStringLiteral("No hay conexión activa a Firebird.");

// ELIMINADO and ACTUALIZADO hold the letters S and N, so a bool has to pass through here before it
// is bound. SYNC_PARCIAL does not: the article already carries its value in the stored form.
QVariant flag(bool value) {
    return value ? QStringLiteral("S") : QStringLiteral("N");
}

// Builds the article list query without running it. For company 7, branch 3 and the name "taza"
// the filter reads NOMBRE LIKE ? AND EMPRESA_API_ID = 7 AND SUCURSAL_API_ID = 3, with %taza% as
// the single bound value. Pagination arguments are ignored when query.getAll is set.
FirebirdStatement articulosPage(qint64 empresaId, int pageSize, int page, qint64 sucursalId,
                                const FirebirdArticulosQuery &query) {
    FirebirdStatement st;
    st.kind = FirebirdStatementKind::select;
    QStringList conditions;
    if (!query.nombre.isEmpty()) {
        // The name is free text, so it is bound and never spliced into the SQL. It is the only
        // placeholder here; a further one must append its value to st.params in the same order as
        // its condition.
        conditions << QStringLiteral("NOMBRE LIKE ?");
        st.params << QStringLiteral("%") + query.nombre + QStringLiteral("%");
    }
    // Added unconditionally, so the list of conditions is never empty and the WHERE below always
    // has something after it. Both values are integers, which is why they can be formatted
    // straight into the text.
    conditions << QStringLiteral("EMPRESA_API_ID = %1 AND SUCURSAL_API_ID = %2").arg(empresaId).arg(sucursalId);
    if (query.syncParcial)
        conditions << QStringLiteral("SYNC_PARCIAL = 'S'");
    // COALESCE makes a row whose ELIMINADO is NULL count as live.
    if (query.liveOnly)
        conditions << QStringLiteral("COALESCE(ELIMINADO, 'N') = 'N'");
    st.sql = QStringLiteral("SELECT * FROM ARTICULOS WHERE ") + conditions.join(QStringLiteral(" AND ")) +
             QStringLiteral(" ORDER BY NOMBRE ASC");
    // The rows clause has to follow ORDER BY, and the order is what gives a page number its
    // meaning: without it the server could return rows in a different sequence for each page.
    if (!query.getAll)
        st.sql += firebirdRowsClause(pageSize, page);
    return st;
}

// Shared by the stock and price reads, which differ only in table and column names. Those names go
// into the SQL text because identifiers cannot be bound as parameters, so callers must pass fixed
// names and never outside data.
FirebirdStatement rowsOfArticle(const QString &table, const QString &valueColumn, const QString &previousColumn,
                                const QString &clave, qint64 empresaId, qint64 sucursalId, bool withDiference) {
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE CLAVE_ARTICULO = ?").arg(table);
    // A comparison with NULL is neither true nor false in SQL, so a plain <> would miss a value
    // that appeared or vanished; the first two branches catch those. A pair of 5 and 5 is left
    // out, 5 and 8 is kept, NULL and 5 is kept, and NULL with NULL is left out.
    if (withDiference)
        sql += QStringLiteral(" AND ((%1 IS NULL AND %2 IS NOT NULL) OR (%1 IS NOT NULL AND %2 IS NULL) OR (%1 <> %2))")
                   .arg(valueColumn, previousColumn);
    sql += QStringLiteral(" AND EMPRESA_API_ID = ? AND SUCURSAL_API_ID = ?");
    // The values follow the order of the question marks: article key, company, branch. The last
    // two share a type, so swapping them would compile and silently read the wrong rows.
    return FirebirdStatement{sql, {clave, empresaId, sucursalId}, FirebirdStatementKind::select};
}

// The driver quietly binds "" or 0 in place of NULL for a column declared NOT NULL, so the
// program's own NOT NULL columns are checked here, with the server's wording.
std::optional<QString> missingRequired(const QString &table, const QList<QPair<QString, bool>> &columns) {
    // Stops at the first absent column, so the order of the caller's list decides which one is
    // reported. A category without a name gives: validation error for column
    // "CATEGORIAS"."NOMBRE", value "*** null ***". Only absence counts; an empty text passes as
    // present.
    for (const auto &[column, present] : columns)
        if (!present)
            return QStringLiteral("validation error for column \"%1\".\"%2\", value \"*** null ***\"")
                .arg(table, column);
    return std::nullopt;
}

} // namespace

// ---- Articles ----

QCoro::Task<qint64> FirebirdBD::countAll(bool syncParcial) {
    // Counts over all companies and branches, deleted rows included, unlike countArticulos. A
    // missing connection gives 0 while a failed statement throws, so a caller cannot read 0 as
    // proof of an empty table.
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return 0;
    FirebirdStatement st{syncParcial ? QStringLiteral("SELECT COUNT(*) AS CNT FROM ARTICULOS WHERE SYNC_PARCIAL = 'S'")
                                     : QStringLiteral("SELECT COUNT(*) AS CNT FROM ARTICULOS"),
                         {},
                         FirebirdStatementKind::select};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok)
        throw FirebirdError(out.error);
    co_return out.rows.isEmpty() ? 0 : firebirdAsInt(out.rows.first().value(QStringLiteral("CNT")));
}

// Counts the live articles of one branch, taking a NULL in ELIMINADO as not deleted. As in
// countAll, no connection yields 0 and a failed statement throws.
QCoro::Task<qint64> FirebirdBD::countArticulos(qint64 empresaId, qint64 sucursalId, bool syncParcial) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return 0;
    QString sql = QStringLiteral("SELECT COUNT(*) AS CNT FROM ARTICULOS WHERE EMPRESA_API_ID = ? AND "
                                 "SUCURSAL_API_ID = ? AND COALESCE(ELIMINADO, 'N') = 'N'");
    if (syncParcial)
        sql += QStringLiteral(" AND SYNC_PARCIAL = 'S'");
    FirebirdStatement st{sql, {empresaId, sucursalId}, FirebirdStatementKind::select};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok)
        throw FirebirdError(out.error);
    co_return out.rows.isEmpty() ? 0 : firebirdAsInt(out.rows.first().value(QStringLiteral("CNT")));
}

// An empty list means either no matching rows or no connection; only a failed statement throws.
// The query object is taken by value because a coroutine may suspend, and a reference to a
// caller's temporary could be dead by the time it resumes.
QCoro::Task<std::vector<Articulo>> FirebirdBD::getArticulos(qint64 empresaId, int pageSize, int page, qint64 sucursalId,
                                                            FirebirdArticulosQuery query) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return std::vector<Articulo>{};
    FirebirdStatement st = articulosPage(empresaId, pageSize, page, sucursalId, query);
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok)
        throw FirebirdError(out.error);
    co_return articulosListFromJson(rowsToJson(out.rows));
}

// Has three outcomes the caller must tell apart: a failure with its text, an empty result for no
// such row, and the article itself. Nothing is thrown for a failed statement, unlike in
// getArticulos; it is logged and returned.
QCoro::Task<FirebirdRead<Articulo>> FirebirdBD::getArticuloByClave(QString clave, qint64 sucursalId, qint64 empresaId,
                                                                   bool eliminado) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return FirebirdRead<Articulo>::failure(kNoConnection);
    // ELIMINADO is part of the key looked up, so a live and a deleted row with the same CLAVE are
    // found by separate calls.
    FirebirdStatement st{QStringLiteral("SELECT * FROM ARTICULOS WHERE CLAVE = ? AND SUCURSAL_API_ID = ? AND "
                                        "EMPRESA_API_ID = ? AND ELIMINADO = ?"),
                         {clave, sucursalId, empresaId, flag(eliminado)},
                         FirebirdStatementKind::select};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok) {
        logFailure(LogLevel::info, QStringLiteral("Error al obtener artículo por clave: "), out.error,
                   firebird_log::getArticuloError);
        co_return FirebirdRead<Articulo>::failure(out.error);
    }
    if (out.rows.isEmpty())
        co_return FirebirdRead<Articulo>{};
    // Only the first row is used if several match.
    co_return FirebirdRead<Articulo>::of(Articulo::fromJson(out.rows.first().toJson()));
}

// Stores the article as a new row. Its id is not among the columns, so whatever id the incoming
// article carries has no effect here. False covers both a missing connection and a failed write.
QCoro::Task<bool> FirebirdBD::insertArticulo(Articulo articulo) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    // RETURNING makes a successful insert hand back one row, so the kind must be returning; the
    // plain updates below use write instead. ACTUALIZADO is always set to S, whatever the article
    // says.
    FirebirdStatement st{QStringLiteral("INSERT INTO ARTICULOS (CLAVE, NOMBRE, SKU, EMPRESA_API_ID, SUCURSAL_API_ID, "
                                        "SYNC_PARCIAL, ACTUALIZADO, ELIMINADO) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                                        "RETURNING 1 AS AFFECTED"),
                         {bindText(articulo.clave), bindText(articulo.nombre), bindText(articulo.sku),
                          bindInt(articulo.empresaApiId), bindInt(articulo.sucursalApiId), articulo.syncParcial,
                          flag(true), flag(articulo.eliminado)},
                         FirebirdStatementKind::returning};
    const bool written = co_await writeRow(
        std::move(st), LogLevel::error, QStringLiteral("Error al guardar artículo: "), firebird_log::saveArticuloError);
    co_return written;
}

// The row is chosen by ID together with company and branch, so CLAVE is free to change here. The
// article must already carry the ID of the stored row; syncArticulo copies it from its look-up
// before calling.
QCoro::Task<bool> FirebirdBD::updateArticulo(Articulo articulo) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    FirebirdStatement st{QStringLiteral("UPDATE ARTICULOS SET NOMBRE = ?, SKU = ?, CLAVE = ?, SYNC_PARCIAL = ?, "
                                        "ACTUALIZADO = ?, ELIMINADO = ? WHERE ID = ? AND EMPRESA_API_ID = ? AND "
                                        "SUCURSAL_API_ID = ?"),
                         {bindText(articulo.nombre), bindText(articulo.sku), bindText(articulo.clave),
                          articulo.syncParcial, flag(true), flag(articulo.eliminado), bindInt(articulo.id),
                          bindInt(articulo.empresaApiId), bindInt(articulo.sucursalApiId)},
                         FirebirdStatementKind::write};
    // Calls execute directly instead of writeRow because the count of affected rows is wanted for
    // the debug output.
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok) {
        logFailure(LogLevel::error, QStringLiteral("Error al actualizar artículo: "), out.error,
                   firebird_log::updateArticuloError);
        co_return false;
    }
    qDebug().noquote() << QStringLiteral("Artículo actualizado, filas afectadas: %1").arg(out.affected);
    // True says that the statement ran without error. The number of rows it touched is only logged
    // and does not influence the result.
    co_return true;
}

QCoro::Task<int> FirebirdBD::syncArticulos(std::vector<Articulo> articulos, qint64 empresaId, qint64 sucursalId) {
    // The page runs in one page transaction, each article made durable before the next one:
    // an article is stored whole or not at all, and a connection lost midway keeps the
    // articles before it. Without the page (no answer from the server, or lost midway) the
    // articles run statement by statement, each operation probing the connection.
    const bool paged = co_await beginPage();
    int inserted = 0;
    // C++ does not allow co_await inside a catch handler, and endPage has to be awaited. The
    // exception is therefore parked here, the page is closed after the handler, and only then is
    // the exception thrown on.
    std::exception_ptr failure;
    try {
        for (Articulo &articulo : articulos) {
            const bool insertedOne = co_await syncArticulo(articulo, empresaId, sucursalId);
            // Runs for updated articles too, not just for new ones, since their changes must be
            // made durable as well. Only the counter looks at both flags: of 10 articles with 4
            // new ones, where one new article's checkpoint fails, the result is 3.
            const bool durable = co_await checkpointPage();
            if (insertedOne && durable)
                ++inserted;
        }
    } catch (...) {
        // An exception leaves the loop, so the articles after the failing one are not attempted in
        // this call.
        failure = std::current_exception();
    }
    // Closed only if beginPage reported an open page, and on the failure path as well; returning
    // or rethrowing before this point would leave the page open.
    if (paged)
        co_await endPage();
    if (failure)
        std::rethrow_exception(failure);
    co_return inserted;
}

// Works on the caller's article in place, filling in its company, branch and stored ID. The
// reference stays valid across suspensions because syncArticulos owns the vector and awaits this
// call. True means a new row was inserted; an update returns false, just as a failed look-up or
// insert does.
QCoro::Task<bool> FirebirdBD::syncArticulo(Articulo &articulo, qint64 empresaId, qint64 sucursalId) {
    // Must come before the write: insertArticulo and updateArticulo take both identifiers from the
    // article, not from the arguments given here.
    if (!articulo.empresaApiId)
        articulo.empresaApiId = empresaId;
    if (!articulo.sucursalApiId)
        articulo.sucursalApiId = sucursalId;
    const QString clave = articulo.clave.value_or(QString());
    const QString nombre = articulo.nombre.value_or(QString());

    const FirebirdRead<Articulo> found = co_await getArticuloByClave(clave, sucursalId, empresaId, false);
    // A look-up that failed is not "not found": writing now could duplicate the row.
    if (found.failed)
        co_return false;
    bool inserted = false;
    if (!found.value) {
        AppLogger::instance().log(LogLevel::info,
                                  QStringLiteral("NUEVO ARTICULO SINCRONIZADO: %1 - %2").arg(clave, nombre),
                                  firebird_log::syncTitle, clave);
        inserted = co_await insertArticulo(articulo);
    } else {
        AppLogger::instance().log(LogLevel::info,
                                  QStringLiteral("ARTICULO YA SINCRONIZADO: %1 - %2").arg(clave, nombre),
                                  firebird_log::syncTitle, clave);
        // updateArticulo selects by ID, so the ID has to be the one of the stored row. Without
        // this line the statement would filter on whatever the incoming article held.
        articulo.id = found.value->id;
        const bool updated = co_await updateArticulo(articulo);
        // Unlike a failed insert, a failed update is thrown; it passes through syncArticulos,
        // which closes the page and ends the run.
        if (!updated)
            throw FirebirdError(QStringLiteral("Error updating article with clave %1").arg(clave));
    }

    if (articulo.existenciaPublicaciones) {
        // Each entry is a copy, because it is changed and then moved away while the article keeps
        // its own list. Company, branch and article key are overwritten, so the row is attached to
        // this article regardless of what the entry carried. The 0 or 1 that comes back does not
        // change this method's result.
        for (ExistenciaPublicacion entry : *articulo.existenciaPublicaciones) {
            entry.empresaApiId = empresaId;
            entry.sucursalApiId = sucursalId;
            entry.claveArticulo = articulo.clave;
            co_await syncExistencias(std::move(entry), empresaId, sucursalId);
        }
    }
    if (articulo.preciosPublicacion) {
        // Same treatment as the stock entries: a private copy, with its owner fields forced to
        // this article before it is handed over.
        for (PrecioPublicacion entry : *articulo.preciosPublicacion) {
            entry.empresaApiId = empresaId;
            entry.sucursalApiId = sucursalId;
            entry.claveArticulo = articulo.clave;
            co_await syncPrecios(std::move(entry), empresaId, sucursalId);
        }
    }
    co_return inserted;
}

// Reads one page of up to 50 articles, then runs two more queries per article for the changed
// stock and price rows. An article without changes still gets an entry, with neither difference
// flag set here, so callers must look at the flags and not at the length of the list.
QCoro::Task<std::vector<ArticuloSimple>> FirebirdBD::getDifferencesInArts(qint64 empresaId, int page, qint64 sucursalId,
                                                                          bool syncParcial) {
    std::vector<ArticuloSimple> result;
    try {
        FirebirdArticulosQuery query;
        query.syncParcial = syncParcial;
        const std::vector<Articulo> articulos = co_await getArticulos(empresaId, 50, page, sucursalId, query);
        for (const Articulo &articulo : articulos) {
            ArticuloSimple entry;
            // Filled before the reads below, which dereference both optionals; the arguments stand
            // in when the row has no value.
            entry.empresaId = articulo.empresaApiId.value_or(empresaId);
            entry.sucursalId = articulo.sucursalApiId.value_or(sucursalId);
            entry.clave = articulo.clave;
            entry.sku = articulo.sku;
            entry.nombre = articulo.nombre;
            entry.costoUnidad = articulo.costoUnidad;
            const QString clave = articulo.clave.value_or(QString());

            // The last argument restricts both reads to rows whose current and previous values
            // differ, so a non-empty list is itself the sign of a change.
            const std::vector<ExistenciaPublicacion> stock =
                co_await getExistenciasPublicacion(clave, *entry.empresaId, *entry.sucursalId, true);
            const std::vector<PrecioPublicacion> prices =
                co_await getPreciosPublicacion(clave, *entry.empresaId, *entry.sucursalId, true);

            if (!stock.empty()) {
                // Adds up only the changed rows, not the full stock of the article. With
                // warehouses at 4 and 6 changed and a third at 5 unchanged, existencias becomes
                // 10. A NULL quantity counts as 0.
                double sum = 0.0;
                for (const ExistenciaPublicacion &e : stock)
                    sum += e.existencia.value_or(0.0);
                entry.diferenciaExistencia = true;
                entry.existenciaPublicaciones = stock;
                entry.existencias = sum;
                AppLogger::instance().log(
                    LogLevel::warning,
                    QStringLiteral("CAMBIOS DE EXISTENCIA RECIBIDOS: %1 = %2").arg(clave, firebirdRealText(sum)),
                    firebird_log::syncTitle, clave);
            }
            if (!prices.empty()) {
                double sum = 0.0;
                for (const PrecioPublicacion &p : prices)
                    sum += p.precio.value_or(0.0);
                entry.diferenciaPrecio = true;
                entry.preciosPublicacion = prices;
                entry.precio = sum;
                AppLogger::instance().log(LogLevel::warning,
                                          QStringLiteral("CAMBIOS DE PRECIO RECIBIDOS: %1").arg(clave),
                                          firebird_log::syncTitle, clave);
            }
            result.push_back(std::move(entry));
        }
    } catch (const std::exception &e) {
        // Entries finished before the exception are still returned, so a short or empty list can
        // also mean that reading broke off. The text goes through redact before it reaches the
        // log.
        qWarning().noquote() << redact(QString::fromUtf8(e.what()));
    }
    co_return result;
}

// ---- Stock and price rows ----

QCoro::Task<std::vector<ExistenciaPublicacion>>
FirebirdBD::getExistenciasPublicacion(QString claveArticulo, qint64 empresaId, qint64 sucursalId, bool withDiference) {
    // Returns the stock rows of one article, one per warehouse key, or only the changed ones. No
    // connection gives an empty list, while a failed statement throws.
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return std::vector<ExistenciaPublicacion>{};
    FirebirdStatement st =
        rowsOfArticle(QStringLiteral("EXISTENCIAS_ARTICULO"), QStringLiteral("EXISTENCIA"),
                      QStringLiteral("EXIST_ANTERIOR"), claveArticulo, empresaId, sucursalId, withDiference);
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok)
        throw FirebirdError(out.error);
    co_return existenciasPubListFromJson(rowsToJson(out.rows));
}

// Price counterpart of getExistenciasPublicacion, with the same split between an empty list for no
// connection and an exception for a failed statement.
QCoro::Task<std::vector<PrecioPublicacion>> FirebirdBD::getPreciosPublicacion(QString claveArticulo, qint64 empresaId,
                                                                              qint64 sucursalId, bool withDiference) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return std::vector<PrecioPublicacion>{};
    FirebirdStatement st =
        rowsOfArticle(QStringLiteral("PRECIOS_ARTICULOS"), QStringLiteral("PRECIO"), QStringLiteral("PRECIO_ANTERIOR"),
                      claveArticulo, empresaId, sucursalId, withDiference);
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok)
        throw FirebirdError(out.error);
    co_return preciosPubListFromJson(rowsToJson(out.rows));
}

// Order matters here: settle the key, look up the stored row, take its value as the previous one,
// mark the change as pending, and write last. Returns 1 for a written row and 0 for every other
// ending, so 0 does not tell which step stopped it.
QCoro::Task<int> FirebirdBD::syncExistencias(ExistenciaPublicacion entry, qint64 empresaId, qint64 sucursalId) {
    // The ERP's warehouse is the one the row is kept under; no warehouse is the empty text
    // (a NULL key would never be found again).
    entry.claveAlmacen = bindKey(entry.claveAlmacenOrigen.value_or(QString()));
    // Look-up, pending mark and stored row all use this one form of the key. If they differed, the
    // next pass would not find the row and would insert a second one.
    const QString claveArticulo = bindKey(entry.claveArticulo.value_or(QString()));
    entry.claveArticulo = claveArticulo;
    if (entry.claveAlmacen->isEmpty()) {
        // Must run before the look-up, which searches for the empty text and cannot match a row
        // whose warehouse is NULL.
        const bool folded = co_await foldBlankWarehouseRows(claveArticulo, empresaId, sucursalId);
        if (!folded)
            co_return 0; // the rows without a key are not known: no write
    }
    const FirebirdRead<ExistenciaPublicacion> found =
        co_await getExistenciaByClave(claveArticulo, *entry.claveAlmacen, sucursalId, empresaId);
    if (found.failed)
        co_return 0; // unknown whether the row exists: no write
    // The stored quantity becomes the previous one, or 0 for a new row. With 8 stored and 5
    // arriving, the row ends as 5 with previous 8 and shows up as a difference. If 5 arrives
    // again, both become 5 and the difference is gone from the row, which is why it cannot be the
    // only record of the change.
    entry.existAnterior = found.value ? found.value->existencia.value_or(0.0) : 0.0;
    // A row that will differ stays pending until the platform accepted its value.
    if (!entry.existencia || *entry.existencia != *entry.existAnterior) {
        // Reached when the quantity is absent or unequal to the previous one. A new row arriving
        // with 0 is compared with 0 and gets no mark. Marking comes before the write so that no
        // changed row is ever stored here without its mark.
        const bool marked =
            co_await markPendiente(claveArticulo, PendingKind::stock, *entry.claveAlmacen, empresaId, sucursalId);
        if (!marked)
            co_return 0; // written unmarked, the change could be lost: left for the next pass
    }
    bool written = false;
    if (!found.value) {
        written = co_await insertExistenciaPublicacion(entry);
    } else {
        entry.id = found.value->id;
        // The update filters on these two fields, so they must be present. Only this branch fills
        // them; the insert stores what the entry already holds, which syncArticulo has set.
        if (!entry.empresaApiId)
            entry.empresaApiId = empresaId;
        if (!entry.sucursalApiId)
            entry.sucursalApiId = sucursalId;
        written = co_await updateExistenciaPublicacion(entry);
    }
    co_return written ? 1 : 0;
}

// Follows the same steps as syncExistencias, keyed by price list instead of warehouse and without
// the folding step. Returns 1 if the row was written, otherwise 0.
QCoro::Task<int> FirebirdBD::syncPrecios(PrecioPublicacion entry, qint64 empresaId, qint64 sucursalId) {
    const QString claveArticulo = bindKey(entry.claveArticulo.value_or(QString()));
    const QString claveLista = bindKey(entry.claveListaPrecio.value_or(QString()));
    entry.claveArticulo = claveArticulo;
    entry.claveListaPrecio = claveLista; // stored as looked up: an absent list is the empty text
    const FirebirdRead<PrecioPublicacion> found =
        co_await getPrecioByClave(claveArticulo, claveLista, sucursalId, empresaId);
    if (found.failed)
        co_return 0; // unknown whether the row exists: no write
    // With 100 stored and 120 arriving, the row is written as 120 with previous 100. A first price
    // of 120 gets previous 0 and therefore counts as a change.
    entry.precioAnterior = found.value ? found.value->precio.value_or(0.0) : 0.0;
    if (!entry.precio || *entry.precio != *entry.precioAnterior) {
        // As with stock, the mark is placed first, and failing to place it cancels the write. The
        // stored price then stays as it was, so the same incoming price is still seen as a change
        // when it is next synced.
        const bool marked =
            co_await markPendiente(claveArticulo, PendingKind::price, claveLista, empresaId, sucursalId);
        if (!marked)
            co_return 0;
    }
    bool written = false;
    if (!found.value) {
        written = co_await insertPrecioPublicacion(entry);
    } else {
        entry.id = found.value->id;
        // Needed because updatePrecioPublicacion selects its row by these fields, not by the ID
        // copied above.
        if (!entry.empresaApiId)
            entry.empresaApiId = empresaId;
        if (!entry.sucursalApiId)
            entry.sucursalApiId = sucursalId;
        written = co_await updatePrecioPublicacion(entry);
    }
    co_return written ? 1 : 0;
}

QCoro::Task<FirebirdRead<ExistenciaPublicacion>>
FirebirdBD::getExistenciaByClave(QString claveArticulo, QString claveAlmacen, qint64 sucursalId, qint64 empresaId) {
    // The parameters come as branch then company, the reverse of getExistenciasPublicacion. Both
    // are qint64, so a call with the two swapped compiles and simply finds nothing or the wrong
    // row.
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return FirebirdRead<ExistenciaPublicacion>::failure(kNoConnection);
    // Both keys go through bindKey again, so a direct caller gets the same key form that
    // syncExistencias stores.
    FirebirdStatement st{QStringLiteral("SELECT * FROM EXISTENCIAS_ARTICULO WHERE CLAVE_ARTICULO = ? AND "
                                        "CLAVE_ALMACEN = ? AND EMPRESA_API_ID = ? AND SUCURSAL_API_ID = ?"),
                         {bindKey(claveArticulo), bindKey(claveAlmacen), empresaId, sucursalId},
                         FirebirdStatementKind::select};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok) {
        // Logged as information and returned as a failure, never as an empty result:
        // syncExistencias would take an empty result as permission to insert.
        logFailure(LogLevel::info, QStringLiteral("Error al obtener existencia por clave: "), out.error,
                   firebird_log::getExistenciaError);
        co_return FirebirdRead<ExistenciaPublicacion>::failure(out.error);
    }
    if (out.rows.isEmpty())
        co_return FirebirdRead<ExistenciaPublicacion>{};
    co_return FirebirdRead<ExistenciaPublicacion>::of(ExistenciaPublicacion::fromJson(out.rows.first().toJson()));
}

QCoro::Task<FirebirdRead<PrecioPublicacion>>
FirebirdBD::getPrecioByClave(QString claveArticulo, QString claveListaPrecio, qint64 sucursalId, qint64 empresaId) {
    // Same contract as getExistenciaByClave, including branch before company in the parameter
    // list. A failure, an empty result and a found price are three separate answers, and
    // syncPrecios writes only after the last two.
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return FirebirdRead<PrecioPublicacion>::failure(kNoConnection);
    FirebirdStatement st{QStringLiteral("SELECT * FROM PRECIOS_ARTICULOS WHERE CLAVE_ARTICULO = ? AND "
                                        "CLAVE_LISTA_PRECIO = ? AND EMPRESA_API_ID = ? AND SUCURSAL_API_ID = ?"),
                         {bindKey(claveArticulo), bindKey(claveListaPrecio), empresaId, sucursalId},
                         FirebirdStatementKind::select};
    const FirebirdOutcome out = co_await execute(std::move(st));
    if (!out.ok) {
        logFailure(LogLevel::info, QStringLiteral("Error al obtener precio por clave: "), out.error,
                   firebird_log::getPrecioError);
        co_return FirebirdRead<PrecioPublicacion>::failure(out.error);
    }
    if (out.rows.isEmpty())
        co_return FirebirdRead<PrecioPublicacion>{};
    co_return FirebirdRead<PrecioPublicacion>::of(PrecioPublicacion::fromJson(out.rows.first().toJson()));
}

// Writes the keys as they stand in the entry, without bindKey. The caller has to normalise them
// first, as syncExistencias does, or later look-ups may miss the row.
QCoro::Task<bool> FirebirdBD::insertExistenciaPublicacion(ExistenciaPublicacion entry) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    FirebirdStatement st{QStringLiteral("INSERT INTO EXISTENCIAS_ARTICULO (CLAVE_ARTICULO, CLAVE_ALMACEN, EXISTENCIA, "
                                        "EXIST_ANTERIOR, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES (?, ?, ?, ?, ?, ?) "
                                        "RETURNING 1 AS AFFECTED"),
                         {bindText(entry.claveArticulo), bindText(entry.claveAlmacen), bindReal(entry.existencia),
                          bindReal(entry.existAnterior), bindInt(entry.empresaApiId), bindInt(entry.sucursalApiId)},
                         FirebirdStatementKind::returning};
    const bool written = co_await writeRow(std::move(st), LogLevel::error,
                                           QStringLiteral("Error al guardar existencia de publicación: "),
                                           firebird_log::saveExistenciaError);
    co_return written;
}

QCoro::Task<bool> FirebirdBD::updateExistenciaPublicacion(ExistenciaPublicacion entry) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    // The row is found by article, warehouse, company and branch, not by its ID. Current and
    // previous quantity are set in one statement, so the difference test never sees a new value
    // beside an outdated previous one.
    FirebirdStatement st{QStringLiteral("UPDATE EXISTENCIAS_ARTICULO SET EXISTENCIA = ?, EXIST_ANTERIOR = ? WHERE "
                                        "CLAVE_ARTICULO = ? AND CLAVE_ALMACEN = ? AND EMPRESA_API_ID = ? AND "
                                        "SUCURSAL_API_ID = ?"),
                         {bindReal(entry.existencia), bindReal(entry.existAnterior), bindText(entry.claveArticulo),
                          bindText(entry.claveAlmacen), bindInt(entry.empresaApiId), bindInt(entry.sucursalApiId)},
                         FirebirdStatementKind::write};
    const bool written = co_await writeRow(std::move(st), LogLevel::error,
                                           QStringLiteral("Error al actualizar existencia de publicación: "),
                                           firebird_log::updateExistenciaError);
    co_return written;
}

// The price list key is stored unchanged from the entry, so it must already have the form
// getPrecioByClave searches for; syncPrecios takes care of that.
QCoro::Task<bool> FirebirdBD::insertPrecioPublicacion(PrecioPublicacion entry) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    FirebirdStatement st{QStringLiteral("INSERT INTO PRECIOS_ARTICULOS (CLAVE_ARTICULO, CLAVE_LISTA_PRECIO, PRECIO, "
                                        "PRECIO_ANTERIOR, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES (?, ?, ?, ?, ?, ?) "
                                        "RETURNING 1 AS AFFECTED"),
                         {bindText(entry.claveArticulo), bindText(entry.claveListaPrecio), bindReal(entry.precio),
                          bindReal(entry.precioAnterior), bindInt(entry.empresaApiId), bindInt(entry.sucursalApiId)},
                         FirebirdStatementKind::returning};
    const bool written =
        co_await writeRow(std::move(st), LogLevel::error, QStringLiteral("Error al guardar precio de publicación: "),
                          firebird_log::savePrecioError);
    co_return written;
}

QCoro::Task<bool> FirebirdBD::updatePrecioPublicacion(PrecioPublicacion entry) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    // Selected by article, price list, company and branch. Price and previous price change
    // together, because getPreciosPublicacion compares the pair to decide whether the row differs.
    FirebirdStatement st{QStringLiteral("UPDATE PRECIOS_ARTICULOS SET PRECIO = ?, PRECIO_ANTERIOR = ? WHERE "
                                        "CLAVE_ARTICULO = ? AND CLAVE_LISTA_PRECIO = ? AND EMPRESA_API_ID = ? AND "
                                        "SUCURSAL_API_ID = ?"),
                         {bindReal(entry.precio), bindReal(entry.precioAnterior), bindText(entry.claveArticulo),
                          bindText(entry.claveListaPrecio), bindInt(entry.empresaApiId), bindInt(entry.sucursalApiId)},
                         FirebirdStatementKind::write};
    const bool written =
        co_await writeRow(std::move(st), LogLevel::error, QStringLiteral("Error al actualizar precio de publicación: "),
                          firebird_log::updatePrecioError);
    co_return written;
}

// ---- Categories and tags ----

QCoro::Task<int> FirebirdBD::syncCategorias(std::vector<Categoria> categorias, qint64 empresaId, qint64 sucursalId) {
    // Adds the categories that are not stored yet and returns how many were saved. One already
    // present is skipped untouched, even if its name has changed. A category that cannot be saved
    // is left out of the count and the loop goes on with the next.
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return 0;
    int stored = 0;
    for (Categoria &categoria : categorias) {
        // Company and branch are part of the key checked below and are required by saveCategoria,
        // so the defaults have to be in place before either step.
        if (!categoria.sucursalApiId)
            categoria.sucursalApiId = sucursalId;
        if (!categoria.empresaApiId)
            categoria.empresaApiId = empresaId;
        FirebirdStatement st{
            QStringLiteral("SELECT * FROM CATEGORIAS WHERE CLAVE_CATEGORIA = ? AND EMPRESA_API_ID = ? "
                           "AND SUCURSAL_API_ID = ?"),
            {bindText(categoria.claveCategoria), bindInt(categoria.empresaApiId), bindInt(categoria.sucursalApiId)},
            FirebirdStatementKind::select};
        const bool exists = co_await rowExists(std::move(st));
        if (exists)
            continue;
        // saveCategoria takes a present id as an order to update. Clearing it forces an insert,
        // which is right here because the row was just found to be absent.
        categoria.id.reset();
        const bool saved = co_await saveCategoria(categoria);
        if (saved)
            ++stored;
    }
    co_return stored;
}

// Inserts or updates depending on whether the category has an id. Required fields are checked
// before any SQL is built, and a missing one is logged under the same heading as a failed write.
QCoro::Task<bool> FirebirdBD::saveCategoria(Categoria categoria) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    const std::optional<QString> missing = missingRequired(
        QStringLiteral("CATEGORIAS"), {{QStringLiteral("NOMBRE"), categoria.nombre.has_value()},
                                       {QStringLiteral("CLAVE_CATEGORIA"), categoria.claveCategoria.has_value()},
                                       {QStringLiteral("EMPRESA_API_ID"), categoria.empresaApiId.has_value()},
                                       {QStringLiteral("SUCURSAL_API_ID"), categoria.sucursalApiId.has_value()}});
    if (missing) {
        logFailure(LogLevel::info, QStringLiteral("Error al guardar categoría: "), *missing,
                   firebird_log::saveCategoriaError);
        co_return false;
    }
    FirebirdStatement st;
    // Shared by both statements, so their first four placeholders must keep this order: name, key,
    // company, branch.
    st.params = {bindText(categoria.nombre), bindText(categoria.claveCategoria), bindInt(categoria.empresaApiId),
                 bindInt(categoria.sucursalApiId)};
    if (!categoria.id) {
        st.sql = QStringLiteral("INSERT INTO CATEGORIAS (NOMBRE, CLAVE_CATEGORIA, EMPRESA_API_ID, SUCURSAL_API_ID) "
                                "VALUES (?, ?, ?, ?) RETURNING 1 AS AFFECTED");
        st.kind = FirebirdStatementKind::returning;
    } else {
        st.sql = QStringLiteral("UPDATE CATEGORIAS SET NOMBRE = ?, CLAVE_CATEGORIA = ?, EMPRESA_API_ID = ?, "
                                "SUCURSAL_API_ID = ? WHERE ID = ?");
        // Appended last because the ID placeholder sits in the WHERE clause, after all the
        // assigned columns.
        st.params << *categoria.id;
        st.kind = FirebirdStatementKind::write;
    }
    const bool written =
        co_await writeRow(std::move(st), LogLevel::info, QStringLiteral("Error al guardar categoría: "),
                          firebird_log::saveCategoriaError);
    co_return written;
}

QCoro::Task<int> FirebirdBD::syncEtiquetas(std::vector<Etiqueta> etiquetas, qint64 empresaId, qint64 sucursalId) {
    // Works like syncCategorias: only tags not yet stored are inserted, existing ones stay as they
    // are, and the result counts the new rows.
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return 0;
    int stored = 0;
    for (Etiqueta &etiqueta : etiquetas) {
        if (!etiqueta.sucursalApiId)
            etiqueta.sucursalApiId = sucursalId;
        if (!etiqueta.empresaApiId)
            etiqueta.empresaApiId = empresaId;
        FirebirdStatement st{
            QStringLiteral("SELECT * FROM ETIQUETAS WHERE CLAVE_ETIQUETA = ? AND EMPRESA_API_ID = ? "
                           "AND SUCURSAL_API_ID = ?"),
            {bindText(etiqueta.claveEtiqueta), bindInt(etiqueta.empresaApiId), bindInt(etiqueta.sucursalApiId)},
            FirebirdStatementKind::select};
        const bool exists = co_await rowExists(std::move(st));
        if (exists)
            continue;
        // Without this, an id carried by the incoming tag would send saveEtiqueta down its update
        // branch for a row that does not exist under this key.
        etiqueta.id.reset();
        const bool saved = co_await saveEtiqueta(etiqueta);
        if (saved)
            ++stored;
    }
    co_return stored;
}

// Tag version of saveCategoria, with the id again choosing between insert and update. PADRE is
// required as well: a tag with no parent value is refused, while an empty text is accepted by the
// check.
QCoro::Task<bool> FirebirdBD::saveEtiqueta(Etiqueta etiqueta) {
    const bool connected = co_await ensureConnected();
    if (!connected)
        co_return false;
    const std::optional<QString> missing = missingRequired(
        QStringLiteral("ETIQUETAS"), {{QStringLiteral("NOMBRE"), etiqueta.nombre.has_value()},
                                      {QStringLiteral("CLAVE_ETIQUETA"), etiqueta.claveEtiqueta.has_value()},
                                      {QStringLiteral("PADRE"), etiqueta.padre.has_value()},
                                      {QStringLiteral("EMPRESA_API_ID"), etiqueta.empresaApiId.has_value()},
                                      {QStringLiteral("SUCURSAL_API_ID"), etiqueta.sucursalApiId.has_value()}});
    if (missing) {
        logFailure(LogLevel::info, QStringLiteral("Error al guardar etiqueta: "), *missing,
                   firebird_log::saveEtiquetaError);
        co_return false;
    }
    FirebirdStatement st;
    // PADRE sits third here and in both statements below. A new column has to be added at the same
    // position in all three places, and ahead of the ID that the update appends.
    st.params = {bindText(etiqueta.nombre), bindText(etiqueta.claveEtiqueta), bindText(etiqueta.padre),
                 bindInt(etiqueta.empresaApiId), bindInt(etiqueta.sucursalApiId)};
    if (!etiqueta.id) {
        st.sql =
            QStringLiteral("INSERT INTO ETIQUETAS (NOMBRE, CLAVE_ETIQUETA, PADRE, EMPRESA_API_ID, SUCURSAL_API_ID) "
                           "VALUES (?, ?, ?, ?, ?) RETURNING 1 AS AFFECTED");
        st.kind = FirebirdStatementKind::returning;
    } else {
        st.sql = QStringLiteral("UPDATE ETIQUETAS SET NOMBRE = ?, CLAVE_ETIQUETA = ?, PADRE = ?, EMPRESA_API_ID = ?, "
                                "SUCURSAL_API_ID = ? WHERE ID = ?");
        st.params << *etiqueta.id;
        st.kind = FirebirdStatementKind::write;
    }
    const bool written = co_await writeRow(std::move(st), LogLevel::info, QStringLiteral("Error al guardar etiqueta: "),
                                           firebird_log::saveEtiquetaError);
    co_return written;
}

} // namespace corvane
