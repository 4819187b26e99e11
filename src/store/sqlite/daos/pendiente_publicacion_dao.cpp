/*
 * Keeps a list of marks, each naming one stock or price row of an article that still has to be
 * published for a company and branch. Marks hold no values: pageIn joins them with the article as
 * it is stored at that moment and builds the entries to push. After a push, clearEntryIn takes a
 * mark away only if the stored value is still the one in the entry. The intended round is
 * therefore mark, page, clear, and the table from createTableSql must exist before it.
 */
#include "store/sqlite/daos/pendiente_publicacion_dao.h"

#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/articulo_dao.h"
#include "store/sqlite/sql_session.h"

#include <QSet>

namespace corvane {

namespace {

// Keys as stored: never a null text (that would bind NULL).
QString keyText(const std::optional<QString> &text) {
    // The text columns are NOT NULL and the inserts use OR IGNORE, which skips a row that breaks
    // this rule without an error, so a null key would lose its mark. An unset key and an empty one
    // count as the same key.
    return text && !text->isNull() ? *text : QStringLiteral("");
}

// clearEntryIn and pageIn spell these letters out in their own text, so a change here must be made
// there too.
QString kindText(PendientePublicacionDao::Kind kind) {
    return kind == PendientePublicacionDao::Kind::stock ? QStringLiteral("E") : QStringLiteral("P");
}

// An invalid QVariant binds NULL, which the IS comparison in clearEntryIn needs for a row without
// a value.
QVariant realOrNull(const std::optional<double> &value) {
    return value ? QVariant(*value) : QVariant();
}

} // namespace

// The unique key spans every column but the id, so marking the same row twice leaves one mark. OR
// IGNORE in the inserts relies on it.
QString PendientePublicacionDao::createTableSql() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS \"publicaciones_pendientes_table\" ("
        "\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
        "\"empresa_api_id\" INTEGER NOT NULL, "
        "\"sucursal_api_id\" INTEGER NOT NULL, "
        "\"clave_articulo\" TEXT NOT NULL, "
        "\"tipo\" TEXT NOT NULL, "
        "\"clave\" TEXT NOT NULL, "
        "UNIQUE (\"empresa_api_id\", \"sucursal_api_id\", \"clave_articulo\", \"tipo\", \"clave\"));");
}

namespace {

// The insert of `rows` marks in their order; one text per count and form, so that each stays
// prepared. The form that leaves out stored marks numbers its rows to keep their order.
QString markInsertSql(qsizetype rows, bool unlessWaiting) {
    QString sql = QStringLiteral("INSERT OR IGNORE INTO \"publicaciones_pendientes_table\" (\"empresa_api_id\", "
                                 "\"sucursal_api_id\", \"clave_articulo\", \"tipo\", \"clave\") ");
    if (!unlessWaiting) {
        sql += QStringLiteral("VALUES ");
        for (qsizetype i = 0; i < rows; ++i)
            sql += i == 0 ? QStringLiteral("(?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?)");
        return sql;
    }
    // SQLite names the columns of a VALUES list column1, column2 and so on. The sixth holds the
    // row number, written into the text and not bound: two rows give "(?, ?, ?, ?, ?, 0), (?, ?,
    // ?, ?, ?, 1)".
    sql += QStringLiteral("SELECT \"m\".\"column1\", \"m\".\"column2\", \"m\".\"column3\", \"m\".\"column4\", "
                          "\"m\".\"column5\" FROM (VALUES ");
    for (qsizetype i = 0; i < rows; ++i)
        sql += (i == 0 ? QStringLiteral("(?, ?, ?, ?, ?, ") : QStringLiteral(", (?, ?, ?, ?, ?, ")) +
               QString::number(i) + QLatin1Char(')');
    // A mark already stored is filtered out before the insert sees it. Two equal new marks in one
    // list are still left to the unique key.
    sql += QStringLiteral(") AS \"m\" WHERE NOT EXISTS (SELECT 1 FROM \"publicaciones_pendientes_table\" AS \"p\" "
                          "WHERE \"p\".\"empresa_api_id\" = \"m\".\"column1\" AND \"p\".\"sucursal_api_id\" = "
                          "\"m\".\"column2\" AND \"p\".\"clave_articulo\" = \"m\".\"column3\" AND \"p\".\"tipo\" = "
                          "\"m\".\"column4\" AND \"p\".\"clave\" = \"m\".\"column5\") ORDER BY \"m\".\"column6\"");
    return sql;
}

} // namespace

