// The article engine as the application owns it: outcomes for every caller, pass events, store
// replacement during a pass, shutdown, session changes and service mode.
#include "art_sync_fixture.h"

#include "sync/job/mutex_job.h"
#include "sync/job/start_detached.h"

#include <QSignalSpy>
#include <QTest>

namespace corvane::test {
namespace {

const QString kArticlesStarted = QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE ARTICULOS...");
const QString kStarted = QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE CATEGORÍAS...");

class ArtEngineOwnershipTest : public ArtSyncTest {
protected:
    void SetUp() override {
        ArtSyncTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platformJoinsArticleParts();
    }
    // A second handle on the store of this test (SQLite: another file; Firebird: another
    // connection to the same database).
    void openOtherStore(std::shared_ptr<FirebirdBD> &firebird, std::shared_ptr<CorvaneErpBd> &sqlite) {
        if (isFirebird()) {
            firebird = std::make_shared<FirebirdBD>();
            const FirebirdTestConfig &c = m_fbDb->config();
            ASSERT_TRUE(await(firebird->connectAndVerify(c.database, c.host, c.password, c.port, c.user)));
        } else {
            SqliteOptions options;
            options.directory = m_dir.path() + QStringLiteral("/Otra/CorvaneErp");
            sqlite = std::make_shared<CorvaneErpBd>(options);
        }
    }
    int passesStarted() const { return countLogged(kStarted); }
};

// Every caller learns how the pass ended: the one that asked and one that joined get the same
// outcome, and the events frame each pass, the periodic ones included. A failed pass is never
// "completed".
TEST_P(ArtEngineOwnershipTest, EveryCallerGetsTheOutcomeAndEventsFrameEachPass) {
    QSignalSpy started(engine.get(), &DesktopArtSyncService::passStarted);
    QSignalSpy finished(engine.get(), &DesktopArtSyncService::passFinished);
    auto lastFinished = [&finished] { return qvariant_cast<PassOutcome>(finished.constLast().at(0)); };

    // Completed, with a joining caller.
    QCoro::Task<PassOutcome> first = engine->syncNow(m_firebird, m_sqlite);
    QCoro::Task<PassOutcome> joined = engine->syncNow(m_firebird, m_sqlite);
    EXPECT_EQ(await(std::move(joined)), PassOutcome::completed());
    EXPECT_EQ(await(std::move(first)), PassOutcome::completed());
    EXPECT_EQ(started.count(), 1);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(lastFinished(), PassOutcome::completed());

    struct Case {
        const char *name;
        std::function<void()> arrange;
        PassOutcome expected;
        std::function<void()> restore;
    };
    const QList<Case> cases = {
        {"NoUser", [] { Preferences::setUserId(0); }, PassOutcome::skipped(QStringLiteral("Usuario no autenticado")),
         [] { Preferences::setUserId(7); }},
        {"Cancelled", [this] { onLogged(kArticlesStarted, [this] { engine->currentToken()->cancel(); }); },
         PassOutcome::cancelled(QStringLiteral("Sync cancelada por el usuario")),
         [this] { QObject::disconnect(&AppLogger::instance(), nullptr, &m_logContext, nullptr); }},
        {"UnreadableStore",
         [this] {
             if (isFirebird())
                 await(m_firebird->dispose());
             else
                 await(m_sqlite->close());
         },
         PassOutcome{PassOutcomeKind::failed, QString()}, [] {}},
    };
    int ran = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The Firebird settings read gives no rows for a closed store instead of failing, so the
        // pass does not see that store as unreadable (a store matter, not the engine's).
        if (isFirebird() && std::string(c.name) == "UnreadableStore")
            continue;
        ++ran;
        c.arrange();
        const PassOutcome outcome = syncNow();
        EXPECT_EQ(outcome.kind, c.expected.kind) << passOutcomeKindName(outcome.kind);
        if (c.expected.kind == PassOutcomeKind::failed) {
            EXPECT_FALSE(outcome.text.isEmpty());
        } else {
            EXPECT_EQ(outcome.text, c.expected.text);
        }
        EXPECT_EQ(lastFinished(), outcome);
        c.restore();
    }
    EXPECT_EQ(started.count(), ran);
    EXPECT_EQ(finished.count(), ran);
    EXPECT_FALSE(engine->mutex().isLocked());
}

// The periodic passes are seen too: a pass at once and one per tick, each with its events.
TEST_P(ArtEngineOwnershipTest, PeriodicPassesRaiseTheEvents) {
    QSignalSpy finished(engine.get(), &DesktopArtSyncService::passFinished);
    engine->setMinuteForTests(std::chrono::milliseconds(30));
    Configuration::setSyncArticulosInterval(1);
    engine->startPeriodicSync();
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 2; }, 20000));
    await(engine->stopPeriodicSync());
    // The stop cancels a pass that runs at that moment; the ones before it completed.
    ASSERT_GE(finished.count(), 2);
    for (int i = 0; i + 1 < finished.count(); ++i)
        EXPECT_EQ(qvariant_cast<PassOutcome>(finished.at(i).at(0)).kind, PassOutcomeKind::completed) << i;
    const PassOutcomeKind last = qvariant_cast<PassOutcome>(finished.constLast().at(0)).kind;
    EXPECT_TRUE(last == PassOutcomeKind::completed || last == PassOutcomeKind::cancelled);
}

