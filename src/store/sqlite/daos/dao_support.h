#pragma once

#include "store/sqlite/ordering_term.h"
#include "store/sqlite/sql_session.h"
#include "store/sqlite/sql_table.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

namespace corvane::daoSupport {

// "?, ?, ?" for `count` parameters.
inline QString placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The time the writers stamp on a row, as the epoch seconds that are stored (no time-zone
// conversion on the way).
inline QVariant nowSeconds() {
    return QVariant::fromValue<qint64>(QDateTime::currentSecsSinceEpoch());
}

// A date-time to write, or the current time when there is none.
inline QVariant dateOrNow(const std::optional<QDateTime> &value) {
    return value ? QVariant::fromValue(*value) : nowSeconds();
}

// The text that messages show for an absent text (as the store has always shown it).
inline QString orNull(const std::optional<QString> &text) {
    return text ? *text : QStringLiteral("null");
}

// The changed-row condition of a value column and its previous-value column. The two
// null cases are spelt out because a comparison with NULL is never true in SQL.
inline QString changedCondition(const QString &value, const QString &previous) {
    return QStringLiteral("((") + value + QStringLiteral(" IS NULL AND ") + previous +
           QStringLiteral(" IS NOT NULL) OR (") + value + QStringLiteral(" IS NOT NULL AND ") + previous +
           QStringLiteral(" IS NULL) OR NOT (") + value + QStringLiteral(" = ") + previous + QStringLiteral("))");
}

// The rows of a per-article value table (stock per warehouse, price per price list) for a
// company and branch, in id order: of one article when `claveArticulo` is not empty, only
// the changed ones (`changed`, the table's changed-row condition) when `onlyChanged`.
inline QList<SqlRow> valueRowsIn(SqlSession &session, const SqlTable &table, const QString &changed,
                                 const QString &claveArticulo, qint64 empresaId, qint64 sucursalId, bool onlyChanged) {
    QString sql = QStringLiteral("SELECT * FROM \"") + table.name() +
                  QStringLiteral("\" WHERE \"empresa_api_id\" = ? AND \"sucursal_api_id\" = ?");
    QVariantList params{empresaId, sucursalId};
    if (!claveArticulo.isEmpty()) {
        sql += QStringLiteral(" AND \"clave_articulo\" = ?");
        params << claveArticulo;
    }
    if (onlyChanged)
        sql += QStringLiteral(" AND ") + changed;
    return session.select(sql + orderByClause({termAsc(table, QStringLiteral("id"))}), params);
}

// The changed rows of such a table whose article key is one of `clavesArticulo`, in one read
// (none, and no read, for no keys), in id order.
inline QList<SqlRow> changedValueRowsIn(SqlSession &session, const SqlTable &table, const QString &changed,
                                        const QStringList &clavesArticulo, qint64 empresaId, qint64 sucursalId) {
    if (clavesArticulo.isEmpty())
        return {};
    QVariantList params{empresaId, sucursalId};
    for (const QString &clave : clavesArticulo)
        params << clave;
    const QString sql = QStringLiteral("SELECT * FROM \"") + table.name() +
                        QStringLiteral("\" WHERE \"empresa_api_id\" = ? AND \"sucursal_api_id\" = ? AND "
                                       "\"clave_articulo\" IN (") +
                        placeholders(clavesArticulo.size()) + QStringLiteral(") AND ") + changed +
                        orderByClause({termAsc(table, QStringLiteral("id"))});
    return session.select(sql, params);
}

// Stores the records whose key (`key`) is not stored yet for the company and branch and
// answers how many it stored; a record without company or branch takes the given ones. One
// write lock for the list; a failure keeps what was stored before it. `Dao` reads by key
// (getByClaveIn) and inserts (saveIn of a record without id).
template <typename Dao, typename Record>
int storeNewKeysIn(SqlSession &session, std::vector<Record> &records, qint64 empresaId, qint64 sucursalId,
                   std::optional<QString> Record::*key) {
    if (records.empty())
        return 0;
    return session.batch([&] {
        int stored = 0;
        for (Record &record : records) {
            if (!record.empresaApiId)
                record.empresaApiId = empresaId;
            if (!record.sucursalApiId)
                record.sucursalApiId = sucursalId;
            if (Dao::getByClaveIn(session, (record.*key).value_or(QString()), sucursalId, empresaId))
                continue;
            record.id.reset();
            if (Dao::saveIn(session, record))
                ++stored;
        }
        return stored;
    });
}

} // namespace corvane::daoSupport
