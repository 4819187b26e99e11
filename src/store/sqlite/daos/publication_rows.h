#pragma once

#include "store/sqlite/sql_row.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

class SqlSession;
class SqlTable;

// The reads shared by the per-article publication tables (stock per warehouse, price per
// price list). Both keep the company, branch and article key of a row and a value with its
// previous value; `changed` is the table's changed-row condition. Rows come in id order.
namespace publicationRows {

// The rows of a company and branch; of one article when `claveArticulo` is not empty; only
// the changed ones when `onlyChanged`.
QList<SqlRow> listIn(SqlSession &session, const SqlTable &table, const QString &changed, const QString &claveArticulo,
                     qint64 empresaId, qint64 sucursalId, bool onlyChanged);

// The changed rows of a company and branch whose article key is one of `clavesArticulo`, in
// one read (none, and no read, for no keys).
QList<SqlRow> changedOfArticlesIn(SqlSession &session, const SqlTable &table, const QString &changed,
                                  const QStringList &clavesArticulo, qint64 empresaId, qint64 sucursalId);

} // namespace publicationRows

} // namespace corvane