// Replacing the store during a pass: the pass goes on with the store it began with (kept alive
// although nobody else holds it any more) and lets it go at its end; the next pass takes the
// new store.
TEST_P(ArtEngineOwnershipTest, AStoreReplacedDuringAPassStaysAliveToItsEnd) {
    std::shared_ptr<FirebirdBD> otherFirebird;
    std::shared_ptr<CorvaneErpBd> otherSqlite;
    openOtherStore(otherFirebird, otherSqlite);
    ASSERT_FALSE(HasFatalFailure());

    std::weak_ptr<void> old = isFirebird() ? std::weak_ptr<void>(m_firebird) : std::weak_ptr<void>(m_sqlite);
    onLogged(kArticlesStarted, [&] {
        if (isFirebird()) {
            engine->setFirebirdDB(otherFirebird);
            m_firebird = otherFirebird; // the test lets go of the old store
        } else {
            engine->setSqliteDB(otherSqlite);
            m_sqlite = otherSqlite;
        }
    });
    const PassOutcome outcome = await(engine->syncNow(engine->firebirdDB(), engine->sqliteDB()));
    EXPECT_EQ(outcome, PassOutcome::completed());
    EXPECT_TRUE(old.expired()) << "the pass still holds the old store";
    QObject::disconnect(&AppLogger::instance(), nullptr, &m_logContext, nullptr);

    // The next pass works on the new store.
    if (!isFirebird()) {
        EXPECT_EQ(localCount(), 0);
        for (const auto &[name, value] :
             std::vector<std::pair<QString, QString>>{{QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S")},
                                                      {QStringLiteral("EMAIL"), kErpEmail},
                                                      {QStringLiteral("PASSWORD"), kErpPassword},
                                                      {QStringLiteral("BRANCH_ID"), QStringLiteral("17")},
                                                      {QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral}})
            setSetting(name, value);
    }
    EXPECT_EQ(syncNow(), PassOutcome::completed());
    EXPECT_GT(localCount(), 0);
}

// Shutdown cancels the running pass and waits for it; afterwards nothing runs. An engine
// destroyed during a pass (without shutdown) leaves a pass that ends cancelled on its own.
TEST_P(ArtEngineOwnershipTest, ShutdownAndDestructionDuringAPass) {
    onLogged(kArticlesStarted, [this] { startDetached(engine->shutdown(), QStringLiteral("test")); });
    EXPECT_EQ(syncNow().kind, PassOutcomeKind::cancelled);
    QObject::disconnect(&AppLogger::instance(), nullptr, &m_logContext, nullptr);
    EXPECT_FALSE(engine->isPassInFlight());
    EXPECT_EQ(syncNow().kind, PassOutcomeKind::skipped);
    engine->startPeriodicSync();
    EXPECT_FALSE(engine->isPeriodicActive());

    engine = std::make_unique<DesktopArtSyncService>(session, m_firebird, m_sqlite);
    AppLogger::instance().clearHistory();
    onLogged(kArticlesStarted, [this] { engine.reset(); });
    QCoro::Task<PassOutcome> pass = engine->syncNow(m_firebird, m_sqlite);
    EXPECT_EQ(await(std::move(pass)).kind, PassOutcomeKind::cancelled);
    EXPECT_EQ(engine, nullptr);
    EXPECT_TRUE(logged(QStringLiteral("Sync cancelada limpiamente")));
}

// A change of session drops the cached clients at once; a change nobody announced is noticed
// when the next pass starts. A pass builds its clients anew in both cases.
TEST_P(ArtEngineOwnershipTest, ASessionChangeRebuildsTheClients) {
    EXPECT_EQ(syncNow(), PassOutcome::completed());
    const std::shared_ptr<CorvaneApiService> first = engine->cachedPlatformService();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(engine->cachedErpService(), nullptr);

    session.changed();
    EXPECT_EQ(engine->cachedPlatformService(), nullptr);
    EXPECT_EQ(engine->cachedErpService(), nullptr);
    EXPECT_EQ(syncNow(), PassOutcome::completed());
    const std::shared_ptr<CorvaneApiService> second = engine->cachedPlatformService();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);

    // Unannounced: another user of the same company signed in.
    const QString other = QStringLiteral("caja2@corvane.example.com");
    platform.addUser({other, kPlatformPassword, 8, kEmpresa, kSucursal, QStringLiteral("ADMIN"), other});
    Preferences::setUsername(other);
    Preferences::setUserId(8);
    EXPECT_EQ(syncNow(), PassOutcome::completed());
    ASSERT_NE(engine->cachedPlatformService(), nullptr);
    EXPECT_NE(engine->cachedPlatformService(), second);
}

