/*
 * Builds the environment that the article sync tests run in: loopback doubles for the platform and
 * the ERP, one local store and the engine that moves articles between them. Setup signs in first,
 * then opens the store, then creates the engine and writes the settings through that store.
 * Helpers such as setSetting, localArticulo and localStock branch on storeKind(), so one test body
 * can check either store. Pauses, time limits, the clock and the log history are process-wide, so
 * setup changes them and teardown puts the overrides back. Tests drive whole passes with syncNow
 * or single steps with makeSteps, then compare recorded requests, local rows and log messages.
 */
#pragma once

#include "sync/loopback_session.h"

#include "support/await_task.h"
#include "support/erp_double.h"
#include "support/firebird_test_db.h"
#include "support/platform_double.h"
#include "support/scoped_preferences.h"
#include "support/temp_dir.h"

#include "core/async/clock.h"
#include "core/async/pauses.h"
#include "core/async/time_limits.h"
#include "core/cipher/open_encrypter.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "core/settings/utils_api_service.h"
#include "erp/api_velnor_service.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"
#include "platform/corvane_api_service.h"
#include "store/firebird/firebird_bd.h"
#include "store/firebird/firebird_worker.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/articulo_dao.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "store/sqlite/sqlite_options.h"
#include "sync/articles/art_sync_core.h"
#include "sync/articles/art_sync_steps.h"
#include "sync/articles/desktop_art_sync_service.h"
#include "sync/articles/firebird_art_sync_store.h"
#include "sync/articles/sqlite_art_sync_store.h"
#include "sync/session/sync_session.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, and QString lives in the global
// namespace, so it must stay outside corvane::test. The quotes make an empty string visible in a
// failure message.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace corvane::test {

