#pragma once

#include "core/settings/configuracion.h"
#include "store/sqlite/tables/configuraciones_table.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

class CorvaneErpBd;
class SqlSession;

// The settings rows of the local store (configuraciones_table), per company and branch.
//
// The values of the ERP secrets "PASSWORD", "ACCESS_TOKEN" and "UPDATE_TOKEN" are stored
// enciphered (OpenEncrypter) and handed out in clear; a stored value that does not
// decipher (a row written before) is handed out as it stands. The write check runs on
// the clear value, and its error text never shows a secret. Errors reach the caller.
class ConfiguracionesDao {
public:
    explicit ConfiguracionesDao(CorvaneErpBd &db)
        : m_db(db) {}

    // Every row, or those of a company and/or a branch, in id order.
    QCoro::Task<std::vector<Configuracion>> getList(std::optional<qint64> empresaApiId = std::nullopt,
                                                    std::optional<qint64> sucursalApiId = std::nullopt);
    // The one row of a name (exact), company and branch; none when there is none; an
    // error when several match.
    QCoro::Task<std::optional<Configuracion>> getByName(QString nombre, qint64 empresaApiId, qint64 sucursalApiId);
    QCoro::Task<std::optional<Configuracion>> getByID(qint64 id);
    // Insert without id (the stored row with its new id); with an id, a replace of that
    // row, read back (none when no row has that id). A row without a date keeps the
    // stored date.
    QCoro::Task<std::optional<Configuracion>> save(Configuracion row);
    // In one transaction, `save` of each row in order; how many saves gave a row. Any
    // failure stores none of them.
    QCoro::Task<int> masiveSave(std::vector<Configuracion> rows);
    // In one transaction: the row of the same name, company and branch (0 for an absent
    // one) takes the stored id, then `save`. The insert-or-update by name.
    QCoro::Task<std::optional<Configuracion>> saveDataResponsive(Configuracion row);
    // The number of rows deleted (0 or 1).
    QCoro::Task<qint64> deleteById(qint64 id);

    // Row to record, the stored value as it stands (deciphering is done by the reads).
    static Configuracion convertTo(const ConfiguracionesTableData &row);

    // Worker-side forms, for jobs of the database object.
    static std::vector<Configuracion> getListIn(SqlSession &session, std::optional<qint64> empresaApiId,
                                                std::optional<qint64> sucursalApiId);
    static std::optional<Configuracion> getByNameIn(SqlSession &session, const QString &nombre, qint64 empresaApiId,
                                                    qint64 sucursalApiId);
    static std::optional<Configuracion> getByIDIn(SqlSession &session, qint64 id);
    static std::optional<Configuracion> saveIn(SqlSession &session, const Configuracion &row);
    static int masiveSaveIn(SqlSession &session, const std::vector<Configuracion> &rows);
    static std::optional<Configuracion> saveDataResponsiveIn(SqlSession &session, Configuracion row);
    static qint64 deleteByIdIn(SqlSession &session, qint64 id);

private:
    CorvaneErpBd &m_db;
};

} // namespace corvane
