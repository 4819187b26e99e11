#include "art_sync_fixture.h"

#include "sync/job/mutex_job.h"
#include "sync/job/start_detached.h"

namespace corvane::test {
namespace {

const QString kStarted = QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE CATEGORÍAS...");
const QString kFinished = QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S");
const QString kSkipped = QStringLiteral("SINCRONIZACIÓN AUTOMÁTICA DE ARTICULOS DESHABILITADA, OMITIENDO...");
const QString kNoUser = QStringLiteral("Usuario no autenticado, omitiendo sync");

class DesktopArtSyncServiceTest : public ArtSyncTest {
protected:
    void SetUp() override {
        ArtSyncTest::SetUp();
        if (IsSkipped())
            return;
        platformJoinsArticleParts();
    }
    int passesStarted() const { return countLogged(kStarted); }
};

// Requests made while a pass runs join it: two sync-now requests and a timer start during a
// pass make one pass, and both requests return when it ends.
TEST_P(DesktopArtSyncServiceTest, RequestsDuringAPassJoinIt) {
    QCoro::Task<PassOutcome> first = engine->syncNow(m_firebird, m_sqlite);
    ASSERT_TRUE(engine->isPassInFlight());
    QCoro::Task<PassOutcome> second = engine->syncNow(m_firebird, m_sqlite);
    await(std::move(second));
    EXPECT_FALSE(engine->isPassInFlight() && engine->currentToken());
    await(std::move(first));
    EXPECT_EQ(passesStarted(), 1);
    EXPECT_EQ(countLogged(kFinished), 1);
    EXPECT_EQ(erp.callsTo(QStringLiteral("categoryList")).size(), 1);
    EXPECT_TRUE(waitPassEnd());
    EXPECT_FALSE(engine->mutex().isLocked());

    // A new request after the end starts a new pass, with a facade built anew. The joining
    // request may already have dropped the first pass's facade, depending on how far that pass
    // had got, so the one cached now can be null.
    const auto facade = engine->cachedErpService();
    syncNow();
    EXPECT_EQ(passesStarted(), 2);
    ASSERT_NE(engine->cachedErpService(), nullptr);
    EXPECT_NE(engine->cachedErpService(), facade);
    EXPECT_NE(engine->cachedPlatformService(), nullptr);
}

// The periodic sync: a pass at once, then one per period; a tick during a pass joins it; stop
// ends the timer and the pass in flight, and nothing runs afterwards.
TEST_P(DesktopArtSyncServiceTest, PeriodicSyncStartsTicksAndStops) {
    // A long period first: the two immediate requests make one pass and no tick comes.
    engine->setMinuteForTests(std::chrono::seconds(30));
    Configuration::setSyncArticulosInterval(1);
    engine->startPeriodicSync(true);
    engine->startPeriodicSync(true); // re-armed: still one timer, one pass
    EXPECT_TRUE(engine->isPeriodicActive());
    EXPECT_EQ(engine->timerInterval(), std::chrono::seconds(30));
    ASSERT_TRUE(waitPassEnd());
    EXPECT_EQ(passesStarted(), 1);

    // A short one: the ticks bring passes one after another.
    engine->setMinuteForTests(std::chrono::milliseconds(40));
    engine->startPeriodicSync(true);
    EXPECT_EQ(engine->timerInterval(), std::chrono::milliseconds(40));

    QElapsedTimer clock;
    clock.start();
    while (passesStarted() < 3 && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GE(passesStarted(), 3);

    await(engine->stopPeriodicSync());
    EXPECT_FALSE(engine->isPeriodicActive());
    EXPECT_FALSE(engine->isPassInFlight());
    EXPECT_TRUE(logged(QStringLiteral("SINCRONIZACION DESKTOP DE ARTICULOS DETENIDO")));
    const int afterStop = passesStarted();
    spin(200);
    EXPECT_EQ(passesStarted(), afterStop);
    EXPECT_FALSE(engine->mutex().isLocked());
}

// Stop with no pass running logs one entry and returns at once; restart with the automatic sync
// off leaves no timer and no pass and clears the last sync date; with it on, a pass and the timer.
TEST_P(DesktopArtSyncServiceTest, StopAndRestart) {
    await(engine->stopPeriodicSync());
    EXPECT_EQ(allMessages(), QStringList{QStringLiteral("SINCRONIZACION DESKTOP DE ARTICULOS DETENIDO")});

    syncNow();
    ASSERT_TRUE(DesktopArtSyncService::getLastSyncDate().has_value());

    setSetting(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("N"));
    AppLogger::instance().clearHistory();
    await(engine->restartNow());
    EXPECT_FALSE(engine->isPeriodicActive());
    EXPECT_FALSE(engine->isPassInFlight());
    EXPECT_FALSE(DesktopArtSyncService::getLastSyncDate().has_value());
    EXPECT_EQ(engine->cachedErpService(), nullptr);
    EXPECT_EQ(engine->cachedPlatformService(), nullptr);
    EXPECT_TRUE(logged(QStringLiteral("No se lanza sync inmediata")));
    EXPECT_EQ(passesStarted(), 0);

    setSetting(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S"));
    Configuration::setSyncArticulosInterval(15);
    AppLogger::instance().clearHistory();
    await(engine->restartNow());
    EXPECT_TRUE(logged(QStringLiteral("SYNC AUTOMÁTICA HABILITADA")));
    EXPECT_TRUE(logged(QStringLiteral("Timer reanudado cada 15 min")));
    EXPECT_TRUE(engine->isPeriodicActive());
    EXPECT_EQ(engine->timerInterval(), std::chrono::minutes(15));
    ASSERT_TRUE(waitPassEnd());
    EXPECT_EQ(passesStarted(), 1);
    EXPECT_TRUE(DesktopArtSyncService::getLastSyncDate().has_value());
    await(engine->stopPeriodicSync());
}

// Restart cancels the pass in flight and waits for it before starting anew.
TEST_P(DesktopArtSyncServiceTest, RestartCancelsTheRunningPass) {
    onLogged(QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE ARTICULOS..."),
             [this] { startDetached(engine->restartNow(), QStringLiteral("test")); });
    syncNow();
    ASSERT_TRUE(waitPassEnd());
    EXPECT_TRUE(logged(QStringLiteral("CANCELANDO SINCRONIZACION DE ARTICULOS DE VELNOR EN CURSO...")));
    EXPECT_TRUE(logged(QStringLiteral("Sync cancelada limpiamente")));
    EXPECT_EQ(passesStarted(), 2); // the cancelled one and the restarted one
    EXPECT_EQ(countLogged(kFinished), 1);
    await(engine->stopPeriodicSync());
}

// The finished line gives the pass's length in whole seconds, from its start to its end.
TEST_P(DesktopArtSyncServiceTest, FinishedLineGivesThePassLength) {
    onLogged(QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE ARTICULOS..."),
             [this] { advanceClock(std::chrono::seconds(75)); });
    syncNow();
    EXPECT_TRUE(logged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 75S")));
    EXPECT_EQ(countLogged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN ")), 1);
}

// Intervals are clamped to 1..1440 minutes.
TEST_P(DesktopArtSyncServiceTest, IntervalsAreClamped) {
    setSetting(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("N")); // the immediate pass only skips
    const QList<std::pair<int, int>> cases = {{0, 1},       {-5, 1},      {1, 1},        {15, 15},
                                              {1440, 1440}, {1441, 1440}, {100000, 1440}};
    for (const auto &[stored, minutes] : cases) {
        Configuration::setSyncArticulosInterval(stored);
        engine->startPeriodicSync();
        EXPECT_EQ(engine->timerInterval(), std::chrono::minutes(minutes)) << stored;
        ASSERT_TRUE(waitPassEnd());
    }
    await(engine->stopPeriodicSync());
}

// The settings gate: "SYNC_ARTICULOS" off or missing stops an automatic pass but not one started
// by hand; any other value (the empty text, which only Firebird can hold, included) lets both
// run; without a signed-in user neither runs.
TEST_P(DesktopArtSyncServiceTest, SettingsGate) {
    struct Case {
        const char *name;
        std::optional<QString> syncArticulos; // none: no row
        qint64 userId;
        bool automaticRuns;
        bool manualRuns;
    };
    const QList<Case> cases = {
        {"Off", QStringLiteral("N"), 7, false, true},
        {"Missing", std::nullopt, 7, false, true},
        {"Empty", QString(), 7, true, true},
        {"On", QStringLiteral("S"), 7, true, true},
        {"NoUserOn", QStringLiteral("S"), 0, false, false},
        {"NoUserOff", QStringLiteral("N"), 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.syncArticulos && c.syncArticulos->isEmpty() && !isFirebird())
            continue; // the SQLite settings table refuses an empty value
        if (c.syncArticulos)
            setSetting(QStringLiteral("SYNC_ARTICULOS"), *c.syncArticulos);
        else
            removeSetting(QStringLiteral("SYNC_ARTICULOS"));
        Preferences::setUserId(c.userId);

        AppLogger::instance().clearHistory();
        erp.clearCalls();
        engine->startPeriodicSync();
        ASSERT_TRUE(waitPassEnd());
        await(engine->stopPeriodicSync());
        EXPECT_EQ(passesStarted(), c.automaticRuns ? 1 : 0);
        const bool off = c.syncArticulos.value_or(QStringLiteral("N")) == QLatin1String("N");
        EXPECT_EQ(logged(kSkipped), off); // the row is looked at before the user
        EXPECT_EQ(logged(kNoUser), !off && c.userId == 0);
        if (!c.automaticRuns) {
            EXPECT_TRUE(erp.graphCalls().isEmpty());
        }

        AppLogger::instance().clearHistory();
        syncNow();
        EXPECT_EQ(passesStarted(), c.manualRuns ? 1 : 0);
        EXPECT_EQ(logged(kNoUser), c.userId == 0);
        EXPECT_FALSE(logged(kSkipped));
    }
}

// A missing store handle is reported, and nothing else happens.
TEST_P(DesktopArtSyncServiceTest, MissingStoreHandle) {
    await(engine->syncNow(nullptr, nullptr));
    EXPECT_EQ(allMessages(), QStringList{QStringLiteral("Base de datos no inicializada")});
    EXPECT_TRUE(platform.requests().isEmpty());
    EXPECT_TRUE(erp.graphCalls().isEmpty());
}

TEST_P(DesktopArtSyncServiceTest, LastSyncDate) {
    Preferences::setLastSyncDate(QString());
    EXPECT_FALSE(DesktopArtSyncService::getLastSyncDate().has_value());
    Preferences::setLastSyncDate(QStringLiteral("ayer"));
    EXPECT_FALSE(DesktopArtSyncService::getLastSyncDate().has_value());
    Clock::setForTests([] { return QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9, 123)); });
    syncNow();
    EXPECT_EQ(Preferences::lastSyncDate(), QStringLiteral("2025-03-05T14:07:09.123"));
    EXPECT_EQ(DesktopArtSyncService::getLastSyncDate(), QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9, 123)));
}

INSTANTIATE_TEST_SUITE_P(Stores, DesktopArtSyncServiceTest, ::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