void PendientePublicacionDao::markIn(SqlSession &session, const QString &claveArticulo, Kind kind, const QString &clave,
                                     qint64 empresaId, qint64 sucursalId) {
    markAllIn(session, {Mark{claveArticulo, kind, clave, empresaId, sucursalId}});
}

// Opens no transaction of its own, so a caller that needs all the marks or none must open one
// around the call. An empty list runs no statement.
void PendientePublicacionDao::markAllIn(SqlSession &session, const std::vector<Mark> &marks) {
    // The rows of one statement go in their order, each with the id that a statement of its
    // own would give it (an ignored row takes its number just the same). Runs of one form, cut
    // into 64, 32, ... 1 rows, keep the number of statement texts small.
    constexpr qsizetype widest = 64;
    qsizetype done = 0;
    const auto total = static_cast<qsizetype>(marks.size());
    while (done < total) {
        const bool unlessWaiting = marks[static_cast<size_t>(done)].unlessWaiting;
        qsizetype run = 1;
        while (done + run < total && run < widest &&
               marks[static_cast<size_t>(done + run)].unlessWaiting == unlessWaiting)
            ++run;
        // Takes the largest power of two that fits the run; the rest is left for the next round.
        // 100 marks of one form go as 64, 32 and 4. Three of one form followed by five of the
        // other go as 2, 1, 4 and 1.
        qsizetype rows = widest;
        while (rows > run)
            rows /= 2;
        QVariantList params;
        params.reserve(rows * 5);
        for (qsizetype i = done; i < done + rows; ++i) {
            const Mark &mark = marks[static_cast<size_t>(i)];
            // Five values per mark, in the column order of markInsertSql.
            params << mark.empresaId << mark.sucursalId << keyText(mark.claveArticulo) << kindText(mark.kind)
                   << keyText(mark.clave);
        }
        session.execute(markInsertSql(rows, unlessWaiting), params);
        done += rows;
    }
}

void PendientePublicacionDao::markEntryIn(SqlSession &session, const ArticuloSimple &entry, qint64 empresaId,
                                          qint64 sucursalId) {
    const QString clave = keyText(entry.clave);
    // One transaction, so that the stock and price marks of an entry are stored together. A list
    // counts only when its difference flag is set as well.
    session.transaction([&] {
        if (entry.diferenciaExistencia && entry.existenciaPublicaciones)
            for (const ExistenciaPublicacion &row : *entry.existenciaPublicaciones)
                markIn(session, clave, Kind::stock, keyText(row.claveAlmacen), empresaId, sucursalId);
        if (entry.diferenciaPrecio && entry.preciosPublicacion)
            for (const PrecioPublicacion &row : *entry.preciosPublicacion)
                markIn(session, clave, Kind::price, keyText(row.claveListaPrecio), empresaId, sucursalId);
    });
}

