/*
 * Upserts one page of catalogue articles with their stock and price rows for a single company and
 * branch, without a lookup query per entry. The constructor loads the stored rows of the page's
 * article keys into maps, and the upserts choose between insert, partial write and no write from
 * those maps. Stock and price upserts refresh the maps themselves, while an article write has to
 * be reported through articleWritten. Changed values queue publication marks in memory, which
 * reach the database only through writePending, so that call must follow the last upsert.
 */
#include "store/sqlite/daos/catalogue_page_upsert.h"

#include "store/sqlite/corvane_schema.h"
#include "store/sqlite/daos/dao_support.h"
#include "store/sqlite/daos/existencia_art_dao.h"
#include "store/sqlite/daos/precio_articulos_dao.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_session.h"
#include "store/sqlite/sql_text.h"
#include "store/sqlite/sqlite_error.h"

namespace corvane {

namespace {

std::optional<double> optionalReal(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toDouble();
}

// A row read with every column of `table` first, in order, under the table's own index.
SqlRow tableRow(const NativeStatement &read, const SqlTable &table) {
    const int count = int(table.columns().size());
    QVariantList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(read.value(i));
    return SqlRow(table.columnIndex(), std::move(values));
}

} // namespace

// The list must hold every article key the page will write. A key left out looks as if it had no
// stored row, so its stock or price entry would be inserted even when a row exists. With an empty
// list nothing is read.
CataloguePageUpsert::CataloguePageUpsert(SqlSession &session, qint64 empresaId, qint64 sucursalId,
                                         QStringList clavesArticulo)
    : m_session(session)
    , m_empresaId(empresaId)
    , m_sucursalId(sucursalId) {
    clavesArticulo.removeDuplicates();
    if (clavesArticulo.isEmpty())
        return;
    readArticles(clavesArticulo);
    readValues(clavesArticulo);
    // Only a stored value row can be waiting already: the marks of a page that has some leave
    // out the stored ones when they are written. A page of new rows marks each one anyway (the
    // mark is kept once).
    m_marksMayWait = !m_stock.isEmpty() || !m_prices.isEmpty();
}

namespace {

// "?3, ?4, ...": the keys follow the company (?1) and the branch (?2), so that one set of
// parameters serves every part of a read.
QString keyMarks(qsizetype count) {
    // Numbering starts at 3, so two keys give "?3, ?4". Each key takes its own parameter, so the
    // number of keys plus two must stay within SQLite's limit on bound parameters.
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks << QLatin1Char('?') + QString::number(i + 3);
    return marks.join(QStringLiteral(", "));
}

// The order here must stay that of table.columns(), because tableRow assigns the values by
// position.
QString columnList(const SqlTable &table) {
    QStringList names;
    for (const SqlColumn &column : table.columns())
        names << quoteIdentifier(column.name);
    return names.join(QStringLiteral(", "));
}

} // namespace

// Rows marked deleted are read too, with their flag, so the caller can tell a row to revive from a
// missing one.
void CataloguePageUpsert::readArticles(const QStringList &claves) {
    QVariantList params{m_empresaId, m_sucursalId};
    for (const QString &clave : claves)
        params << clave;
    const SqlTable &table = CorvaneSchema::articulosTable();
    const QString sql = QStringLiteral("SELECT ") + columnList(table) +
                        QStringLiteral(" FROM \"articulos_table\" WHERE \"empresa_api_id\" = ?1 AND "
                                       "\"sucursal_api_id\" = ?2 AND \"clave\" IN (") +
                        keyMarks(claves.size()) + QLatin1Char(')');
    const int id = table.indexOf(QStringLiteral("id"));
    const int clave = table.indexOf(QStringLiteral("clave"));
    const int actualizado = table.indexOf(QStringLiteral("actualizado"));
    const int eliminado = table.indexOf(QStringLiteral("eliminado"));
    m_session.forEachRow(sql, params, [&](const NativeStatement &read) {
        SqlRow row = tableRow(read, table);
        ArticleRow article{row.at(id).toLongLong(), row.at(actualizado).toLongLong() != 0,
                           row.at(eliminado).toLongLong() != 0, std::nullopt};
        // The key is taken before the row is moved into the article on the next line; afterwards
        // the row no longer holds its values.
        const QString key = row.at(clave).toString();
        article.stored = std::move(row);
        m_articles.insert(key, std::move(article));
    });
}

// Stock and price rows share one read: the map key is the article key paired with the warehouse or
// the price list. Rows under the same pair are all appended rather than overwritten, which lets
// single() detect duplicates.
void CataloguePageUpsert::readValues(const QStringList &claves) {
    QVariantList params{m_empresaId, m_sucursalId};
    for (const QString &clave : claves)
        params << clave;
    const QString where = QStringLiteral(" WHERE \"empresa_api_id\" = ?1 AND \"sucursal_api_id\" = ?2 AND "
                                         "\"clave_articulo\" IN (") +
                          keyMarks(claves.size()) + QLatin1Char(')');
    // Each read lists its table's columns in order, so its rows take the table's own index.
    // (Two rows under one key are an error whatever their order, so none is asked for.)
    const auto read = [&](const SqlTable &table, const QString &keyColumn, const QString &valueColumn, Rows &rows) {
        const QString sql = QStringLiteral("SELECT ") + columnList(table) + QStringLiteral(" FROM ") +
                            quoteIdentifier(table.name()) + where;
        const int id = table.indexOf(QStringLiteral("id"));
        const int articleKey = table.indexOf(QStringLiteral("clave_articulo"));
        const int valueKey = table.indexOf(keyColumn);
        const int value = table.indexOf(valueColumn);
        m_session.forEachRow(sql, params, [&](const NativeStatement &result) {
            SqlRow stored = tableRow(result, table);
            Key key{stored.at(articleKey).toString(), stored.at(valueKey).toString()};
            ValueRow row{stored.at(id).toLongLong(), optionalReal(stored.at(value)), std::nullopt};
            row.stored = std::move(stored);
            rows[key].append(std::move(row));
        });
    };
    read(CorvaneSchema::existenciasArticuloTable(), QStringLiteral("clave_almacen"), QStringLiteral("existencia"),
         m_stock);
    read(CorvaneSchema::preciosArticulosTable(), QStringLiteral("clave_lista_precio"), QStringLiteral("precio"),
         m_prices);
}

// Queues one mark per key for rows of the page's own company and branch: two changed entries for
// the same article and warehouse give one mark. Rows of another company or branch are queued each
// time.
void CataloguePageUpsert::markPending(bool stock, const Key &key, qint64 empresaId, qint64 sucursalId) {
    const bool pageRow = empresaId == m_empresaId && sucursalId == m_sucursalId;
    QSet<Key> &pending = stock ? m_pendingStock : m_pendingPrices;
    if (pageRow && pending.contains(key))
        return;
    m_marks.push_back({key.first, stock ? PendientePublicacionDao::Kind::stock : PendientePublicacionDao::Kind::price,
                       key.second, empresaId, sucursalId, pageRow && m_marksMayWait});
    // The key carries no company or branch, so a row from elsewhere must not enter the set; it
    // would suppress the page's own mark for that key.
    if (pageRow)
        pending.insert(key);
}

// The queue is emptied before the write, so a second call does not write the same marks again. The
// pending sets stay filled, so a page row already marked is not queued again by this object.
void CataloguePageUpsert::writePending() {
    const std::vector<PendientePublicacionDao::Mark> marks = std::exchange(m_marks, {});
    PendientePublicacionDao::markAllIn(m_session, marks);
}

std::optional<CataloguePageUpsert::ArticleRow> CataloguePageUpsert::article(const QString &clave) const {
    const auto it = m_articles.constFind(clave);
    if (it == m_articles.constEnd())
        return std::nullopt;
    return *it;
}

// To be called after an article write, so that a later article with the same key finds the new row
// instead of the one loaded at the start.
void CataloguePageUpsert::articleWritten(const QString &clave, qint64 empresaId, qint64 sucursalId,
                                         const ArticleRow &row) {
    if (empresaId == m_empresaId && sucursalId == m_sucursalId)
        m_articles.insert(clave, row);
    else
        m_articles.remove(clave); // the row now belongs to another company or branch
}

// Without a stored copy there is nothing to compare, so the whole row is replaced. With one, only
// differing columns are written, and the stored id is returned with no write at all when nothing
// differs. The map of articles is not updated here.
std::optional<qint64> CataloguePageUpsert::replaceArticle(const ArticleRow &stored, const PartialRow &row) {
    if (!stored.stored)
        return m_session.replaceId(row);
    const quint64 changed = row.columnsChangedIn(*stored.stored, {QLatin1StringView("fecha_actualizacion")});
    // The table's check still runs on an unchanged row, although no write follows.
    if (changed == 0) {
        row.table().check(row);
        return stored.id;
    }
    return m_session.replaceColumnsId(row, changed);
}

// The pointer leads into the map's own list, so it must not be used after remember() has changed
// that list. An empty list, left when a row was dropped, counts as no row.
const CataloguePageUpsert::ValueRow *CataloguePageUpsert::single(const Rows &rows, const Key &key) {
    const auto it = rows.constFind(key);
    if (it == rows.constEnd() || it->isEmpty())
        return nullptr;
    if (it->size() > 1)
        throw SqliteError(SqliteErrorKind::notSingle,
                          QStringLiteral("Se esperaba una sola fila y la base de datos local devolvió varias."));
    return &it->front();
}

// Replaces the remembered row of the same id, and keeps it only if it belongs to the page's
// company and branch. Passing no company and branch therefore just drops the row, since an empty
// optional never equals an id.
void CataloguePageUpsert::remember(Rows &rows, const Key &key, std::optional<qint64> empresaId,
                                   std::optional<qint64> sucursalId, const ValueRow &row) {
    QVector<ValueRow> &list = rows[key];
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == row.id) {
            list.removeAt(i);
            break;
        }
    }
    if (empresaId == m_empresaId && sucursalId == m_sucursalId)
        list.append(row);
}