// Lets the event loop run for a while (timers, posted calls).
inline void spin(int milliseconds) {
    // The nested loop blocks the caller but keeps delivering events until the timer quits it,
    // which a plain sleep would not do.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A value of another type gives a null QString instead of the exception get<std::string>() would
// throw, so a missing or numeric field shows up as a failed comparison.
inline QString str(const Json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

enum class StoreKind { sqlite, firebird };

// PrintToStringParamName builds the test name suffix from this output, so each word must be unique
// and hold only letters, digits or underscores.
inline std::ostream &operator<<(std::ostream &os, StoreKind kind) {
    return os << (kind == StoreKind::sqlite ? "sqlite" : "firebird");
}

inline const QString kPlatformUser = QStringLiteral("tienda@corvane.example.com");
inline const QString kPlatformPassword = QStringLiteral("Secreta-Plataforma-1");
inline const QString kErpEmail = QStringLiteral("erp@tienda.example.com");
inline const QString kErpPassword = QStringLiteral("Secreta-ERP-2");
// Company and branch have different values, so a test can tell one from the other in a request
// body or a row.
inline constexpr qint64 kEmpresa = 3;
inline constexpr qint64 kSucursal = 5;

// A signed-in session against the loopback platform and ERP, one local store (SQLite in a
// temporary folder, or the Firebird test server) given to the article engine, the settings
// rows of a configured ERP account and pauses scaled to nothing.
class ArtSyncFixture : public ::testing::Test {
protected:
    virtual StoreKind storeKind() const = 0;

    void SetUp() override {
        // A failed ASSERT leaves SetUp at once and the test body is not run, but TearDown still
        // is. That is why TearDown checks the pointers before using them.
        ASSERT_TRUE(platform.isListening());
        ASSERT_TRUE(erp.isListening());
        Pauses::setScaleForTests(0);
        TimeLimits::setScaleForTests(0.01);
        // The passes read a clock that stands still unless a test moves it, so the durations
        // they log ("FINALIZADA EN 0S") do not depend on how busy the machine is.
        m_now = QDateTime::currentDateTimeUtc();
        // The lambda reads m_now through this, so advanceClock takes effect at once, and the
        // override must be removed before the fixture is destroyed.
        Clock::setForTests([this] { return m_now; });
        signInLoopback(platform, erp, m_dir.path(),
                       {kPlatformUser, kPlatformPassword, kErpEmail, kErpPassword, kEmpresa, kSucursal});
        platform.addTipoImpuesto(Json{{"id", 1}, {"clave", "002"}, {"nombre", "IVA"}});
        platform.addTipoImpuesto(Json{{"id", 2}, {"clave", "003"}, {"nombre", "IEPS"}});

        Configuration::setUseSyncService(storeKind() == StoreKind::firebird);
        if (storeKind() == StoreKind::firebird) {
            // Without a server the test is skipped, not failed. GTEST_SKIP only returns from this
            // SetUp, so a derived SetUp must check IsSkipped() before it goes on, as
            // ArtSyncPassTest does; otherwise it would run on a half-built fixture.
            m_fbDb = std::make_unique<FirebirdTestDb>();
            if (!m_fbDb->isReady())
                GTEST_SKIP() << "Firebird test server unavailable: " << m_fbDb->error().toStdString();
            ASSERT_TRUE(m_fbDb->reset(FirebirdTestDb::Schema::migrated)) << m_fbDb->error().toStdString();
            m_firebird = std::make_shared<FirebirdBD>();
            const FirebirdTestConfig &c = m_fbDb->config();
            ASSERT_TRUE(await(m_firebird->connectAndVerify(c.database, c.host, c.password, c.port, c.user)));
        } else {
            SqliteOptions options;
            options.directory = m_dir.path() + QStringLiteral("/CorvaneErp/CorvaneErp");
            m_sqlite = std::make_shared<CorvaneErpBd>(options);
        }
        // Exactly one of the two store pointers is set here; the other is still null. The settings
        // below go straight to the store, so it must be open by now.
        engine = std::make_unique<DesktopArtSyncService>(session, m_firebird, m_sqlite);
        setSetting(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S"));
        setSetting(QStringLiteral("EMAIL"), kErpEmail);
        setSetting(QStringLiteral("PASSWORD"), kErpPassword);
        setSetting(QStringLiteral("BRANCH_ID"), QStringLiteral("17"));
        setSetting(QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral);
        // Comes last so that logged() and countLogged() do not see entries written during setup.
        AppLogger::instance().clearHistory();
    }

    void TearDown() override {
        // The engine is shut down while its stores are still open, and only then are the stores
        // closed. After a skip or an early failure there may be no engine.
        if (engine)
            await(engine->shutdown());
        engine.reset();
        if (m_firebird)
            await(m_firebird->dispose());
        m_firebird.reset();
        if (m_sqlite)
            await(m_sqlite->close());
        m_sqlite.reset();
        if (m_fbDb) {
            // Waits up to ten seconds for the Firebird workers before the test database object
            // goes away. EXPECT rather than ASSERT, so a timeout still lets the lines below
            // restore the process-wide overrides.
            EXPECT_TRUE(FirebirdWorker::waitForAll(std::chrono::seconds(10)));
        }
        m_fbDb.reset();
        VelnorEndpoints::setForTests(std::nullopt);
        VelnorConsole::setSinkForTests({});
        DebugOutput::setPrintSinkForTests({});
        AppPaths::setBaseDirForTests({});
        Pauses::setScaleForTests(1);
        TimeLimits::setScaleForTests(1);
        // Drops the lambda that points into this fixture; a later clock read would otherwise use a
        // destroyed object.
        Clock::setForTests({});
    }

    bool isFirebird() const { return storeKind() == StoreKind::firebird; }

    // The article look-up as the platform answers it: the article's images with their ids and
    // its tax assignments as created through their own endpoint (the double otherwise answers
    // the body it was sent). 204 for an unknown key. Faults scripted on the route still apply.
    void platformJoinsArticleParts() {
        // The handler runs at request time, so it answers from what the double holds at that
        // moment, including articles and taxes created after this call.
        platform.setRoute("GET", QStringLiteral("/Articulos"), [this](const RecordedRequest &r) {
            std::optional<Json> found =
                platform.articulo(r.query.queryItemValue(QStringLiteral("clave"), QUrl::FullyDecoded));
            if (!found)
                return LoopbackReply::empty(204);
            // A copy: the ids and taxes added below go into the reply only, not into the article
            // held by the double.
            Json article = *found;
            if (article.contains("imagenes") && article["imagenes"].is_array()) {
                // Images that already have an id keep it. The others get one from 0 to 99999
                // derived from their URL, so repeated look-ups in a run give the same image the
                // same id.
                for (Json &image : article["imagenes"])
                    if (!image.contains("id") || image["id"].is_null())
                        image["id"] = qHash(QString::fromStdString(image.value("urlImagen", std::string()))) % 100000;
            }
            // Starts as an array so that an article without taxes answers [] and not null. It
            // replaces any tax list that came with the article's own body.
            Json taxes = Json::array();
            for (const Json &tax : platform.impuestosArticulos())
                if (tax.value("articulo_Id", Json()) == article.value("id", Json()))
                    taxes.push_back(tax);
            article["impuestos_Articulos"] = taxes;
            return LoopbackReply::json(article);
        });
    }

    // Writes a settings row of the session's company and branch in the active store.
    void setSetting(const QString &nombre, const QString &valor) {
        if (isFirebird()) {
            FirebirdRead<Configuracion> row = await(m_firebird->getConfiguracion(nombre, kEmpresa, kSucursal));
            // Stops on a failed read, which would otherwise pass for a missing row and lead to an
            // insert. The ASSERT leaves only this helper; the calling test continues, already
            // marked as failed.
            ASSERT_FALSE(row.failed);
            // The id stays empty even for an update, so the name, company and branch are what
            // identifies the row.
            Configuracion c{std::nullopt, kEmpresa, kSucursal, nombre, valor, std::nullopt};
            if (row.value) {
                ASSERT_TRUE(await(m_firebird->updateConfiguracion(c)));
            } else {
                ASSERT_TRUE(await(m_firebird->insertConfiguracion(c)));
            }
        } else {
            Configuracion c{std::nullopt, kEmpresa, kSucursal, nombre, valor, std::nullopt};
            await(m_sqlite->configuracionesDao().saveDataResponsive(c));
        }
    }
    void removeSetting(const QString &nombre) {
        if (isFirebird()) {
            ASSERT_TRUE(await(m_firebird->deleteConfiguracion(
                Configuracion{std::nullopt, kEmpresa, kSucursal, nombre, QString(), std::nullopt})));
        } else {
            std::optional<Configuracion> row =
                await(m_sqlite->configuracionesDao().getByName(nombre, kEmpresa, kSucursal));
            // SQLite deletes by row id, hence the look-up first; removing a setting that does not
            // exist does nothing here.
            if (row && row->id)
                await(m_sqlite->configuracionesDao().deleteById(*row->id));
        }
    }
    QString setting(const QString &nombre) {
        if (isFirebird()) {
            FirebirdRead<Configuracion> row = await(m_firebird->getConfiguracion(nombre, kEmpresa, kSucursal));
            // A missing row gives a null string, which compares equal to an empty value, so
            // callers cannot tell the two apart.
            return row.value ? row.value->valor : QString();
        }
        std::optional<Configuracion> row = await(m_sqlite->configuracionesDao().getByName(nombre, kEmpresa, kSucursal));
        return row ? row->valor : QString();
    }

    // The live (or deleted) local article of a key.
    std::optional<Articulo> localArticulo(const QString &clave, bool eliminado = false) {
        if (isFirebird()) {
            // Article look-ups take the branch before the company, while the settings look-ups
            // take the company first. Both constants are qint64, so the compiler does not catch a
            // swap.
            FirebirdRead<Articulo> read = await(m_firebird->getArticuloByClave(clave, kSucursal, kEmpresa, eliminado));
            EXPECT_FALSE(read.failed);
            return read.value;
        }
        return await(m_sqlite->articuloDao().getByClave(clave, kSucursal, kEmpresa, eliminado));
    }
    // The local stock rows of an article.
    std::vector<ExistenciaPublicacion> localStock(const QString &clave) {
        if (isFirebird())
            return await(m_firebird->getExistenciasPublicacion(clave, kEmpresa, kSucursal));
        // In SQLite the stock comes attached to the live article, so an article that is missing or
        // marked deleted gives an empty list.
        const std::optional<Articulo> a = localArticulo(clave);
        return a && a->existenciaPublicaciones ? *a->existenciaPublicaciones : std::vector<ExistenciaPublicacion>{};
    }
    qint64 localCount() {
        if (isFirebird())
            return await(m_firebird->countAll(false));
        return await(m_sqlite->articuloDao().count(kEmpresa, kSucursal));
    }

    // Runs the event loop until no pass is in flight (at most `limitMs`).
    bool waitPassEnd(int limitMs = 20000) {
        QElapsedTimer clock;
        clock.start();
        // Each turn handles pending events for about 5 ms at most, so the limit is checked often.
        // On a timeout the loop ends and the function returns false instead of hanging the test.
        while (engine->isPassInFlight() && clock.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // One more round delivers what the end of the pass may have posted, before the caller
        // checks results.
        QCoreApplication::processEvents();
        return !engine->isPassInFlight();
    }
    // Every ERP request and platform request so far.
    int requestCount() { return int(platform.requests().size() + erp.server().requests().size()); }

    // The steps of a pass over this test's store and fresh clients, for step-level tests.
    struct Steps {
        std::unique_ptr<ArtSyncStore> store;
        std::shared_ptr<CorvaneApiService> platform;
        std::shared_ptr<ApiVelnorService> erp;
        std::shared_ptr<CancellationToken> token;
        // Holds a raw pointer to store, so it must stay declared after it: members are destroyed
        // in reverse order and the steps go first.
        std::unique_ptr<ArtSyncSteps> steps;
    };
    Steps makeSteps(const ArtSyncProfile &profile = ArtSyncProfile::desktop()) {
        Steps s;
        if (isFirebird())
            s.store = std::make_unique<FirebirdArtSyncStore>(*m_firebird);
        else
            s.store = std::make_unique<SqliteArtSyncStore>(*m_sqlite);
        s.platform = std::make_shared<CorvaneApiService>(m_firebird.get(), m_sqlite.get());
        // The settings are read once, here, so a test that needs other values must call setSetting
        // before makeSteps.
        const QList<Configuracion> rows = await(s.store->getConfiguraciones(kEmpresa, kSucursal));
        s.erp = std::make_shared<ApiVelnorService>(UtilsApiService::convertConfiguracionToConfigList(rows), rows);
        s.token = std::make_shared<CancellationToken>(QStringLiteral("Sync cancelada por el usuario"));
        // Returning s by move keeps this pointer valid, because the store object itself stays
        // where it is on the heap.
        s.steps = std::make_unique<ArtSyncSteps>(profile, s.store.get(), s.platform, s.erp, s.token);
        return s;
    }

    // A pass started by hand, to its end.
    PassOutcome syncNow() { return await(engine->syncNow(m_firebird, m_sqlite)); }

    // "METHOD /path" of every platform request after the login.
    QStringList platformCalls() const {
        // Only method and path are kept, so look-ups of different keys all read "GET /Articulos";
        // use platformRequests to check the query or the body.
        QStringList out;
        for (const RecordedRequest &r : platform.requests())
            if (r.path != QLatin1String("/Login/Login"))
                out << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
        return out;
    }
    QList<RecordedRequest> platformRequests(const QByteArray &method, const QString &path) const {
        return platform.requestsTo(method, path);
    }

    // Messages of the log entries under a key, in order.
    static QStringList messagesUnder(const QString &key) {
        QStringList out;
        for (const LogEntry &e : AppLogger::instance().history())
            if (e.key == key)
                out << e.message;
        return out;
    }
    static QStringList allMessages() {
        QStringList out;
        for (const LogEntry &e : AppLogger::instance().history())
            out << e.message;
        return out;
    }
    // Matches the whole message exactly, whereas countLogged matches by prefix.
    static bool logged(const QString &message) { return allMessages().contains(message); }
    static int countLogged(const QString &prefix) {
        int n = 0;
        for (const QString &m : allMessages())
            n += m.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // Runs `action` once, right after an entry with exactly this message is written.
    void onLogged(const QString &message, std::function<void()> action) {
        // Shared, so the flag outlives this call and stays common to any copies of the handler.
        auto fired = std::make_shared<bool>(false);
        // With m_logContext as receiver the connection ends with the fixture. Disconnecting that
        // object also removes the other handlers tied to it.
        QObject::connect(&AppLogger::instance(), &AppLogger::entryAdded, &m_logContext,
                         [message, action = std::move(action), fired](const LogEntry &e) {
                             // The flag is set before the action runs, so an action that logs the
                             // same message again does not trigger itself.
                             if (!*fired && e.message == message) {
                                 *fired = true;
                                 action();
                             }
                         });
    }

    // Moves the passes' clock on.
    void advanceClock(std::chrono::seconds by) { m_now = m_now.addSecs(by.count()); }

    // Members are destroyed from the bottom up: the engine before the session, the stores before
    // the doubles and the temporary folder, and these preferences last. Keep that order when
    // adding members.
    ScopedPreferences prefs;
    QDateTime m_now;
    TempDir m_dir;
    PlatformDouble platform;
    ErpDouble erp;
    std::unique_ptr<FirebirdTestDb> m_fbDb;
    std::shared_ptr<FirebirdBD> m_firebird;
    std::shared_ptr<CorvaneErpBd> m_sqlite;
    QObject m_logContext;
    // The session and the article engine the application would own.
    SyncSession session;
    std::unique_ptr<DesktopArtSyncService> engine;
};

// The fixture over the store of the test's parameter.
class ArtSyncTest : public ArtSyncFixture, public ::testing::WithParamInterface<StoreKind> {
protected:
    // Gives the fixture the suite's parameter, so each TEST_P body runs once for every store
    // listed in INSTANTIATE_TEST_SUITE_P.
    StoreKind storeKind() const override { return GetParam(); }
};

} // namespace corvane::test
