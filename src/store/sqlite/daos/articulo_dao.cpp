/*
 * Stores articles in the local SQLite database, reads them back with their stock and prices, and
 * lists the ones whose stock or price has changed. The functions ending in "In" do the work on a
 * given SqlSession; the coroutines at the end pack their arguments into a job for m_db.run and
 * await it. Rows are read through convertTo and written through rowOf. A page from the ERP goes
 * through one CataloguePageUpsert, which takes articles, stock and prices and writes the pending
 * marks last. The difference query keeps its place between pages in a cursor held by the session.
 */
#include "store/sqlite/daos/articulo_dao.h"

#include "core/json/base_model.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/catalogue_page_upsert.h"
#include "store/sqlite/daos/dao_support.h"
#include "store/sqlite/daos/existencia_art_dao.h"
#include "store/sqlite/daos/precio_articulos_dao.h"
#include "store/sqlite/ordering_term.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_session.h"
#include "store/sqlite/sql_text.h"
#include "store/sqlite/sqlite_error.h"

#include <algorithm>
#include <exception>

namespace corvane {

namespace {

const QString logTitle = QStringLiteral("DesktopSyncService");

const SqlTable &table() {
    return CorvaneSchema::articulosTable();
}

QString selectAll() {
    return QStringLiteral("SELECT * FROM \"articulos_table\"");
}

// The sum of the changed entries' values (an absent value counts 0), logged as a warning
// after `message` and the article's key.
template <typename Entry>
double loggedSum(SqlSession &session, const std::vector<Entry> &entries, std::optional<double> Entry::*value,
                 const QString &message, const QString &shownKey) {
    double sum = 0.0;
    // The pointer to member picks the field, so the same code sums stock and prices: entries of 3,
    // absent and 4 give 7.
    for (const Entry &entry : entries)
        sum += (entry.*value).value_or(0.0);
    session.log(LogLevel::warning, message + shownKey + QStringLiteral(" = ") + formatDouble(sum), logTitle, shownKey);
    return sum;
}

// The join of an article with its stock rows: same key, company and branch.
QString stockJoin(const QString &article, const QString &stock) {
    // The outer join keeps an article without stock as one row of NULL stock columns, which the
    // filters `no` and `conflicto` rely on. Both names are parameters because getListIn joins the
    // pair twice in one statement, once for the result and once in the subquery of the stock
    // filter.
    return QStringLiteral(" LEFT OUTER JOIN \"existencias_articulo_table\" ") + quoteIdentifier(stock) +
           QStringLiteral(" ON ") + quoteIdentifier(stock) + QStringLiteral(".\"clave_articulo\" = ") +
           quoteIdentifier(article) + QStringLiteral(".\"clave\" AND ") + quoteIdentifier(stock) +
           QStringLiteral(".\"empresa_api_id\" = ") + quoteIdentifier(article) +
           QStringLiteral(".\"empresa_api_id\" AND ") + quoteIdentifier(stock) +
           QStringLiteral(".\"sucursal_api_id\" = ") + quoteIdentifier(article) +
           QStringLiteral(".\"sucursal_api_id\"");
}

// The condition of the stock filter on a joined row (none for `todas`).
QString stockCondition(Existencias filter, const QString &stock) {
    // The text has no parentheses of its own. It has to stand alone after WHERE, as in getListIn:
    // an AND placed next to the `no` case would bind to one of its OR branches only.
    const QString value = quoteIdentifier(stock) + QStringLiteral(".\"existencia\"");
    switch (filter) {
    case Existencias::si:
        return value + QStringLiteral(" IS NOT NULL AND ") + value + QStringLiteral(" > 0.0");
    case Existencias::no:
        // Missing stock counts as no stock, so an article without any stock row meets this filter
        // as well as the narrower `conflicto`.
        return value + QStringLiteral(" IS NULL OR ") + value + QStringLiteral(" = 0.0 OR ") + value +
               QStringLiteral(" < 0.0");
    case Existencias::negativa:
        return value + QStringLiteral(" < 0.0");
    case Existencias::conflicto:
        return value + QStringLiteral(" IS NULL");
    case Existencias::todas:
        break;
    }
    // The empty text for `todas` cannot follow a WHERE, so the caller leaves out the whole
    // subquery in that case.
    return {};
}

qint64 offsetOf(int pageSize, int page) {
    // Pages count from 1, and 0 or a negative page reads as the first. A size of 50 and page 3
    // give 100. The cast comes before the product so that it is computed in 64 bits.
    return static_cast<qint64>(pageSize) * (std::max(page, 1) - 1);
}

// The stored article of a key among the rows with the given deleted flag, without its
// stock and price rows (the upsert needs only the row).
std::optional<ArticulosTableData> findRow(SqlSession &session, const QString &clave, qint64 sucursalId,
                                          qint64 empresaId, bool eliminado) {
    // The values bind by position, branch before company, and must follow the order of the
    // placeholders.
    const auto row =
        session.selectSingle(selectAll() + QStringLiteral(" WHERE \"clave\" = ? AND \"sucursal_api_id\" = ? "
                                                          "AND \"empresa_api_id\" = ? AND \"eliminado\" = ?"),
                             {clave, sucursalId, empresaId, eliminado ? 1 : 0});
    if (!row)
        return std::nullopt;
    return ArticulosTableData::fromRow(*row);
}

// Puts the page's company and branch and the article's key on each entry, replacing whatever the
// entry brought, so that stock and prices match their article in stockJoin. An absent list and an
// empty one both write nothing, and stored entries that the page does not mention are not touched
// here.
void upsertEntries(CataloguePageUpsert &page, Articulo &articulo, qint64 empresaId, qint64 sucursalId) {
    if (articulo.existenciaPublicaciones) {
        for (ExistenciaPublicacion &entry : *articulo.existenciaPublicaciones) {
            entry.empresaApiId = empresaId;
            entry.sucursalApiId = sucursalId;
            entry.claveArticulo = articulo.clave;
            // The warehouse key is cleared before the write, so the one an entry arrived with is
            // not stored.
            entry.claveAlmacen = QString();
            page.upsertStock(entry);
        }
    }
    if (articulo.preciosPublicacion) {
        for (PrecioPublicacion &entry : *articulo.preciosPublicacion) {
            entry.empresaApiId = empresaId;
            entry.sucursalApiId = sucursalId;
            entry.claveArticulo = articulo.clave;
            page.upsertPrice(entry);
        }
    }
}

} // namespace

// Builds an article from its row alone. The stock and price lists are not filled here; getListIn
// and getByClaveIn add them afterwards.
Articulo ArticuloDao::convertTo(const ArticulosTableData &row) {
    Articulo a;
    a.id = row.id;
    a.empresaApiId = row.empresaApiId;
    a.sucursalApiId = row.sucursalApiId;
    a.clave = row.clave;
    a.sku = row.sku;
    a.nombre = row.nombre;
    a.claveCategoria = row.claveCategoria;
    a.claveDepartamento = row.claveDepartamento;
    a.actualizado = row.actualizado;
    a.syncParcial = row.syncParcial;
    a.fechaRegistro = row.fechaRegistro;
    a.fechaActualizacion = row.fechaActualizacion;
    // The column is a boolean while the model carries "S" or "N"; rowOf does the reverse.
    a.esPaquete = row.esPaquete ? QStringLiteral("S") : QStringLiteral("N");
    // The tags are stored as JSON text. NULL becomes an empty list, but text that cannot be parsed
    // becomes a SqliteError naming the article, so a single such row fails the whole list or page
    // being read.
    if (row.claveEtiqueta) {
        try {
            a.clavesEtiqueta = stringListFromJsonString(*row.claveEtiqueta);
        } catch (const std::exception &e) {
            throw SqliteError(SqliteErrorKind::other, QStringLiteral("Las etiquetas guardadas del artículo ") +
                                                          row.clave + QStringLiteral(" no se pueden leer: ") +
                                                          QString::fromUtf8(e.what()));
        }
    } else {
        a.clavesEtiqueta = QStringList();
    }
    // From here on the values are constants and not read from the row. In particular existencias
    // is 0 whatever the stock table holds; the stock itself is in existenciaPublicaciones.
    a.claveProdServ = QString();
    a.noIdentificacion = QString();
    a.descripcion = QString();
    a.estatus = QStringLiteral("A");
    a.tieneVariante = QStringLiteral("N");
    a.envioGratis = QStringLiteral("N");
    a.esFull = QStringLiteral("N");
    a.actStockAut = QStringLiteral("N");
    a.productoFisico = QStringLiteral("N");
    a.vendidoIndividual = QStringLiteral("N");
    a.existencias = 0.0;
    a.esNuevo = false;
    a.eliminado = false; // whatever the row holds, as the store has always read it
    return a;
}

// Rows marked deleted are not counted. For syncParcial, no value and false mean the same: no
// restriction on that column.
qint64 ArticuloDao::countIn(SqlSession &session, qint64 empresaId, qint64 sucursalId, std::optional<bool> syncParcial) {
    QString sql = QStringLiteral("SELECT COUNT(\"id\") FROM \"articulos_table\" WHERE \"empresa_api_id\" = ? AND "
                                 "\"sucursal_api_id\" = ? AND \"eliminado\" = 0");
    if (syncParcial.value_or(false))
        sql += QStringLiteral(" AND \"sync_parcial\" = 'S'");
    const auto row = session.selectSingle(sql, {empresaId, sucursalId});
    if (!row || !row->value(0).isValid() || row->value(0).isNull())
        return 0;
    return row->value(0).toLongLong();
}

// The statement and its parameter list grow together: each condition with a placeholder adds its
// value in the same step, since binding is by position. A new condition must keep that pairing and
// stay ahead of the page size and offset, which are bound last.
std::vector<Articulo> ArticuloDao::getListIn(SqlSession &session, qint64 empresaId, int pageSize, int page,
                                             qint64 sucursalId, bool syncParcial, const ListFilter &filter) {
    const QString a = QStringLiteral("articulos_table");
    // Articles and stock share column names such as empresa_api_id, so the stock columns are
    // selected under an alias, and the same alias is used below to read them from the row.
    const SqlTable stock = CorvaneSchema::existenciasArticuloTable().aliased(QStringLiteral("existencias"));
    QString sql = QStringLiteral("SELECT \"articulos_table\".*, ") + stock.selectList() +
                  QStringLiteral(" FROM \"articulos_table\"") + stockJoin(a, stock.alias()) +
                  QStringLiteral(" WHERE \"articulos_table\".\"empresa_api_id\" = ? AND "
                                 "\"articulos_table\".\"sucursal_api_id\" = ?");
    QVariantList params{empresaId, sucursalId};
    // An empty category is treated like an absent one and does not filter; the department below
    // follows the same rule.
    if (filter.claveCategoria && !filter.claveCategoria->isEmpty()) {
        sql += QStringLiteral(" AND \"articulos_table\".\"clave_categoria\" = ?");
        params << *filter.claveCategoria;
    }
    if (filter.claveDepartamento && !filter.claveDepartamento->isEmpty()) {
        sql += QStringLiteral(" AND \"articulos_table\".\"clave_departamento\" = ?");
        params << *filter.claveDepartamento;
    }
    if (filter.actualizado) {
        sql += QStringLiteral(" AND \"articulos_table\".\"actualizado\" = ?");
        params << (*filter.actualizado ? 1 : 0);
    }
    sql += QStringLiteral(" AND \"articulos_table\".\"eliminado\" = 0");
    if (syncParcial)
        sql += QStringLiteral(" AND \"articulos_table\".\"sync_parcial\" = 'S'");
    // Both sides are lowercased, so "Caf" searches for "%caf%". One pattern is bound three times,
    // for name, key and SKU, and a match in any of them is enough. The parentheses keep the ORs
    // from loosening the conditions before them.
    if (!filter.nombre.isEmpty()) {
        // The search text is a LIKE pattern as it stands: "%" and "_" in it are wildcards.
        const QString pattern = QLatin1Char('%') + filter.nombre.toLower() + QLatin1Char('%');
        sql +=
            QStringLiteral(" AND (lower(\"articulos_table\".\"nombre\") LIKE ? OR "
                           "lower(\"articulos_table\".\"clave\") LIKE ? OR lower(\"articulos_table\".\"sku\") LIKE ?)");
        params << pattern << pattern << pattern;
    }
    // The filter runs on its own join, under the alias subex, so it decides which articles are
    // listed without removing rows from the outer join.
    if (filter.existencias != Existencias::todas) {
        // The articles with at least one joined stock row that meets the filter (an article
        // without stock rows joins one row whose stock is NULL).
        sql += QStringLiteral(" AND \"articulos_table\".\"id\" IN (SELECT \"a\".\"id\" FROM \"articulos_table\" "
                              "\"a\"") +
               stockJoin(QStringLiteral("a"), QStringLiteral("subex")) + QStringLiteral(" WHERE ") +
               stockCondition(filter.existencias, QStringLiteral("subex")) + QStringLiteral(" GROUP BY \"a\".\"id\")");
    }
    // An article with several stock rows joins several times. Grouping by id leaves one row for
    // each article, so LIMIT and OFFSET count articles, and the stock shown is that of one of the
    // joined rows. Ordering by id keeps the pages in a fixed sequence.
    sql += QStringLiteral(" GROUP BY \"articulos_table\".\"id\"") +
           orderByClause({termAsc(table(), QStringLiteral("id"))}) + QStringLiteral(" LIMIT ? OFFSET ?");
    params << pageSize << offsetOf(pageSize, page);

    std::vector<Articulo> out;
    for (const SqlRow &row : session.select(sql, params)) {
        Articulo articulo = convertTo(ArticulosTableData::fromRow(row));
        // All stock columns NULL means that the outer join found no stock row. The list then stays
        // unset instead of holding one blank entry.
        if (!RowReader(row, stock, stock.alias()).allNull())
            articulo.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{
                ExistenciaArtDao::convertTo(ExistenciasArticuloTableData::fromRow(row, stock.alias()))};
        out.push_back(std::move(articulo));
    }
    return out;
}

// Unlike getListIn, this reads the complete stock and price lists of the article, each with its
// own query by key, company and branch. The deleted flag selects the article row and is not passed
// on to those queries.
std::optional<Articulo> ArticuloDao::getByClaveIn(SqlSession &session, const QString &clave, qint64 sucursalId,
                                                  qint64 empresaId, bool eliminado) {
    const std::optional<ArticulosTableData> row = findRow(session, clave, sucursalId, empresaId, eliminado);
    if (!row)
        return std::nullopt;
    Articulo articulo = convertTo(*row);
    articulo.existenciaPublicaciones = ExistenciaArtDao::getListIn(session, clave, empresaId, sucursalId, false);
    articulo.preciosPublicacion = PrecioArticulosDao::getListIn(session, clave, empresaId, sucursalId, false);
    return articulo;
}

// Selects the id alone and builds no article, so it also answers for a row whose stored tags
// convertTo would refuse.
std::optional<qint64> ArticuloDao::findIdIn(SqlSession &session, const QString &clave, qint64 sucursalId,
                                            qint64 empresaId, bool eliminado) {
    const auto row =
        session.selectSingle(QStringLiteral("SELECT \"id\" FROM \"articulos_table\" WHERE \"clave\" = ? AND "
                                            "\"sucursal_api_id\" = ? AND \"empresa_api_id\" = ? AND "
                                            "\"eliminado\" = ?"),
                             {clave, sucursalId, empresaId, eliminado ? 1 : 0});
    if (!row)
        return std::nullopt;
    return row->value(0).toLongLong();
}

// There is no condition on the deleted flag: a row marked deleted is returned too, and convertTo
// shows it as not deleted. Stock and prices are not loaded.
std::optional<Articulo> ArticuloDao::getByIDIn(SqlSession &session, qint64 id) {
    const auto row = session.selectSingle(selectAll() + QStringLiteral(" WHERE \"id\" = ?"), {id});
    if (!row)
        return std::nullopt;
    return convertTo(ArticulosTableData::fromRow(*row));
}

// Sets the columns to write. Without an id the column is left out, which upsertArticle uses to
// have a new one assigned; an absent company or branch is likewise left out. An absent key, SKU or
// name is replaced by an empty text.
PartialRow ArticuloDao::rowOf(const Articulo &articulo, std::optional<qint64> id) {
    PartialRow row(table());
    if (id)
        row.set(QStringLiteral("id"), *id);
    if (articulo.empresaApiId)
        row.set(QStringLiteral("empresa_api_id"), *articulo.empresaApiId);
    if (articulo.sucursalApiId)
        row.set(QStringLiteral("sucursal_api_id"), *articulo.sucursalApiId);
    row.set(QStringLiteral("clave"), articulo.clave.value_or(QString()));
    row.set(QStringLiteral("sku"), articulo.sku.value_or(QString()));
    row.set(QStringLiteral("nombre"), articulo.nombre.value_or(QString()));
    // Exactly "S" gives true; any other value gives false.
    row.set(QStringLiteral("es_paquete"), articulo.esPaquete == QStringLiteral("S"));
    row.set(QStringLiteral("clave_categoria"), articulo.claveCategoria);
    // An absent tag list is written as the JSON of an empty list, so convertTo reads it back as an
    // empty list.
    row.set(QStringLiteral("clave_etiqueta"), stringListToJson(articulo.clavesEtiqueta.value_or(QStringList())));
    row.set(QStringLiteral("clave_departamento"), articulo.claveDepartamento);
    row.set(QStringLiteral("actualizado"), articulo.actualizado.value_or(false));
    row.set(QStringLiteral("eliminado"), articulo.eliminado);
    row.set(QStringLiteral("sync_parcial"), articulo.syncParcial);
    // The time is taken anew at each call, so two rows built from the same article can differ in
    // this column. A comparison of old and new rows has to leave it out.
    row.set(QStringLiteral("fecha_actualizacion"), daoSupport::nowSeconds());
    return row;
}

std::optional<Articulo> ArticuloDao::saveIn(SqlSession &session, const Articulo &articulo,
                                            const std::optional<Articulo> &companion) {
    // With an article without id and a companion with id 12, the row carries 12 and is still
    // inserted, not replaced. A companion without id leaves the row without one, even when the
    // article has its own.
    const PartialRow row = rowOf(articulo, companion ? companion->id : articulo.id);
    // The article's own id decides; the companion only gives the id that is written.
    const std::optional<SqlRow> stored = articulo.id ? session.replaceReturning(row) : session.insert(row);
    // No row returned by the write means nothing was stored, and the caller gets an empty result
    // instead of an exception.
    if (!stored)
        return std::nullopt;
    return convertTo(ArticulosTableData::fromRow(*stored));
}

namespace {

// The upsert of one ERP article of a page and its entries; true when its row was new.
bool upsertArticle(SqlSession &session, CataloguePageUpsert &page, Articulo &articulo, qint64 empresaId,
                   qint64 sucursalId) {
    // The key is looked up with an absent value as empty text, as in the key list that
    // syncFromVelnorIn gives the page. The log shows the absent value through orNull instead.
    const QString clave = articulo.clave.value_or(QString());
    const QString shownKey = daoSupport::orNull(articulo.clave);
    const QString shownName = daoSupport::orNull(articulo.nombre);
    const std::optional<CataloguePageUpsert::ArticleRow> stored = page.article(clave);
    // A key without a row and a key whose row is marked deleted both count as new; what differs
    // below is whether the old id is used again.
    if (!stored || stored->eliminado) {
        session.log(LogLevel::info,
                    QStringLiteral("NUEVO ARTICULO SINCRONIZADO: ") + shownKey + QStringLiteral(" - ") + shownName,
                    logTitle, shownKey);
        // For a new article the page's company and branch replace the ones it arrived with, so the
        // row lands where the page's look-ups search.
        articulo.empresaApiId = empresaId;
        articulo.sucursalApiId = sucursalId;
        std::optional<qint64> written;
        if (stored) {
            // A row marked deleted holds the key: it comes back (same id) instead of a
            // second row that the unique key would refuse.
            articulo.id = stored->id;
            articulo.eliminado = false;
            written = session.replaceId(ArticuloDao::rowOf(articulo, articulo.id));
        } else {
            // The id the article arrived with is dropped so that it cannot end up as the id of a
            // local row; the insert assigns one.
            articulo.id.reset();
            written = session.insertId(ArticuloDao::rowOf(articulo, std::nullopt));
        }
        // The page object is told the id and flags now stored under this key, because its answer
        // to page.article is what separates new articles from known ones.
        if (written)
            page.articleWritten(clave, empresaId, sucursalId,
                                {*written, articulo.actualizado.value_or(false), articulo.eliminado});
        upsertEntries(page, articulo, empresaId, sucursalId);
        // A row that came back from deletion also returns true and is counted among the inserted
        // ones.
        return written.has_value();
    }
    session.log(LogLevel::info,
                QStringLiteral("ARTICULO YA SINCRONIZADO: ") + shownKey + QStringLiteral(" - ") + shownName, logTitle,
                shownKey);
    // The local id replaces the incoming one, so the write goes to the row already stored and not
    // to another.
    articulo.id = stored->id;
    // The stored flag stays, so that later price and stock changes are still found.
    articulo.actualizado = stored->actualizado;
    // The company and branch written are the article's own. A row that would stay
    // as it is (but for the time of the write) is not written again.
    const std::optional<qint64> written = page.replaceArticle(*stored, ArticuloDao::rowOf(articulo, articulo.id));
    // Here the row was written with the article's own company and branch, so it is reported to the
    // page under those, and not at all when either is absent.
    if (written && articulo.empresaApiId && articulo.sucursalApiId)
        page.articleWritten(clave, *articulo.empresaApiId, *articulo.sucursalApiId,
                            {*written, stored->actualizado, articulo.eliminado});
    // Stock and prices are handled before the check on the article's own write. When that write
    // gives no id, the entries have already been upserted and the exception then ends the loop
    // over the page.
    upsertEntries(page, articulo, empresaId, sucursalId);
    if (!written)
        throw SqliteError(SqliteErrorKind::failed, QStringLiteral("Error updating article with clave ") + shownKey);
    return false;
}

} // namespace

// Upserts a page of ERP articles and returns how many were new. The list is taken by value because
// upsertArticle changes ids, flags and entries in place.
int ArticuloDao::syncFromVelnorIn(SqlSession &session, std::vector<Articulo> articulos, qint64 empresaId,
                                  qint64 sucursalId) {
    if (articulos.empty())
        return 0;
    // One write lock for the page; a failure keeps what was written before it.
    return session.batch([&] {
        // The keys of the whole page are collected first because CataloguePageUpsert is built with
        // all of them, before any article is handled.
        QStringList claves;
        claves.reserve(qsizetype(articulos.size()));
        for (const Articulo &articulo : articulos)
            claves << articulo.clave.value_or(QString());
        CataloguePageUpsert page(session, empresaId, sucursalId, claves);
        // The page's rows and their pending marks stand or fall together: a changed price or
        // stock row kept without its mark would never reach the platform.
        session.execute(QStringLiteral("SAVEPOINT catalogue_page"));
        int inserted = 0;
        // The exception is held instead of thrown at once, so that writePending still runs for
        // what was written. If the second of three articles fails, the first is kept with its
        // marks, the third is not tried, and the caller gets the second's error.
        std::exception_ptr failure;
        try {
            for (Articulo &articulo : articulos)
                inserted += upsertArticle(session, page, articulo, empresaId, sucursalId) ? 1 : 0;
        } catch (...) {
            // The rows written before the failure are kept with their marks.
            failure = std::current_exception();
        }
        try {
            page.writePending();
        } catch (...) {
            // ROLLBACK TO undoes the page but leaves the savepoint open in SQLite, so the RELEASE
            // after it is needed to close it.
            session.execute(QStringLiteral("ROLLBACK TO catalogue_page"));
            session.execute(QStringLiteral("RELEASE catalogue_page"));
            // The first failure is the one reported.
            std::rethrow_exception(failure ? failure : std::current_exception());
        }
        // The savepoint is released before a held failure is thrown again; otherwise the exception
        // would leave it open and the kept rows inside it.
        session.execute(QStringLiteral("RELEASE catalogue_page"));
        if (failure)
            std::rethrow_exception(failure);
        return inserted;
    });
}

// Works in three steps: read one page of articles, fetch the changed stock and prices for all its
// keys, then join them in memory by key. Each article of the page is returned, also one without
// changes; the two difference flags tell them apart.
std::vector<ArticuloSimple> ArticuloDao::getDiferenciasIn(SqlSession &session, qint64 empresaId, int page,
                                                          qint64 sucursalId, bool syncParcial) {
    // The page of getList with `actualizado` false; the joined stock row of that read is
    // not needed here, so the page is read without the join (same articles, same order).
    // The pass reads pages 1, 2, 3...: a page that follows the one read last continues after
    // that page's last id instead of skipping every earlier row again, so a deep page costs
    // what the first one does. Any other page is counted from the start.
    QString sql = selectAll() + QStringLiteral(" WHERE \"empresa_api_id\" = ? AND \"sucursal_api_id\" = ? AND "
                                               "\"actualizado\" = 0 AND \"eliminado\" = 0");
    if (syncParcial)
        sql += QStringLiteral(" AND \"sync_parcial\" = 'S'");
    // The name carries company, branch and the partial-sync choice, so passes with different
    // conditions on one session do not continue from each other's last id.
    const QString cursorName = QStringLiteral("diferencias|") + QString::number(empresaId) + QLatin1Char('|') +
                               QString::number(sucursalId) + QLatin1Char('|') + (syncParcial ? u'S' : u'N');
    const std::optional<SqlSession::PageCursor> cursor = session.pageCursor(cursorName);
    QVariantList params{empresaId, sucursalId};
    // If page 1 ended at id 840, page 2 reads ids above 840 with no offset. Articles that leave
    // the condition between two reads do not shift the next page, as they would with an offset.
    // Page 1 does not use the cursor, so a new pass starts from the beginning.
    if (page > 1 && cursor && cursor->page == page - 1) {
        sql += QStringLiteral(" AND \"id\" > ?") + orderByClause({termAsc(table(), QStringLiteral("id"))}) +
               QStringLiteral(" LIMIT ?");
        params << cursor->lastKey << diferenciasPageSize;
    } else {
        sql += orderByClause({termAsc(table(), QStringLiteral("id"))}) + QStringLiteral(" LIMIT ? OFFSET ?");
        params << diferenciasPageSize << offsetOf(diferenciasPageSize, page);
    }
    std::vector<Articulo> articulos;
    for (const SqlRow &row : session.select(sql, params))
        articulos.push_back(convertTo(ArticulosTableData::fromRow(row)));
    // The last article has the highest id of the page, as the rows come in id order. An empty page
    // leaves the cursor where it was. Page 0 is recorded as 1, matching how offsetOf reads it, so
    // page 2 can follow it.
    if (!articulos.empty() && articulos.back().id)
        session.setPageCursor(cursorName, {std::max(page, 1), *articulos.back().id});

    QStringList claves;
    for (const Articulo &articulo : articulos)
        claves << articulo.clave.value_or(QString());
    // The changed rows of the whole page in two reads, one for stock and one for prices.
    const auto stock = ExistenciaArtDao::changedByArticleIn(session, claves, empresaId, sucursalId);
    const auto prices = PrecioArticulosDao::changedByArticleIn(session, claves, empresaId, sucursalId);

    std::vector<ArticuloSimple> out;
    out.reserve(articulos.size());
    for (const Articulo &articulo : articulos) {
        const QString clave = articulo.clave.value_or(QString());
        const QString shownKey = daoSupport::orNull(articulo.clave);
        ArticuloSimple simple;
        simple.clave = QString();
        const auto changedStock = stock.constFind(clave);
        // A key missing from the map and a key with an empty list both mean no change; the flag,
        // the list and the sum are then left at their defaults.
        if (changedStock != stock.constEnd() && !changedStock->empty()) {
            simple.diferenciaExistencia = true;
            simple.existenciaPublicaciones = *changedStock;
            // The sum covers the changed entries alone, so it is not the article's total stock
            // when other entries are unchanged.
            simple.existencias = loggedSum(session, *changedStock, &ExistenciaPublicacion::existencia,
                                           QStringLiteral("CAMBIOS DE EXISTENCIA RECIBIDOS: "), shownKey);
        }
        const auto changedPrices = prices.constFind(clave);
        if (changedPrices != prices.constEnd() && !changedPrices->empty()) {
            simple.diferenciaPrecio = true;
            simple.preciosPublicacion = *changedPrices;
            simple.precio = loggedSum(session, *changedPrices, &PrecioPublicacion::precio,
                                      QStringLiteral("CAMBIOS DE PRECIO RECIBIDOS: "), shownKey);
        }
        simple.clave = articulo.clave;
        simple.sku = articulo.sku;
        simple.nombre = articulo.nombre;
        simple.costoUnidad = articulo.costoUnidad;
        simple.empresaId = articulo.empresaApiId;
        simple.sucursalId = articulo.sucursalApiId;
        out.push_back(std::move(simple));
    }
    return out;
}

// This and the coroutines below share one form: the job captures its arguments by value, so it
// refers to nothing of the caller, and m_db.run supplies the session it works on. The SQL stays in
// the matching "In" function, which other code holding a session can call directly.
QCoro::Task<qint64> ArticuloDao::count(qint64 empresaId, qint64 sucursalId, std::optional<bool> syncParcial) {
    auto job = [empresaId, sucursalId, syncParcial](SqlSession &session) {
        return countIn(session, empresaId, sucursalId, syncParcial);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::vector<Articulo>> ArticuloDao::getList(qint64 empresaId, int pageSize, int page, qint64 sucursalId,
                                                        bool syncParcial, ListFilter filter) {
    // The filter is copied into the job with its texts, so later changes to the caller's filter do
    // not reach the query.
    auto job = [empresaId, pageSize, page, sucursalId, syncParcial, filter](SqlSession &session) {
        return getListIn(session, empresaId, pageSize, page, sucursalId, syncParcial, filter);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Articulo>> ArticuloDao::getByClave(QString clave, qint64 sucursalId, qint64 empresaId,
                                                             bool eliminado) {
    auto job = [clave, sucursalId, empresaId, eliminado](SqlSession &session) {
        return getByClaveIn(session, clave, sucursalId, empresaId, eliminado);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Articulo>> ArticuloDao::getByID(qint64 id) {
    auto job = [id](SqlSession &session) { return getByIDIn(session, id); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<qint64>> ArticuloDao::findId(QString clave, qint64 sucursalId, qint64 empresaId,
                                                       bool eliminado) {
    auto job = [clave, sucursalId, empresaId, eliminado](SqlSession &session) {
        return findIdIn(session, clave, sucursalId, empresaId, eliminado);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<Articulo>> ArticuloDao::save(Articulo articulo, std::optional<Articulo> companion) {
    // Both articles are copied into the job, and the saved article comes back as a new object: an
    // id assigned by the insert is found in the result, not in the argument.
    auto job = [articulo, companion](SqlSession &session) { return saveIn(session, articulo, companion); };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<int> ArticuloDao::syncFromVelnor(std::vector<Articulo> articulos, qint64 empresaId, qint64 sucursalId) {
    // The list is moved in to spare a copy of the page. The lambda is mutable because it moves the
    // list on to syncFromVelnorIn, which also means that the job can do its work once: a second
    // run would start from a moved-from list.
    auto job = [articulos = std::move(articulos), empresaId, sucursalId](SqlSession &session) mutable {
        return syncFromVelnorIn(session, std::move(articulos), empresaId, sucursalId);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

QCoro::Task<std::vector<ArticuloSimple>> ArticuloDao::getDiferencias(qint64 empresaId, int page, qint64 sucursalId,
                                                                     bool syncParcial) {
    // The page number goes through unchanged, since the session's cursor is compared with it.
    // Asking for pages in ascending order is what lets the query continue from the last id.
    auto job = [empresaId, page, sucursalId, syncParcial](SqlSession &session) {
        return getDiferenciasIn(session, empresaId, page, sucursalId, syncParcial);
    };
    auto result = co_await m_db.run(std::move(job));
    co_return result;
}

} // namespace corvane
