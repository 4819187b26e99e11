/*
 * Creates the database objects, runs the SQLite migration once and closes everything at the end.
 * The first migrate call does the work through an AsyncValue, and later calls wait on that same
 * value.
 */
#include "state/app_stores.h"

#include "store/firebird/firebird_bd.h"
#include "store/firebird/firebird_service.h"
#include "store/sqlite/corvane_erp_bd.h"

#include <QCoro/QCoroSignal>

namespace corvane {

AppStores::AppStores()
    : m_sqlite(std::make_shared<CorvaneErpBd>())
    , m_firebird(std::make_shared<FirebirdBD>())
    , m_firebirdService(std::make_unique<FirebirdService>(*m_firebird))
    , m_migration(std::make_unique<AsyncValue<bool>>()) {}

AppStores::~AppStores() = default;

void AppStores::rebuildFirebirdService() {
    // The old service is destroyed here, so references obtained earlier from firebirdService()
    // become invalid.
    m_firebirdService = std::make_unique<FirebirdService>(*m_firebird);
}

QCoro::Task<bool> AppStores::migrate() {
    if (!m_migrationStarted) {
        // Set before suspending, so a call made meanwhile takes the waiting path below.
        m_migrationStarted = true;
        const std::optional<bool> done = co_await m_migration->load(runMigration());
        co_return done.value_or(false);
    }
    AsyncValue<bool> *migration = m_migration.get();
    // The state is checked again after each change signal, and a finished migration is not waited
    // for.
    while (migration->isLoading())
        co_await qCoro(migration, &AsyncValueBase::changed);
    co_return migration->hasValue();
}

QCoro::Task<bool> AppStores::runMigration() {
    m_migrationDb = std::make_unique<CorvaneErpBd>();
    co_await m_migrationDb->customSelect(QStringLiteral("SELECT 1;"));
    co_return true;
}

QCoro::Task<void> AppStores::close() {
    // A second call returns at once, even if the first is still closing.
    if (m_closed)
        co_return;
    m_closed = true;
    // A held connection is detached (within its limit); a pending attach is not waited for.
    co_await m_firebird->dispose();
    m_firebird->close();
    if (m_migrationDb)
        co_await m_migrationDb->close();
    co_await m_sqlite->close();
}

} // namespace corvane
