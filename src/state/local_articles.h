#pragma once

#include "core/constants/enums.h"
#include "records/articulo.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

class AppStores;

// A local row read by key: found, absent, or a read that failed (the caller then writes
// nothing).
struct LocalArticleRead {
    std::optional<Articulo> row;
    bool failed = false;
    QString error;
};

// The local articles of the session's company and branch (read at each call) in the store of
// the operating mode: Firebird when `useSyncService` is on, else SQLite. Every read and write
// is scoped to that company and branch; a row is found by key, never by an id from elsewhere.
class LocalArticles {
public:
    LocalArticles(AppStores &stores, bool useSyncService)
        : m_stores(stores)
        , m_firebird(useSyncService) {}

    // Live (not deleted) or deleted row of the key with its stock and price rows.
    QCoro::Task<LocalArticleRead> byClave(QString clave, bool eliminado = false);
    // One page (counted from 1) of the live rows chosen for partial sync whose name (SQLite:
    // name, key or SKU) contains the search. Store errors reach the caller.
    QCoro::Task<std::vector<Articulo>> partialPage(int pageSize, int page, QString search,
                                                   std::optional<QString> categoria = std::nullopt,
                                                   std::optional<QString> departamento = std::nullopt,
                                                   Existencias existencias = Existencias::todas);
    // Live rows (only those chosen for partial sync when `syncParcial`). Store errors reach
    // the caller.
    QCoro::Task<qint64> count(bool syncParcial);
    // Writes the article over the live row of its key (inserted when there is none and
    // `insertWhenMissing`), stamped with the session's company and branch. The written article,
    // or none when nothing was written (a failed read, no row, a failed write).
    QCoro::Task<std::optional<Articulo>> writeByClave(Articulo articulo, bool insertWhenMissing);

    bool firebird() const { return m_firebird; }

private:
    AppStores &m_stores;
    bool m_firebird;
};

} // namespace corvane
