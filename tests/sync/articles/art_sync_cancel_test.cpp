/*
 * Cancels an article pass while it runs, then checks how it stops and that the engine is free
 * afterwards. Log entries mark the moment: one suite cancels the engine's current token from
 * inside a log hook, the other waits for the entry and then awaits cancelCurrentSync from the test
 * body. Both suites prepare the platform in the same way and run against the SQLite and the
 * Firebird store.
 */
#include "art_sync_fixture.h"

#include "sync/job/mutex_job.h"

#include <sstream>
#include <tuple>

namespace corvane::test {
namespace {

// The name becomes part of the generated test name, so it may hold only letters, digits and
// underscores.
struct CancelPoint {
    const char *name;
    QString message; // the entry right after which the user cancels
};

class ArtSyncCancelTest : public ArtSyncTest {
protected:
    void SetUp() override {
        ArtSyncTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so the preparation
        // below has to check for it.
        if (IsSkipped())
            return;
        platformJoinsArticleParts();
        platform.putArticulo(Json{{"clave", ErpFixture::kDeleted1.toStdString()}, {"nombre", "Viejo"}});
    }
};

// The parameter is a pair here, so storeKind() takes the store from element 0, while element 1 is
// an index into kCancelPoints.
class ArtSyncCancelPointTest : public ArtSyncFixture, public ::testing::WithParamInterface<std::tuple<StoreKind, int>> {
protected:
    StoreKind storeKind() const override { return std::get<0>(GetParam()); }
    void SetUp() override {
        ArtSyncFixture::SetUp();
        if (IsSkipped())
            return;
        platformJoinsArticleParts();
        platform.putArticulo(Json{{"clave", ErpFixture::kDeleted1.toStdString()}, {"nombre", "Viejo"}});
    }
};

// The suite picks entries by index through Range(0, 8), so a ninth entry would not run until that
// range grows. The last entry's text includes the stock 12.0 and the price 92.5 and so depends on
// the fixture's data.
const QList<CancelPoint> kCancelPoints = {
    {"Categories", QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE CATEGORÍAS...")},
    {"Tags", QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE ETIQUETAS...")},
    {"Articles", QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE ARTICULOS...")},
    {"InsideAPage", QStringLiteral("ENVIANDO ARTICULO A CORVANE: ") + ErpFixture::kMultiPrice +
                        QStringLiteral(" - Té verde 20 sobres")},
    {"Packages", QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE PAQUETES...")},
    {"Deleted", QStringLiteral("INICIANDO PROCESO DE ARTÍCULOS ELIMINADOS EN VELNOR...")},
    {"Differences", QStringLiteral("Iniciando proceso de artículos con diferencias...")},
    {"InsideThePush", QStringLiteral("PREPARANDO PARA ENVIAR EL ARTÍCULO ") + ErpFixture::kPlain +
                          QStringLiteral(", SE ENVIARÁ LA EXISTENCIA 12.0, SE ENVIARÁ EL PRECIO 92.5")},
};

// Cancelling at each phase boundary (and inside a page and inside the push): the pass stops at
// its next checkpoint without another request, logs its clean cancellation and not an error,
// leaves no last sync date, frees the lock; the next pass runs to its end.
TEST_P(ArtSyncCancelPointTest, CancelStopsAtTheNextStep) {
    {
        const CancelPoint &point = kCancelPoints[std::get<1>(GetParam())];
        // Stays -1 if the message is never logged, which tells a missed cancel point from a cancel
        // after zero requests.
        int requestsAtCancel = -1;
        onLogged(point.message, [&] {
            requestsAtCancel = requestCount();
            engine->currentToken()->cancel();
        });
        syncNow();

        ASSERT_GE(requestsAtCancel, 0) << "the pass never reached the cancel point";
        EXPECT_EQ(requestCount(), requestsAtCancel) << "a request was made after the cancellation";
        EXPECT_TRUE(logged(QStringLiteral("Sync cancelada limpiamente")));
        EXPECT_FALSE(logged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
        for (const LogEntry &e : AppLogger::instance().history())
            EXPECT_NE(e.level, LogLevel::error) << e.message.toStdString();
        EXPECT_TRUE(Preferences::lastSyncDate().isEmpty());
        EXPECT_FALSE(engine->mutex().isLocked());
        EXPECT_EQ(engine->currentToken(), nullptr);
        // The hook refers to locals of this block and would cancel again if the next pass logged
        // the same message, so it is disconnected before the block ends.
        QObject::disconnect(&AppLogger::instance(), nullptr, &m_logContext, nullptr);
    }

    AppLogger::instance().clearHistory();
    syncNow();
    EXPECT_TRUE(logged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
    EXPECT_FALSE(Preferences::lastSyncDate().isEmpty());
    for (const QString &clave : {ErpFixture::kPlain, ErpFixture::kMultiPrice, ErpFixture::kPackage})
        EXPECT_TRUE(localArticulo(clave).has_value()) << clave.toStdString();
}

// cancelCurrentSync returns only once the running pass has ended; without a pass it does
// nothing and logs nothing.
TEST_P(ArtSyncCancelTest, CancelCurrentSyncAwaitsThePass) {
    await(engine->cancelCurrentSync());
    EXPECT_TRUE(AppLogger::instance().history().empty());

    bool reached = false;
    onLogged(QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE ARTICULOS..."), [&] { reached = true; });
    QCoro::Task<PassOutcome> pass = engine->syncNow(m_firebird, m_sqlite);
    QElapsedTimer clock;
    clock.start();
    // The pass advances through the event loop, so the test pumps it; the 20-second limit turns a
    // pass that never gets there into a failure instead of a hang.
    while (!reached && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(reached);
    await(engine->cancelCurrentSync());
    EXPECT_TRUE(logged(QStringLiteral("CANCELANDO SYNC EN CURSO...")));
    EXPECT_TRUE(logged(QStringLiteral("Sync cancelada limpiamente")));
    // Checked before the pass's own task is awaited, so the free lock shows that cancelCurrentSync
    // itself waited for the end.
    EXPECT_FALSE(engine->mutex().isLocked());
    await(std::move(pass));
    EXPECT_TRUE(waitPassEnd());
}

// Two stores times indexes 0 to 7 give 16 tests, as the upper bound of Range is excluded.
INSTANTIATE_TEST_SUITE_P(Points, ArtSyncCancelPointTest,
                         ::testing::Combine(::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                                            ::testing::Range(0, 8)),
                         [](const ::testing::TestParamInfo<std::tuple<StoreKind, int>> &info) {
                             std::ostringstream name;
                             name << std::get<0>(info.param) << '_' << kCancelPoints[std::get<1>(info.param)].name;
                             return name.str();
                         });

INSTANTIATE_TEST_SUITE_P(Stores, ArtSyncCancelTest, ::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corvane::test
