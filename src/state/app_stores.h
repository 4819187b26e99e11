#pragma once

#include "state/async_value.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace corvane {

class CorvaneErpBd;
class FirebirdBD;
class FirebirdService;

// The only owner of the program's database objects: the SQLite database every screen and
// engine shares, the Firebird store and its service, and the second SQLite object on which
// the schema migration runs first.
class AppStores {
public:
    AppStores();
    ~AppStores();
    AppStores(const AppStores &) = delete;
    AppStores &operator=(const AppStores &) = delete;

    CorvaneErpBd &sqlite() { return *m_sqlite; }
    FirebirdBD &firebird() { return *m_firebird; }
    // The same objects for the engines, whose passes keep them alive until they end.
    std::shared_ptr<CorvaneErpBd> sharedSqlite() const { return m_sqlite; }
    std::shared_ptr<FirebirdBD> sharedFirebird() const { return m_firebird; }
    // Snapshots the connection settings and the signed-in company and branch when made.
    FirebirdService &firebirdService() { return *m_firebirdService; }
    // A new service over the same store, with the settings and session as stored now.
    void rebuildFirebirdService();

    // Whether the local database file is migrated: loading while it runs, true when done, the
    // failure's text when it failed.
    AsyncValue<bool> &migration() { return *m_migration; }
    // Opens a second object over the same file and runs "SELECT 1;" on it, which creates or
    // migrates the schema before anything else uses the file. Runs once; later calls await
    // the same answer. True when migrated.
    QCoro::Task<bool> migrate();

    // Closes the databases and detaches Firebird (at the end of the program). A Firebird
    // attach still pending fails at once instead of holding the end.
    QCoro::Task<void> close();

private:
    QCoro::Task<bool> runMigration();

    std::shared_ptr<CorvaneErpBd> m_sqlite;
    std::unique_ptr<CorvaneErpBd> m_migrationDb;
    std::shared_ptr<FirebirdBD> m_firebird;
    std::unique_ptr<FirebirdService> m_firebirdService;
    std::unique_ptr<AsyncValue<bool>> m_migration;
    bool m_migrationStarted = false;
    bool m_closed = false;
};

} // namespace corvane
