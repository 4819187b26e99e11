/*
 * Builds and runs the reads that tables with a company, a branch, an article key and a changed-row
 * condition have in common. Both reads start from the same company and branch filter, add their
 * own conditions and end with the order by id. Table name and changed condition are joined into
 * the SQL as text, while keys and ids are bound.
 */
#include "store/sqlite/daos/publication_rows.h"

#include "store/sqlite/daos/dao_support.h"
#include "store/sqlite/ordering_term.h"
#include "store/sqlite/sql_session.h"
#include "store/sqlite/sql_table.h"

namespace corvane::publicationRows {

namespace {

QString selectOfBranch(const SqlTable &table) {
    return QStringLiteral("SELECT * FROM \"") + table.name() +
           QStringLiteral("\" WHERE \"empresa_api_id\" = ? AND \"sucursal_api_id\" = ?");
}

QString byId(const SqlTable &table) {
    return orderByClause({termAsc(table, QStringLiteral("id"))});
}

} // namespace

QList<SqlRow> listIn(SqlSession &session, const SqlTable &table, const QString &changed, const QString &claveArticulo,
                     qint64 empresaId, qint64 sucursalId, bool onlyChanged) {
    QString sql = selectOfBranch(table);
    // The values must follow the order of the question marks: company, branch, then the article
    // key if there is one. The changed condition gets no value, so it must not hold a placeholder.
    QVariantList params{empresaId, sucursalId};
    if (!claveArticulo.isEmpty()) {
        sql += QStringLiteral(" AND \"clave_articulo\" = ?");
        params << claveArticulo;
    }
    if (onlyChanged)
        sql += QStringLiteral(" AND ") + changed;
    return session.select(sql + byId(table), params);
}

QList<SqlRow> changedOfArticlesIn(SqlSession &session, const SqlTable &table, const QString &changed,
                                  const QStringList &clavesArticulo, qint64 empresaId, qint64 sucursalId) {
    if (clavesArticulo.isEmpty())
        return {};
    QVariantList params{empresaId, sucursalId};
    // Keys A and B give the values company, branch, A, B, matching the two leading placeholders
    // and the two in the IN list.
    for (const QString &clave : clavesArticulo)
        params << clave;
    const QString sql = selectOfBranch(table) + QStringLiteral(" AND \"clave_articulo\" IN (") +
                        daoSupport::placeholders(clavesArticulo.size()) + QStringLiteral(") AND ") + changed +
                        byId(table);
    return session.select(sql, params);
}

} // namespace corvane::publicationRows
