#pragma once

#include "records/existencia_publicacion.h"
#include "records/precio_publicacion.h"
#include "store/sqlite/daos/pendiente_publicacion_dao.h"
#include "store/sqlite/sql_row.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

class PartialRow;
class SqlSession;

// The stored rows that the upsert of one page of ERP articles looks up: the articles,
// stock rows and price rows of the page's keys in the batch's company and branch, read
// once when the page starts (inside its write lock) and kept up to date as the page is
// written. Each look-up answers exactly what a query at that moment would: rows written
// earlier in the page are seen, and two stored rows for one key are still an error. A stored
// row that an upsert would leave as it is (every column but the time of the write) is not
// written again, so its triggers do not run and the file does not grow with rewrites. The
// marks of rows waiting for the platform are kept in their order and written together by
// writePending, which the caller runs when the page ends, also when it ends with a failure
// (in the page's transaction); a mark that is stored already is left out then.
class CataloguePageUpsert {
public:
    struct ArticleRow {
        qint64 id = 0;
        bool actualizado = false;
        bool eliminado = false;
        std::optional<SqlRow> stored{}; // the whole row as read, until the page writes it
    };

    CataloguePageUpsert(SqlSession &session, qint64 empresaId, qint64 sucursalId, QStringList clavesArticulo);

    // The stored article of a key, marked deleted or not (the unique key allows one).
    std::optional<ArticleRow> article(const QString &clave) const;
    // Records the article row written for a key in the given company and branch.
    void articleWritten(const QString &clave, qint64 empresaId, qint64 sucursalId, const ArticleRow &row);
    // The replace of a known article (the write check first): none when no row has that id.
    // A row that would stay as it is gets no write and answers its id.
    std::optional<qint64> replaceArticle(const ArticleRow &stored, const PartialRow &row);

    // The upserts of ExistenciaArtDao::syncFromVelnor and PrecioArticulosDao::syncFromVelnor
    // (same keys, previous values, writes and errors), with the look-up answered here.
    std::optional<qint64> upsertStock(ExistenciaPublicacion entry);
    qint64 upsertPrice(PrecioPublicacion entry);

    // Writes the marks made since the last call, in their order (as one statement each would).
    void writePending();

private:
    struct ValueRow {
        qint64 id = 0;
        std::optional<double> value;
        std::optional<SqlRow> stored{}; // the whole row as read, until the page writes it
    };
    using Key = std::pair<QString, QString>; // article key, warehouse or price-list key
    using Rows = QHash<Key, QVector<ValueRow>>;

    static const ValueRow *single(const Rows &rows, const Key &key);
    void remember(Rows &rows, const Key &key, std::optional<qint64> empresaId, std::optional<qint64> sucursalId,
                  const ValueRow &row);
    // The upsert both value tables share: the key's stored row is replaced (its value becomes
    // the previous one; a missing company or branch takes the page's), else the entry is
    // inserted with a previous value of 0.0. The written id; a replaced row that is gone is
    // forgotten. The caller remembers the written row.
    template <typename Entry, typename RowOf>
    std::optional<qint64> upsertValue(Rows &rows, const Key &key, Entry &entry, std::optional<double> Entry::*previous,
                                      RowOf rowOf, bool stampedByWrite);
    void readArticles(const QStringList &claves);
    void readValues(const QStringList &claves);
    // Marks a stock or price entry as waiting for the platform (written by writePending); an
    // entry of the page's company and branch that already waits is not marked again.
    void markPending(bool stock, const Key &key, qint64 empresaId, qint64 sucursalId);

    SqlSession &m_session;
    qint64 m_empresaId;
    qint64 m_sucursalId;
    QHash<QString, ArticleRow> m_articles;
    Rows m_stock;
    Rows m_prices;
    bool m_marksMayWait = false; // some stored value row may be waiting already
    QSet<Key> m_pendingStock;    // entries of the page's company and branch marked by the page
    QSet<Key> m_pendingPrices;
    std::vector<PendientePublicacionDao::Mark> m_marks; // not written yet
};

} // namespace corvane
