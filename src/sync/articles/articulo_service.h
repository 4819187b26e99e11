#pragma once

#include "core/helpers/base_service.h"
#include "records/articulo.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace corvane {

class CorvaneErpBd;

// The local articles of the company and branch of the session (read when the service is made)
// in the SQLite database, for the providers: count, upsert by key, read by key. No operation
// throws: a failure is written to the console and gives none. The service must outlive its
// tasks; the database is the caller's.
class ArticuloService : public BaseService {
    Q_OBJECT
public:
    explicit ArticuloService(QObject *parent = nullptr)
        : BaseService(parent) {}

    // Articles not marked deleted (only those chosen for partial sync when the filter is true).
    QCoro::Task<std::optional<qint64>> getCount(CorvaneErpBd &db, std::optional<bool> syncParcial);
    // Upsert: an article without id takes the id of the live local article of its key, so a
    // known key is replaced instead of stored twice. The stored article.
    QCoro::Task<std::optional<Articulo>> updateArticulo(Articulo articulo, CorvaneErpBd &db);
    // The live local article of the key with its stock and price rows.
    QCoro::Task<std::optional<Articulo>> getLocalArticuloByClave(QString clave, CorvaneErpBd &db);
};

} // namespace corvane