void PendientePublicacionDao::clearEntryIn(SqlSession &session, const ArticuloSimple &entry, qint64 empresaId,
                                           qint64 sucursalId) {
    const QString clave = keyText(entry.clave);
    session.transaction([&] {
        // The mark goes only while the stored stock is still the one the entry carries. If 5 was
        // pushed and the row has since become 8, the condition fails and the mark stays, so that 8
        // is pushed later. IS is used because it also matches NULL with NULL, where an equals sign
        // would not.
        if (entry.existenciaPublicaciones)
            for (const ExistenciaPublicacion &row : *entry.existenciaPublicaciones)
                session.execute(
                    QStringLiteral("DELETE FROM \"publicaciones_pendientes_table\" WHERE \"empresa_api_id\" = ? AND "
                                   "\"sucursal_api_id\" = ? AND \"clave_articulo\" = ? AND \"tipo\" = 'E' AND "
                                   "\"clave\" = ? AND EXISTS (SELECT 1 FROM \"existencias_articulo_table\" e WHERE "
                                   "e.\"clave_articulo\" = ? AND e.\"clave_almacen\" = ? AND e.\"empresa_api_id\" = ? "
                                   "AND e.\"sucursal_api_id\" = ? AND e.\"existencia\" IS ?)"),
                    {empresaId, sucursalId, clave, keyText(row.claveAlmacen), clave, keyText(row.claveAlmacen),
                     empresaId, sucursalId, realOrNull(row.existencia)});
        // Same rule for the prices, matched by price list key. The difference flags are not looked
        // at when clearing.
        if (entry.preciosPublicacion)
            for (const PrecioPublicacion &row : *entry.preciosPublicacion)
                session.execute(
                    QStringLiteral("DELETE FROM \"publicaciones_pendientes_table\" WHERE \"empresa_api_id\" = ? AND "
                                   "\"sucursal_api_id\" = ? AND \"clave_articulo\" = ? AND \"tipo\" = 'P' AND "
                                   "\"clave\" = ? AND EXISTS (SELECT 1 FROM \"precios_articulos_table\" p WHERE "
                                   "p.\"clave_articulo\" = ? AND p.\"clave_lista_precio\" = ? AND "
                                   "p.\"empresa_api_id\" = ? AND p.\"sucursal_api_id\" = ? AND p.\"precio\" IS ?)"),
                    {empresaId, sucursalId, clave, keyText(row.claveListaPrecio), clave, keyText(row.claveListaPrecio),
                     empresaId, sucursalId, realOrNull(row.precio)});
    });
}

