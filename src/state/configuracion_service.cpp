/*
 * Wraps the settings DAO so that its exceptions reach callers as an error text or an empty list.
 * Each operation returns from inside its try block when the DAO answers; a handler only keeps the
 * exception, and the code after the block turns it into text and prints it.
 */
#include "state/configuracion_service.h"

#include "core/log/debug_output.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "store/sqlite/sql_session.h"

#include <exception>
#include <vector>

namespace corvane {

namespace {

// Rethrows the kept exception to recover its type and text. The pointer must not be null, which
// holds because the callers get past their try block only through a handler.
QString caughtText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Error desconocido");
    }
}

} // namespace

QCoro::Task<QList<Configuracion>> ConfiguracionService::getList(qint64 empresaId, qint64 sucursalId) {
    std::exception_ptr error;
    try {
        const std::vector<Configuracion> rows = co_await m_db.configuracionesDao().getList(empresaId, sucursalId);
        co_return QList<Configuracion>(rows.begin(), rows.end());
    } catch (...) {
        error = std::current_exception();
    }
    DebugOutput::print(caughtText(error));
    co_return QList<Configuracion>{};
}

QCoro::Task<SettingsResult<Configuracion>> ConfiguracionService::saveData(Configuracion row) {
    std::exception_ptr error;
    try {
        const std::optional<Configuracion> saved = co_await m_db.configuracionesDao().save(std::move(row));
        // An empty answer is a failure too, though nothing was thrown, so it gets its own fixed
        // text and is not printed.
        if (!saved)
            co_return SettingsResult<Configuracion>{kNotSaved, std::nullopt};
        co_return SettingsResult<Configuracion>{std::nullopt, saved};
    } catch (...) {
        error = std::current_exception();
    }
    const QString text = caughtText(error);
    DebugOutput::print(text);
    co_return SettingsResult<Configuracion>{text, std::nullopt};
}

QCoro::Task<SettingsResult<bool>> ConfiguracionService::deleteData(Configuracion row) {
    std::exception_ptr error;
    try {
        // A row without id asks for id 0; when that deletes nothing, the caller gets kNotDeleted.
        const qint64 deleted = co_await m_db.configuracionesDao().deleteById(row.id.value_or(0));
        if (deleted < 1)
            co_return SettingsResult<bool>{kNotDeleted, false};
        co_return SettingsResult<bool>{std::nullopt, true};
    } catch (...) {
        error = std::current_exception();
    }
    const QString text = caughtText(error);
    DebugOutput::print(text);
    co_return SettingsResult<bool>{text, false};
}

QCoro::Task<SettingsResult<bool>> ConfiguracionService::masiveSaveData(QList<Configuracion> rows) {
    std::exception_ptr error;
    try {
        // Look-ups and saves in one job of the database object: nothing interleaves with them.
        std::vector<Configuracion> given(rows.begin(), rows.end());
        const qsizetype count = rows.size();
        // The job is made apart from the awaiting statement (a capturing lambda inside a co_await
        // expression is miscompiled by g++ 12).
        auto job = [given = std::move(given)](SqlSession &session) mutable {
            // The job owns its copy of the rows and is mutable because it writes the ids found
            // into them before saving.
            for (Configuracion &row : given) {
                // A missing company or branch is looked up as 0, but the row itself keeps its
                // empty field.
                const std::optional<Configuracion> stored = ConfiguracionesDao::getByNameIn(
                    session, row.nombre, row.empresaApiId.value_or(0), row.sucursalApiId.value_or(0));
                // Taking the stored id makes the save replace that row instead of adding a second
                // one. Without a match the row keeps the id it came with.
                if (stored)
                    row.id = stored->id;
            }
            return ConfiguracionesDao::masiveSaveIn(session, given);
        };
        const int saved = co_await m_db.run(std::move(job));
        // A short count is an error even without an exception: 3 rows given and 2 reported saved
        // answers kNotAllSaved.
        if (saved != count)
            co_return SettingsResult<bool>{kNotAllSaved, false};
        co_return SettingsResult<bool>{std::nullopt, true};
    } catch (...) {
        error = std::current_exception();
    }
    const QString text = caughtText(error);
    DebugOutput::print(text);
    co_return SettingsResult<bool>{text, false};
}

} // namespace corvane
