#pragma once

#include "records/articulo_simple.h"
#include "records/pagina_pendientes.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

class CorvaneErpBd;
class SqlSession;

// Price-and-stock changes that the platform has not accepted yet
// (publicaciones_pendientes_table, the program's own table). The upsert of a stock or price
// row whose write makes it differ marks the row here in the same transaction; the mark goes
// only once the platform accepted a push of the value that is still stored. Keys: the
// article key, the kind ("E" stock, "P" price) and the row's warehouse or price-list key as
// stored. Errors reach the caller (SqliteError).
class PendientePublicacionDao {
public:
    static constexpr int pageSize = 50;
    enum class Kind { stock, price };
    // One mark as markIn takes it. With `unlessWaiting`, a mark that is stored already is left
    // out instead of ignored, so that it takes no number of the table's sequence.
    struct Mark {
        QString claveArticulo;
        Kind kind = Kind::stock;
        QString clave;
        qint64 empresaId = 0;
        qint64 sucursalId = 0;
        bool unlessWaiting = false;
    };

    explicit PendientePublicacionDao(CorvaneErpBd &db)
        : m_db(db) {}

    // Marks every row of the entry's changed lists.
    QCoro::Task<> mark(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId);
    // Removes the marks of the entry's rows whose stored value is still the entry's.
    QCoro::Task<> clear(ArticuloSimple entry, qint64 empresaId, qint64 sucursalId);
    // One page (50 article keys after `after`) of pending rows with their stored values, for
    // the articles not marked deleted whose `actualizado` is false (only those chosen for
    // partial sync with `syncParcial`), as the difference query chooses them.
    QCoro::Task<PaginaPendientes> getPage(qint64 empresaId, qint64 sucursalId, bool syncParcial,
                                          std::optional<QString> after);

    // The table, as the schema creates it.
    static QString createTableSql();

    // Worker-side forms.
    static void markIn(SqlSession &session, const QString &claveArticulo, Kind kind, const QString &clave,
                       qint64 empresaId, qint64 sucursalId);
    // The marks in their order, as that many markIn calls would leave the table (same ids),
    // several to a statement.
    static void markAllIn(SqlSession &session, const std::vector<Mark> &marks);
    static void markEntryIn(SqlSession &session, const ArticuloSimple &entry, qint64 empresaId, qint64 sucursalId);
    static void clearEntryIn(SqlSession &session, const ArticuloSimple &entry, qint64 empresaId, qint64 sucursalId);
    static PaginaPendientes pageIn(SqlSession &session, qint64 empresaId, qint64 sucursalId, bool syncParcial,
                                   const std::optional<QString> &after);

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
