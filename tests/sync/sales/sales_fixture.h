/*
 * Builds the world a sales test runs in: a signed-in loopback session, doubles of the platform and
 * the ERP, one real local store, and the sales engine working on that store. The store exists
 * twice. The real one serves the engine, the settings rows and the checks, while a wrapper around
 * it refuses chosen operations and is what pushes made by the fixture write through. Set-up signs
 * in first, then opens the store, builds the engine and writes the settings rows. Tear-down runs
 * the other way, ending the engine before anything it uses goes away. Many hooks are process-wide,
 * so each test has to put them back.
 */
#pragma once

#include "sync/loopback_session.h"
#include "sync/sync_test_wait.h"

#include "support/erp_double.h"
#include "support/erp_sale_double.h"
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
#include "core/settings/utils.h"
#include "core/settings/utils_api_service.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"
#include "platform/corvane_api_service.h"
#include "store/firebird/firebird_bd.h"
#include "store/firebird/firebird_worker.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/sqlite_options.h"
#include "sync/sales/desktop_ventas_sync_service.h"
#include "sync/sales/firebird_sales_store.h"
#include "sync/sales/held_sales.h"
#include "sync/sales/sales_pause.h"
#include "sync/sales/sqlite_sales_store.h"
#include "sync/sales/ventas_push_service.h"
#include "sync/session/sync_session.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace corvane::test {

enum class SalesStoreKind { sqlite, firebird };

// Supplies the text that PrintToStringParamName puts in the test names, so the words must stay
// plain letters and distinct from each other.
inline std::ostream &operator<<(std::ostream &os, SalesStoreKind kind) {
    return os << (kind == SalesStoreKind::sqlite ? "sqlite" : "firebird");
}

