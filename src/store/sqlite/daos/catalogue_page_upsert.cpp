#include "store/sqlite/daos/catalogue_page_upsert.h"

#include "store/sqlite/daos/dao_support.h"
#include "store/sqlite/daos/existencia_art_dao.h"
#include "store/sqlite/daos/pendiente_publicacion_dao.h"
#include "store/sqlite/daos/precio_articulos_dao.h"
#include "store/sqlite/partial_row.h"
#include "store/sqlite/sql_session.h"
#include "store/sqlite/sqlite_error.h"

namespace corvane {

namespace {

std::optional<double> optionalReal(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

CataloguePageUpsert::CataloguePageUpsert(SqlSession &session, qint64 empresaId, qint64 sucursalId,
                                         QStringList clavesArticulo)
    : m_session(session)
    , m_empresaId(empresaId)
    , m_sucursalId(sucursalId) {
    clavesArticulo.removeDuplicates();
    if (clavesArticulo.isEmpty())
        return;
    QVariantList params{empresaId, sucursalId};
    for (const QString &clave : clavesArticulo)
        params << clave;
    const QString keys = QStringLiteral(" IN (") + daoSupport::placeholders(clavesArticulo.size()) + QLatin1Char(')');

    for (const SqlRow &row : session.select(QStringLiteral("SELECT \"id\", \"clave\", \"actualizado\", \"eliminado\" "
                                                           "FROM \"articulos_table\" WHERE \"empresa_api_id\" = ? AND "
                                                           "\"sucursal_api_id\" = ? AND \"clave\"") +
                                                keys,
                                            params))
        m_articles.insert(row.value(1).toString(), ArticleRow{row.value(0).toLongLong(), row.value(2).toLongLong() != 0,
                                                              row.value(3).toLongLong() != 0});
    for (const SqlRow &row : session.select(QStringLiteral("SELECT \"id\", \"clave_articulo\", \"clave_almacen\", "
                                                           "\"existencia\" FROM \"existencias_articulo_table\" WHERE "
                                                           "\"empresa_api_id\" = ? AND \"sucursal_api_id\" = ? AND "
                                                           "\"clave_articulo\"") +
                                                keys + QStringLiteral(" ORDER BY \"id\""),
                                            params))
        m_stock[{row.value(1).toString(), row.value(2).toString()}].append(
            ValueRow{row.value(0).toLongLong(), optionalReal(row.value(3))});
    for (const SqlRow &row : session.select(QStringLiteral("SELECT \"id\", \"clave_articulo\", \"clave_lista_precio\", "
                                                           "\"precio\" FROM \"precios_articulos_table\" WHERE "
                                                           "\"empresa_api_id\" = ? AND \"sucursal_api_id\" = ? AND "
                                                           "\"clave_articulo\"") +
                                                keys + QStringLiteral(" ORDER BY \"id\""),
                                            params))
        m_prices[{row.value(1).toString(), row.value(2).toString()}].append(
            ValueRow{row.value(0).toLongLong(), optionalReal(row.value(3))});
}

std::optional<CataloguePageUpsert::ArticleRow> CataloguePageUpsert::article(const QString &clave) const {
    const auto it = m_articles.constFind(clave);
    if (it == m_articles.constEnd())
        return std::nullopt;
    return *it;
}

void CataloguePageUpsert::articleWritten(const QString &clave, qint64 empresaId, qint64 sucursalId,
                                         const ArticleRow &row) {
    if (empresaId == m_empresaId && sucursalId == m_sucursalId)
        m_articles.insert(clave, row);
    else
        m_articles.remove(clave); // the row now belongs to another company or branch
}

const CataloguePageUpsert::ValueRow *CataloguePageUpsert::single(const Rows &rows, const Key &key) {
    const auto it = rows.constFind(key);
    if (it == rows.constEnd() || it->isEmpty())
        return nullptr;
    if (it->size() > 1)
        throw SqliteError(SqliteErrorKind::notSingle,
                          QStringLiteral("Se esperaba una sola fila y la base de datos local devolvió varias."));
    return &it->front();
}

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

template <typename Entry, typename RowOf>
std::optional<qint64> CataloguePageUpsert::upsertValue(Rows &rows, const Key &key, Entry &entry,
                                                       std::optional<double> Entry::*previous, RowOf rowOf) {
    std::optional<qint64> written;
    if (const ValueRow *stored = single(rows, key)) {
        const qint64 storedId = stored->id;
        entry.id = stored->id;
        entry.*previous = stored->value.value_or(0.0);
        if (!entry.empresaApiId)
            entry.empresaApiId = m_empresaId;
        if (!entry.sucursalApiId)
            entry.sucursalApiId = m_sucursalId;
        written = m_session.replaceId(rowOf(entry, entry.id));
        if (!written)
            remember(rows, key, std::nullopt, std::nullopt, ValueRow{storedId, {}}); // the row is gone
    } else {
        entry.*previous = 0.0;
        entry.id.reset();
        written = m_session.insertId(rowOf(entry, std::nullopt));
    }
    return written;
}

std::optional<qint64> CataloguePageUpsert::upsertStock(ExistenciaPublicacion entry) {
    const QString almacen = ExistenciaArtDao::warehouseOf(entry);
    entry.claveAlmacen = almacen;
    const Key key{entry.claveArticulo.value_or(QString()), almacen};

    const std::optional<qint64> written =
        upsertValue(m_stock, key, entry, &ExistenciaPublicacion::existAnterior, ExistenciaArtDao::rowOf);
    if (written) {
        remember(m_stock, key, entry.empresaApiId, entry.sucursalApiId, ValueRow{*written, entry.existencia});
        // A row that now differs stays pending (same transaction) until the platform accepts it.
        if (!entry.existencia || *entry.existencia != entry.existAnterior.value_or(0.0))
            PendientePublicacionDao::markIn(m_session, key.first, PendientePublicacionDao::Kind::stock, almacen,
                                            entry.empresaApiId.value_or(m_empresaId),
                                            entry.sucursalApiId.value_or(m_sucursalId));
    }
    return written;
}

qint64 CataloguePageUpsert::upsertPrice(PrecioPublicacion entry) {
    const Key key{entry.claveArticulo.value_or(QString()), entry.claveListaPrecio.value_or(QString())};
    const std::optional<qint64> written =
        upsertValue(m_prices, key, entry, &PrecioPublicacion::precioAnterior, PrecioArticulosDao::rowOf);
    if (!written)
        return 0;
    if (entry.precio.value_or(0.0) != entry.precioAnterior.value_or(0.0))
        PendientePublicacionDao::markIn(m_session, key.first, PendientePublicacionDao::Kind::price, key.second,
                                        entry.empresaApiId.value_or(0), entry.sucursalApiId.value_or(0));
    // The price write stores 0 for an absent company or branch and 0.0 for an absent price.
    remember(m_prices, key, entry.empresaApiId.value_or(0), entry.sucursalApiId.value_or(0),
             ValueRow{*written, entry.precio.value_or(0.0)});
    return *written;
}

} // namespace corvane