// Fills in the entry's id and previous value before writing, and the callers compare that previous
// value with the new one to decide on a mark. With 5 stored and 7 arriving, the previous value
// becomes 5 and the row is updated; with no stored row it becomes 0 and the row is inserted.
template <typename Entry, typename RowOf>
std::optional<qint64> CataloguePageUpsert::upsertValue(Rows &rows, const Key &key, Entry &entry,
                                                       std::optional<double> Entry::*previous, RowOf rowOf,
                                                       bool stampedByWrite) {
    std::optional<qint64> written;
    if (const ValueRow *stored = single(rows, key)) {
        // Copied now because remember() below alters the list that `stored` points into.
        const qint64 storedId = stored->id;
        entry.id = stored->id;
        entry.*previous = stored->value.value_or(0.0);
        // Only gaps are filled: an entry that names another company or branch keeps it, and the
        // write then moves the row there.
        if (!entry.empresaApiId)
            entry.empresaApiId = m_empresaId;
        if (!entry.sucursalApiId)
            entry.sucursalApiId = m_sucursalId;
        const PartialRow row = rowOf(entry, entry.id);
        if (stored->stored) {
            // Only the columns that differ are written: the others' indexes and triggers stay
            // as they are, and the row ends as the whole replace would leave it.
            const quint64 changed =
                stampedByWrite ? row.columnsChangedIn(*stored->stored, {QLatin1StringView("fecha_actualizacion")})
                               : row.columnsChangedIn(*stored->stored);
            if (changed == 0) {
                row.table().check(row);
                return storedId; // the caller remembers the same row again
            }
            written = m_session.replaceColumnsId(row, changed);
        } else {
            written = m_session.replaceId(row);
        }
        // Dropping the row makes a later entry with this key take the insert branch instead of
        // replacing an id that no longer exists.
        if (!written)
            remember(rows, key, std::nullopt, std::nullopt, ValueRow{storedId, {}}); // the row is gone
    } else {
        entry.*previous = 0.0;
        // Any id that came with the entry is discarded, so it cannot decide which row is written.
        entry.id.reset();
        written = m_session.insertId(rowOf(entry, std::nullopt));
    }
    return written;
}