// Lets the event loop run for a while (timers, posted calls).
inline void spinFor(int milliseconds) {
    // A nested loop keeps queued calls and timers running during the wait, which a plain sleep
    // would block.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A store whose operations fail on request, counted per operation (-1: every call from now on).
class FaultySalesStore : public SalesStore {
public:
    explicit FaultySalesStore(std::shared_ptr<SalesStore> inner)
        : m_inner(std::move(inner)) {}

    // Each counter is read by take(): 0 lets calls through, 2 refuses the next two, -1 refuses
    // until the test resets it. The link read counter is shared by linksOf and storedSale, so one
    // armed fault is used up by whichever comes first.
    int failLinkReads = 0;
    int failLinkWrites = 0;
    int failSettingWrites = 0;
    int failJournalWrites = 0;
    // These count attempts, not successes: they go up before the fault is decided, so a refused
    // write is counted too.
    int linkWrites = 0;
    int journalWrites = 0;
    int settingWrites = 0;

    QString name() const override { return m_inner->name(); }
    QCoro::Task<std::vector<DocumentoFoliosOrigen>> linksOf(qint64 corvaneId) override {
        // The fault is raised before the inner store is asked, so a refused read leaves no trace
        // there. The caller sees the exception when it awaits the task.
        if (take(failLinkReads))
            throw SalesStoreError(QStringLiteral("la base de datos está bloqueada (prueba)"));
        std::vector<DocumentoFoliosOrigen> links = co_await m_inner->linksOf(corvaneId);
        co_return links;
    }
    QCoro::Task<void> insertLink(DocumentoFoliosOrigen link) override {
        ++linkWrites;
        if (take(failLinkWrites))
            throw SalesStoreError(QStringLiteral("disco lleno (prueba)"));
        co_await m_inner->insertLink(std::move(link));
    }
    // The combined calls go to the inner store's own combined calls unless a fault of theirs is
    // armed: then their writes go one by one, the armed ones refused.
    QCoro::Task<StoredSale> storedSale(qint64 corvaneId) override {
        if (take(failLinkReads))
            throw SalesStoreError(QStringLiteral("la base de datos está bloqueada (prueba)"));
        StoredSale stored = co_await m_inner->storedSale(corvaneId);
        co_return stored;
    }
    QCoro::Task<RecordedRegistration> recordRegistration(SaleRegistrationEntry entry) override {
        ++journalWrites;
        // The hook runs before the counter is taken, so a hook that arms failJournalWrites makes
        // this very write fail.
        if (onJournalWrite)
            onJournalWrite(entry);
        const bool journalFault = take(failJournalWrites);
        // The fate of each link is decided before anything is written, because one armed fault is
        // enough to leave the combined path. With failLinkWrites at 1 and three links, linkFaults
        // becomes true, false, false, the counter drops to 0 and linkWrites rises by 3.
        std::vector<bool> linkFaults;
        bool anyFault = journalFault;
        for (std::size_t i = 0; i < entry.links.size(); ++i) {
            ++linkWrites;
            linkFaults.push_back(take(failLinkWrites));
            anyFault = anyFault || linkFaults.back();
        }
        // The entry is moved away on this path alone; the one-by-one path below still reads its
        // links after the journal write.
        if (!anyFault) {
            RecordedRegistration recorded = co_await m_inner->recordRegistration(std::move(entry));
            co_return recorded;
        }
        // A failed journal write does not stop the link writes here. Failures are collected in the
        // result instead of thrown, so the caller must look at journalFailure and linkFailures to
        // learn what was refused.
        RecordedRegistration recorded;
        if (journalFault)
            recorded.journalFailure =
                std::make_exception_ptr(SalesStoreError(QStringLiteral("no se pudo escribir el registro (prueba)")));
        else
            recorded.journalFailure = (co_await attempt(m_inner->putJournalEntry(entry))).failure;
        for (std::size_t i = 0; i < entry.links.size(); ++i) {
            std::exception_ptr failure;
            if (linkFaults[i])
                failure = std::make_exception_ptr(SalesStoreError(QStringLiteral("disco lleno (prueba)")));
            else
                failure = (co_await attempt(m_inner->insertLink(entry.links[i]))).failure;
            // Pushed for written links as well, as a null pointer, so linkFailures[i] always
            // belongs to entry.links[i].
            recorded.linkFailures.push_back(failure);
        }
        co_return recorded;
    }
    QCoro::Task<void> upsertVentas(std::vector<Venta> ventas, qint64 e, qint64 s) override {
        co_await m_inner->upsertVentas(std::move(ventas), e, s);
    }
    QCoro::Task<QList<Configuracion>> settingsRows(qint64 e, qint64 s) override {
        QList<Configuracion> rows = co_await m_inner->settingsRows(e, s);
        co_return rows;
    }
    QCoro::Task<std::optional<Configuracion>> settingRow(QString n, qint64 e, qint64 s) override {
        std::optional<Configuracion> row = co_await m_inner->settingRow(std::move(n), e, s);
        co_return row;
    }
    QCoro::Task<Configuracion> saveSettingRow(Configuracion row, bool exists) override {
        // Settings written by the fixture's setSetting go straight to the real store, so they
        // neither raise this count nor use up an armed fault.
        ++settingWrites;
        if (take(failSettingWrites))
            throw SalesStoreError(QStringLiteral("no se pudo escribir (prueba)"));
        Configuracion stored = co_await m_inner->saveSettingRow(std::move(row), exists);
        co_return stored;
    }
    QCoro::Task<std::vector<SaleRegistrationEntry>> journalEntries() override {
        std::vector<SaleRegistrationEntry> entries = co_await m_inner->journalEntries();
        co_return entries;
    }
    QCoro::Task<std::optional<SaleRegistrationEntry>> journalEntry(qint64 corvaneId) override {
        std::optional<SaleRegistrationEntry> entry = co_await m_inner->journalEntry(corvaneId);
        co_return entry;
    }
    QCoro::Task<void> putJournalEntry(SaleRegistrationEntry entry) override {
        ++journalWrites;
        // As in recordRegistration, the hook comes before the fault check and also sees entries
        // whose write is then refused.
        if (onJournalWrite)
            onJournalWrite(entry);
        if (take(failJournalWrites))
            throw SalesStoreError(QStringLiteral("no se pudo escribir el registro (prueba)"));
        co_await m_inner->putJournalEntry(std::move(entry));
    }
    QCoro::Task<void> removeJournalEntry(qint64 corvaneId) override { co_await m_inner->removeJournalEntry(corvaneId); }

    // Called at each journal write, before it is made (tests switch the mode here).
    std::function<void(const SaleRegistrationEntry &)> onJournalWrite;

private:
    // A null failure means the write went through.
    struct Attempt {
        std::exception_ptr failure;
    };
    // Turns a throwing write into a value, so that recordRegistration can go on with the remaining
    // links after a real error of the inner store, just as after an armed one.
    static QCoro::Task<Attempt> attempt(QCoro::Task<void> write) {
        Attempt out;
        try {
            co_await std::move(write);
        } catch (...) {
            out.failure = std::current_exception();
        }
        co_return out;
    }
    // Tells whether this call must fail and uses up one armed fault. A counter of 2 answers true,
    // true, then false; a negative one is not decremented and keeps answering true.
    static bool take(int &counter) {
        if (counter == 0)
            return false;
        if (counter > 0)
            --counter;
        return true;
    }
    std::shared_ptr<SalesStore> m_inner;
};

inline const QString kPlatformUser = QStringLiteral("ventas@corvane.example.com");
inline const QString kPlatformPassword = QStringLiteral("Secreta-Plataforma-7");
inline const QString kErpEmail = QStringLiteral("erp@tienda.example.com");
inline const QString kErpPassword = QStringLiteral("Secreta-ERP-8");
// The session is signed in with this pair and the settings rows are stored under it, so the two
// must stay the same for the engine to find its configuration.
inline constexpr qint64 kEmpresa = 3;
inline constexpr qint64 kSucursal = 5;

// A signed-in session against the loopback platform and ERP (with its sale side), one local
// store (SQLite in a temporary folder, or the Firebird test server), the settings rows of a
// configured ERP account with its sale defaults, and the waits of the sales side recorded
// instead of slept.
class SalesFixture : public ::testing::Test {
protected:
    virtual SalesStoreKind storeKind() const = 0;
    bool isFirebird() const { return storeKind() == SalesStoreKind::firebird; }

    // A failed assertion or a skip leaves this method early, with the engine and perhaps the store
    // still null. A derived SetUp must therefore check IsSkipped() and HasFatalFailure() after
    // calling it, and TearDown checks the pointers before waiting on them.
    void SetUp() override {
        ASSERT_TRUE(platform.isListening());
        ASSERT_TRUE(erp.isListening());
        Pauses::setScaleForTests(0);
        TimeLimits::setScaleForTests(1);
        // The list is a static shared by all tests of the process, so waits recorded by an earlier
        // test would otherwise be counted in this one.
        pauses().clear();
        SalesPause::setForTests(&recordPause);
        signInLoopback(platform, erp, m_dir.path(),
                       {kPlatformUser, kPlatformPassword, kErpEmail, kErpPassword, kEmpresa, kSucursal});

        // The preference follows the store kind and is set before the engine is built, so the two
        // agree from the start.
        Configuration::setUseSyncService(isFirebird());
        if (isFirebird()) {
            m_fbDb = std::make_unique<FirebirdTestDb>();
            if (!m_fbDb->isReady())
                GTEST_SKIP() << "Firebird test server unavailable: " << m_fbDb->error().toStdString();
            ASSERT_TRUE(m_fbDb->reset(FirebirdTestDb::Schema::migrated)) << m_fbDb->error().toStdString();
            firebird = std::make_unique<FirebirdBD>();
            const FirebirdTestConfig &c = m_fbDb->config();
            ASSERT_TRUE(waitTask(firebird->connectAndVerify(c.database, c.host, c.password, c.port, c.user)));
            realStore = std::make_shared<FirebirdSalesStore>(*firebird);
        } else {
            sqlite = openSqlite();
            realStore = std::make_shared<SqliteSalesStore>(*sqlite);
        }
        // Faults armed here reach pushes made by newPush. The engine below is given the databases
        // themselves and does not go through this wrapper.
        store = std::make_shared<FaultySalesStore>(realStore);
        api = std::make_unique<CorvaneApiService>();
        // One of the two database pointers is null, depending on storeKind().
        engine = std::make_unique<DesktopVentasSyncService>(session, firebird, sqlite);

        for (const auto &[name, value] :
             std::vector<std::pair<QString, QString>>{{QStringLiteral("EMAIL"), kErpEmail},
                                                      {QStringLiteral("PASSWORD"), kErpPassword},
                                                      {QStringLiteral("BRANCH_ID"), QStringLiteral("17")},
                                                      {QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral},
                                                      {QStringLiteral("NUMERO_PRECIO_ERP"), QStringLiteral("1")},
                                                      {QStringLiteral("PAYMENT_ID"), QStringLiteral("01")},
                                                      {QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1")},
                                                      {QStringLiteral("SYNC_VENTAS"), QStringLiteral("S")}})
            setSetting(name, value);
        // Drops what the set-up itself logged, so that messages() and countStartingWith() start
        // from the test's own entries.
        AppLogger::instance().clearHistory();
    }

    void TearDown() override {
        // A pass may still be running when a test ends early. Shutdown waits for it, so the stores
        // and doubles are not taken away under it.
        if (engine)
            waitTask(engine->shutdown());
        engine.reset();
        // The pushes hold the api by reference and go before it. The sales stores are likewise
        // built over a database reference and are released before that database is closed.
        m_pushes.clear();
        api.reset();
        store.reset();
        realStore.reset();
        if (firebird)
            waitTask(firebird->dispose());
        firebird.reset();
        if (sqlite)
            waitTask(sqlite->close());
        sqlite.reset();
        // Closing may leave work on Firebird worker threads; they get up to ten seconds to end
        // before the test database object is dropped.
        if (m_fbDb) {
            EXPECT_TRUE(FirebirdWorker::waitForAll(std::chrono::seconds(10)));
        }
        m_fbDb.reset();
        // These overrides outlive the fixture object. Some are set by single tests and not by
        // SetUp, such as the clock, yet they are cleared here for all so that no later test
        // inherits them.
        SalesPause::setForTests({});
        VelnorEndpoints::setForTests(std::nullopt);
        VelnorConsole::setSinkForTests({});
        DebugOutput::setPrintSinkForTests({});
        AppPaths::setBaseDirForTests({});
        Pauses::setScaleForTests(1);
        TimeLimits::setScaleForTests(1);
        Clock::setForTests({});
    }

    // Uses the same folder on each call, so a test that closes the database and calls this again
    // gets the data it left there.
    std::unique_ptr<CorvaneErpBd> openSqlite() const {
        SqliteOptions options;
        options.directory = m_dir.path() + QStringLiteral("/CorvaneErp/CorvaneErp");
        return std::make_unique<CorvaneErpBd>(options);
    }

    // ---- Waits ----
    static std::vector<std::chrono::milliseconds> &pauses() {
        static std::vector<std::chrono::milliseconds> recorded;
        return recorded;
    }
    // Stands in for the sales side's waiting function: it notes the length that was asked for and
    // then pauses for zero milliseconds, so a test can check the waits without spending the time.
    static QCoro::Task<> recordPause(std::chrono::milliseconds wait) {
        pauses().push_back(wait);
        co_await Pauses::pause(std::chrono::milliseconds(0));
    }

    // ---- Settings rows ----
    void setSetting(const QString &nombre, const QString &valor) {
        // An existing row is changed and saved back with its other fields intact; a missing one is
        // built new without an id. The flag passed to saveSettingRow says which of the two it is,
        // so setting the same name twice updates one row.
        const std::optional<Configuracion> row = waitTask(realStore->settingRow(nombre, kEmpresa, kSucursal));
        Configuracion c =
            row ? *row : Configuracion{std::nullopt, kEmpresa, kSucursal, nombre, QString(), std::nullopt};
        c.valor = valor;
        waitTask(realStore->saveSettingRow(c, row.has_value()));
    }
    QString setting(const QString &nombre) {
        const std::optional<Configuracion> row = waitTask(realStore->settingRow(nombre, kEmpresa, kSucursal));
        // A missing row and a row with an empty value both give an empty string.
        return row ? row->valor : QString();
    }
    QList<Config> configs() {
        const QList<Configuracion> rows = waitTask(realStore->settingsRows(kEmpresa, kSucursal));
        return Utils::seedCompat(UtilsApiService::convertConfiguracionToConfigList(rows));
    }

    // ---- Orders ----
    // An order of one line (the coffee, 100.00 with tax) unless lines are given.
    static Json orderJson(qint64 id, const QString &noOrden, const QString &estatus = QStringLiteral("P"),
                          Json links = Json::array()) {
        // The net price and the tax add up to the total: 86.21 + 13.79 = 100.00. The folio is
        // derived from the order number, so order "E-5" is found under folio "F-E-5".
        return Json{{"id", id},
                    {"no_Orden", noOrden.toStdString()},
                    {"folio", ("F-" + noOrden).toStdString()},
                    {"estatus", estatus.toStdString()},
                    {"venta_Detalles", Json::array({Json{{"no_Detalle", "1"},
                                                         {"clave_Articulo", ErpFixture::kPlain.toStdString()},
                                                         {"cantidad", 1.0},
                                                         {"precio_Total", 86.21},
                                                         {"impuesto_Total", 13.79}}})},
                    {"documento_FoliosOrigen", std::move(links)}};
    }
    static Venta venta(qint64 id, const QString &noOrden, const QString &estatus = QStringLiteral("P"),
                       Json links = Json::array()) {
        // Parsed from the same JSON the platform double serves, so a sale put straight into the
        // local store matches the one a pass would download.
        return Venta::fromJson(orderJson(id, noOrden, estatus, std::move(links)));
    }
    // The corvane_Folio is a fixed "F" and does not match the folio orderJson makes; a test that
    // looks a link up by folio has to set it afterwards.
    static Json linkJson(qint64 corvaneId, const QString &erpId, const QString &erpFolio, bool cancelado = false) {
        return Json{{"corvane_Id", corvaneId},       {"corvane_Folio", "F"},
                    {"erp_Id", erpId.toStdString()}, {"erp_Folio", erpFolio.toStdString()},
                    {"documento", "VENTA"},          {"fecha_Registro", nullptr},
                    {"cancelado", cancelado},        {"articulo_Id", 0}};
    }

    // ---- Push ----
    // A push over this test's store (with its faults), as a pass builds it.
    VentasPushService &newPush() {
        // The service takes the SQLite store first and the Firebird one second, and the unused
        // side is null. The settings are read at this moment, so a test must call setSetting
        // before newPush for a value to reach the push.
        std::shared_ptr<SalesStore> s = store;
        m_pushes.push_back(std::make_unique<VentasPushService>(isFirebird() ? nullptr : s, isFirebird() ? s : nullptr,
                                                               *api, configs()));
        // The vector holds pointers, so this reference stays valid when later pushes make it grow,
        // until TearDown clears it.
        return *m_pushes.back();
    }
    VentaOutcome process(VentasPushService &push, const Venta &v) { return waitTask(push.procesarVenta(v)); }

    // Reads the real store, so checking the links neither fails on an armed read fault nor uses
    // one up.
    std::vector<DocumentoFoliosOrigen> localLinks(qint64 corvaneId) { return waitTask(realStore->linksOf(corvaneId)); }
    std::vector<SaleRegistrationEntry> journal() { return waitTask(realStore->journalEntries()); }
    // Links the platform holds for a sale.
    int platformLinks(qint64 corvaneId) const {
        // An entry without a corvane_Id compares as null and is not counted.
        int n = 0;
        for (const Json &f : platform.folios())
            if (f.value("corvane_Id", Json()) == Json(corvaneId))
                ++n;
        return n;
    }

    // ---- Log ----
    static QStringList messages(const QString &key = {}) {
        // An empty key selects the whole history; otherwise the key must match exactly.
        QStringList out;
        for (const LogEntry &e : AppLogger::instance().history())
            if (key.isEmpty() || e.key == key)
                out << e.message;
        return out;
    }
    static int countStartingWith(const QString &prefix) {
        int n = 0;
        for (const QString &m : messages())
            n += m.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // Runs `action` once, right after the first log entry whose message starts with `prefix`.
    void onLogged(const QString &prefix, std::function<void()> action) {
        // The flag is shared so that it outlives this call and belongs to this hook alone; several
        // hooks can be armed side by side.
        auto fired = std::make_shared<bool>(false);
        QObject::connect(&AppLogger::instance(), &AppLogger::entryAdded, &m_context,
                         [prefix, action = std::move(action), fired](const LogEntry &e) {
                             // The flag is set before the action runs, because the action may log
                             // a matching message itself and would otherwise start again from
                             // within.
                             if (!*fired && e.message.startsWith(prefix)) {
                                 *fired = true;
                                 action();
                             }
                         });
    }
    // Removes the hooks of this fixture and leaves other listeners of the logger connected. Call
    // it before local variables captured by an action go out of scope, since an action that has
    // not fired yet could still run.
    void forgetLogHooks() { QObject::disconnect(&AppLogger::instance(), nullptr, &m_context, nullptr); }

    ScopedPreferences prefs;
    TempDir m_dir;
    PlatformDouble platform;
    ErpDouble erp;
    // Built on the ERP double, so it must stay declared after it.
    ErpSaleDouble sales{erp};
    std::unique_ptr<FirebirdTestDb> m_fbDb;
    // Shared with the engine, so a test can replace its own pointer during a pass while the pass
    // keeps the old database alive.
    std::shared_ptr<FirebirdBD> firebird;
    std::shared_ptr<CorvaneErpBd> sqlite;
    std::shared_ptr<SalesStore> realStore;
    std::shared_ptr<FaultySalesStore> store;
    std::unique_ptr<CorvaneApiService> api;
    std::vector<std::unique_ptr<VentasPushService>> m_pushes;
    QObject m_context;
    // The session and the sales engine the application would own.
    SyncSession session;
    // Declared after the session, whose reference or copy it was built from, so it is destroyed
    // first even when TearDown has not reset it.
    std::unique_ptr<DesktopVentasSyncService> engine;
};

// Takes the store kind from the test parameter, so a suite written with TEST_P runs the same body
// once for each kind it is instantiated with.
class SalesTest : public SalesFixture, public ::testing::WithParamInterface<SalesStoreKind> {
protected:
    SalesStoreKind storeKind() const override { return GetParam(); }
};

} // namespace corvane::test