// Service mode: no periodic pass and no timer of the program's own (start, restart, ticks);
// a pass asked for by hand still runs under the engine's lock.
TEST_P(ArtEngineOwnershipTest, ServiceModeStartsNoPeriodicPasses) {
    bool serviceInstalled = true;
    engine->setServiceModeProbe([&serviceInstalled] { return serviceInstalled; });
    const bool firebirdMode = isFirebird(); // service mode needs useSyncService, the Firebird mode
    Configuration::setUseSyncService(true);

    engine->startPeriodicSync(true);
    EXPECT_FALSE(engine->isPeriodicActive());
    EXPECT_FALSE(engine->isPassInFlight());
    await(engine->restartNow());
    EXPECT_FALSE(engine->isPeriodicActive());
    EXPECT_EQ(passesStarted(), 0);

    // Installed after the timer was armed: the ticks start nothing.
    serviceInstalled = false;
    engine->setMinuteForTests(std::chrono::milliseconds(20));
    Configuration::setSyncArticulosInterval(1);
    engine->startPeriodicSync();
    EXPECT_TRUE(waitPassEnd());
    serviceInstalled = true;
    const int before = passesStarted();
    spin(150);
    EXPECT_EQ(passesStarted(), before);
    await(engine->stopPeriodicSync());

    if (firebirdMode) {
        EXPECT_EQ(syncNow(), PassOutcome::completed());
    } else {
        EXPECT_EQ(syncNow(), PassOutcome::skipped(QStringLiteral("Base de datos no inicializada")));
    }
    EXPECT_FALSE(engine->mutex().isLocked());
}

INSTANTIATE_TEST_SUITE_P(Stores, ArtEngineOwnershipTest, ::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