// The resolved warehouse is put back into the entry so that the written row and the lookup key
// agree. Returns none when no row was written.
std::optional<qint64> CataloguePageUpsert::upsertStock(ExistenciaPublicacion entry) {
    const QString almacen = ExistenciaArtDao::warehouseOf(entry);
    entry.claveAlmacen = almacen;
    const Key key{entry.claveArticulo.value_or(QString()), almacen};

    const std::optional<qint64> written =
        upsertValue(m_stock, key, entry, &ExistenciaPublicacion::existAnterior, ExistenciaArtDao::rowOf, true);
    // A stock going from 4 to 6 is marked and 4 to 4 is not; a new row with 0 is not marked
    // either, as its previous value is 0. An absent stock is marked whatever was stored before.
    if (written) {
        // The remembered row carries no stored copy, so a repeated key later in the page is
        // replaced whole instead of compared by column.
        remember(m_stock, key, entry.empresaApiId, entry.sucursalApiId, ValueRow{*written, entry.existencia});
        // A row that now differs stays pending (same transaction) until the platform accepts it.
        if (!entry.existencia || *entry.existencia != entry.existAnterior.value_or(0.0))
            markPending(true, key, entry.empresaApiId.value_or(m_empresaId),
                        entry.sucursalApiId.value_or(m_sucursalId));
    }
    return written;
}

// Returns 0, not an empty optional, when no row was written; nothing is marked or remembered then.
qint64 CataloguePageUpsert::upsertPrice(PrecioPublicacion entry) {
    const Key key{entry.claveArticulo.value_or(QString()), entry.claveListaPrecio.value_or(QString())};
    const std::optional<qint64> written =
        upsertValue(m_prices, key, entry, &PrecioPublicacion::precioAnterior, PrecioArticulosDao::rowOf, false);
    if (!written)
        return 0;
    // Unlike stock, an absent price counts as 0: it is marked against a previous 12.5, but not
    // against a previous 0 or for a new row.
    if (entry.precio.value_or(0.0) != entry.precioAnterior.value_or(0.0))
        markPending(false, key, entry.empresaApiId.value_or(0), entry.sucursalApiId.value_or(0));
    // The price write stores 0 for an absent company or branch and 0.0 for an absent price.
    remember(m_prices, key, entry.empresaApiId.value_or(0), entry.sucursalApiId.value_or(0),
             ValueRow{*written, entry.precio.value_or(0.0)});
    return *written;
}

} // namespace corvane