// Pages over article keys, not marks, so all marks of an article are handled in one page. It also
// writes: marks that lead to no row are deleted on the way.
PaginaPendientes PendientePublicacionDao::pageIn(SqlSession &session, qint64 empresaId, qint64 sucursalId,
                                                 bool syncParcial, const std::optional<QString> &after) {
    PaginaPendientes page;
    QString sql = QStringLiteral("SELECT DISTINCT \"clave_articulo\" FROM \"publicaciones_pendientes_table\" WHERE "
                                 "\"empresa_api_id\" = ? AND \"sucursal_api_id\" = ?");
    QVariantList params{empresaId, sucursalId};
    // Going on from the last key, and not from a row count, keeps the paging right when marks of
    // earlier pages have been cleared in between.
    if (after) {
        sql += QStringLiteral(" AND \"clave_articulo\" > ?");
        params << keyText(after);
    }
    sql += QStringLiteral(" ORDER BY \"clave_articulo\" LIMIT ") + QString::number(pageSize);
    const QList<SqlRow> keys = session.select(sql, params);
    // Taken from the keys and not from the articles returned, so a page may be short or even empty
    // and still have a next one. Callers must go on until it is unset; when the last page is
    // exactly full, one more empty page follows.
    if (keys.size() >= pageSize)
        page.siguiente = keys.last().value(0).toString();

    for (const SqlRow &keyRow : keys) {
        const QString clave = keyRow.value(0).toString();
        QSet<QString> stockKeys;
        QSet<QString> priceKeys;
        for (const SqlRow &mark :
             session.select(QStringLiteral("SELECT \"tipo\", \"clave\" FROM \"publicaciones_pendientes_table\" WHERE "
                                           "\"empresa_api_id\" = ? AND \"sucursal_api_id\" = ? AND "
                                           "\"clave_articulo\" = ?"),
                            {empresaId, sucursalId, clave})) {
            if (mark.value(0).toString() == QLatin1String("E"))
                stockKeys.insert(mark.value(1).toString());
            else
                priceKeys.insert(mark.value(1).toString());
        }
        const std::optional<Articulo> articulo =
            ArticuloDao::getByClaveIn(session, clave, sucursalId, empresaId, false);
        // An article withdrawn, kept by hand or not in this partial pass keeps its marks.
        if (!articulo || articulo->actualizado.value_or(false) ||
            (syncParcial && articulo->syncParcial != QLatin1String("S")))
            continue;

        ArticuloSimple entry;
        entry.clave = articulo->clave;
        entry.sku = articulo->sku;
        entry.nombre = articulo->nombre;
        entry.costoUnidad = articulo->costoUnidad;
        entry.empresaId = articulo->empresaApiId;
        entry.sucursalId = articulo->sucursalApiId;
        std::vector<ExistenciaPublicacion> stock;
        // Only the marked warehouses go into the entry; the article's other rows are left out.
        for (const ExistenciaPublicacion &row :
             articulo->existenciaPublicaciones.value_or(std::vector<ExistenciaPublicacion>{}))
            if (stockKeys.contains(keyText(row.claveAlmacen)))
                stock.push_back(row);
        std::vector<PrecioPublicacion> prices;
        for (const PrecioPublicacion &row : articulo->preciosPublicacion.value_or(std::vector<PrecioPublicacion>{}))
            if (priceKeys.contains(keyText(row.claveListaPrecio)))
                prices.push_back(row);
        if (!stock.empty()) {
            // The total covers the marked rows only: marked stocks of 3 and 4 give 7, whatever
            // other warehouses hold. A row without a value adds 0.
            double sum = 0.0;
            for (const ExistenciaPublicacion &e : stock)
                sum += e.existencia.value_or(0.0);
            entry.diferenciaExistencia = true;
            entry.existenciaPublicaciones = std::move(stock);
            entry.existencias = sum;
        }
        if (!prices.empty()) {
            double sum = 0.0;
            for (const PrecioPublicacion &p : prices)
                sum += p.precio.value_or(0.0);
            entry.diferenciaPrecio = true;
            entry.preciosPublicacion = std::move(prices);
            entry.precio = sum;
        }
        // Reached only for an article that was found and not skipped above. If at least one marked
        // row is left, the article is returned and its marks without a row stay.
        if (!entry.diferenciaExistencia && !entry.diferenciaPrecio) {
            // Marks whose row is gone have nothing left to push.
            session.execute(QStringLiteral("DELETE FROM \"publicaciones_pendientes_table\" WHERE \"empresa_api_id\" "
                                           "= ? AND \"sucursal_api_id\" = ? AND \"clave_articulo\" = ?"),
                            {empresaId, sucursalId, clave});
            continue;
        }
        page.articulos.push_back(std::move(entry));
    }
    return page;
}

QCoro::Task<> PendientePublicacionDao::mark(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId) {
    // The entry is moved into the job, which then owns it while the coroutine is suspended. The
    // returned true is not used.
    auto job = [entry = std::move(entry), empresaId, sucursalId](SqlSession &session) {
        markEntryIn(session, entry, empresaId, sucursalId);
        return true;
    };
    co_await m_db.run(std::move(job));
}

QCoro::Task<> PendientePublicacionDao::clear(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId) {
    auto job = [entry = std::move(entry), empresaId, sucursalId](SqlSession &session) {
        clearEntryIn(session, entry, empresaId, sucursalId);
        return true;
    };
    co_await m_db.run(std::move(job));
}

QCoro::Task<PaginaPendientes> PendientePublicacionDao::getPage(qint64 empresaId, qint64 sucursalId, bool syncParcial,
                                                               std::optional<QString> after) {
    auto job = [empresaId, sucursalId, syncParcial, after](SqlSession &session) {
        return pageIn(session, empresaId, sucursalId, syncParcial, after);
    };
    PaginaPendientes page = co_await m_db.run(std::move(job));
    co_return page;
}

} // namespace corvane
