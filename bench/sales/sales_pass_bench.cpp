// A sales pass of N orders (CORVANE_BENCH_ORDERS, default 1000) against the loopback platform
// and ERP answering at once, with every pause of the sales side set to zero and the local store
// in SQLite. The doubles run on a thread of their own; reported is the program's own processor
// time (the whole process less the doubles' thread) per order, besides the wall time per order,
// which includes the HTTP round trips, and the program's time without the HTTP client's own
// threads (Qt runs each HTTP connection's work on a thread of its own). The floor is the HTTP
// layer's own processor time for the same requests sent again to the same doubles.
#include "common/process_usage.h"
#include "support/erp_double.h"
#include "support/erp_sale_double.h"
#include "support/platform_double.h"
#include "support/scoped_preferences.h"
#include "support/temp_dir.h"

#include "core/async/clock.h"
#include "core/async/pauses.h"
#include "core/cipher/open_encrypter.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/net/http_client.h"
#include "core/paths/app_paths.h"
#include "core/preferences/preferences.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "store/sqlite/sqlite_options.h"
#include "sync/sales/desktop_ventas_sync_service.h"
#include "sync/session/sync_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace corvane;
using namespace corvane::test;

namespace {

using bench::cpuSeconds;

// Processor seconds of this process's threads whose name starts with `prefix`.
double threadsCpu(const QString &prefix) {
    const double tick = double(sysconf(_SC_CLK_TCK));
    double seconds = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!comm.open(QIODevice::ReadOnly) || !QString::fromUtf8(comm.readAll()).startsWith(prefix))
            continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(stat.readAll());
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (fields.size() > 12)
            seconds += (fields[11].toDouble() + fields[12].toDouble()) / tick; // utime, stime
    }
    return seconds;
}

QCoro::Task<> settle(QCoro::Task<VentasSyncResult> task, VentasSyncResult *out, bool *done, QEventLoop *loop) {
    *out = co_await std::move(task);
    *done = true;
    loop->quit();
}

VentasSyncResult runPass(DesktopVentasSyncService &engine) {
    QEventLoop loop;
    VentasSyncResult result;
    bool done = false;
    auto runner = settle(engine.performSync(false), &result, &done, &loop);
    if (!done)
        loop.exec();
    return result;
}

HttpResponse awaitResponse(QCoro::Task<HttpResponse> task) {
    QEventLoop loop;
    std::optional<HttpResponse> out;
    auto runner = [](QCoro::Task<HttpResponse> t, std::optional<HttpResponse> *o, QEventLoop *l) -> QCoro::Task<> {
        o->emplace(co_await std::move(t));
        l->quit();
    }(std::move(task), &out, &loop);
    if (!out)
        loop.exec();
    return std::move(*out);
}

QCoro::Task<> saveSetting(CorvaneErpBd &db, QString name, QString value) {
    Configuracion row{std::nullopt, 3, 5, name, value, std::nullopt};
    co_await db.configuracionesDao().saveDataResponsive(row);
}

void waitFor(QCoro::Task<> task) {
    QEventLoop loop;
    bool done = false;
    auto runner = [](QCoro::Task<> t, bool *d, QEventLoop *l) -> QCoro::Task<> {
        co_await std::move(t);
        *d = true;
        l->quit();
    }(std::move(task), &done, &loop);
    if (!done)
        loop.exec();
}

// The doubles, living on their own thread.
struct Doubles {
    QThread thread;
    QObject context;
    PlatformDouble *platform = nullptr;
    ErpDouble *erp = nullptr;
    ErpSaleDouble *sales = nullptr;
    QString platformBase, erpApi, erpLogin;

    void start(int orders) {
        thread.start();
        context.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &context,
            [this, orders] {
                platform = new PlatformDouble();
                erp = new ErpDouble();
                sales = new ErpSaleDouble(*erp);
                platform->addUser({QStringLiteral("bench@corvane.example.com"), QStringLiteral("Clave-Bench-1"), 7, 3,
                                   5, QStringLiteral("ADMIN"), QStringLiteral("bench@corvane.example.com")});
                erp->setAccount(QStringLiteral("erp@bench.example.com"), QStringLiteral("Clave-ERP-1"), 17);
                const QDateTime updated(QDate(2025, 3, 30), QTime(9, 0));
                for (int i = 1; i <= orders; ++i) {
                    const std::string order = "BENCH-" + std::to_string(i);
                    platform->addVenta(
                        Json{{"id", 100000 + i},
                             {"no_Orden", order},
                             {"folio", "F-" + order},
                             {"estatus", "P"},
                             {"descuento_Importe", 5.0},
                             {"venta_Detalles",
                              Json::array({Json{{"no_Detalle", "1"},
                                                {"clave_Articulo", ErpFixture::kPlain.toStdString()},
                                                {"cantidad", 2.0},
                                                {"precio_Total", 172.41},
                                                {"impuesto_Total", 27.59}},
                                           Json{{"no_Detalle", "2"},
                                                {"clave_Articulo", ErpFixture::kMultiPrice.toStdString()},
                                                {"cantidad", 1.0},
                                                {"precio_Total", 43.10},
                                                {"impuesto_Total", 6.90}}})}},
                        updated);
                }
                platformBase = platform->baseUrl();
                erpApi = erp->apiBase();
                erpLogin = erp->loginBase();
            },
            Qt::BlockingQueuedConnection);
    }
    double threadCpu() {
        double seconds = 0;
        QMetaObject::invokeMethod(
            &context, [&seconds] { seconds = cpuSeconds(RUSAGE_THREAD); }, Qt::BlockingQueuedConnection);
        return seconds;
    }
    // The requests both doubles received (their count) and the first `limit` of them as
    // requests to send again.
    std::pair<qint64, std::vector<HttpRequest>> received(int limit) {
        std::pair<qint64, std::vector<HttpRequest>> out;
        QMetaObject::invokeMethod(
            &context,
            [this, limit, &out] {
                const auto add = [&](LoopbackServer &server, const QString &base) {
                    for (const RecordedRequest &r : server.requests()) {
                        ++out.first;
                        if (int(out.second.size()) >= limit)
                            continue;
                        HttpRequest request;
                        request.method = r.method;
                        QString url = base + r.path.mid(1);
                        if (!r.rawQuery.isEmpty())
                            url += QLatin1Char('?') + QString::fromLatin1(r.rawQuery);
                        request.url = QUrl(url);
                        for (const auto &[name, value] : r.headers) {
                            const QByteArray lower = name.toLower();
                            if (lower == "host" || lower == "content-length" || lower == "connection" ||
                                lower == "accept-encoding" || lower == "accept-language" || lower == "user-agent")
                                continue;
                            request.setHeader(name, value);
                        }
                        request.body = r.body;
                        request.hasBody = r.method != "GET" && r.method != "DELETE";
                        out.second.push_back(std::move(request));
                    }
                };
                add(platform->server(), QUrl(platformBase).resolved(QUrl(QStringLiteral("/"))).toString());
                add(erp->server(), QUrl(erpApi).resolved(QUrl(QStringLiteral("/"))).toString());
            },
            Qt::BlockingQueuedConnection);
        return out;
    }
    void clearRequests() {
        QMetaObject::invokeMethod(
            &context,
            [this] {
                platform->server().clearRequests();
                erp->server().clearRequests();
            },
            Qt::BlockingQueuedConnection);
    }
    int registrations() {
        int n = 0;
        QMetaObject::invokeMethod(
            &context, [this, &n] { n = int(sales->registrations().size()); }, Qt::BlockingQueuedConnection);
        return n;
    }
    void stop() {
        QMetaObject::invokeMethod(
            &context,
            [this] {
                delete sales;
                delete erp;
                delete platform;
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

void BM_SalesPass(benchmark::State &state) {
    const int orders = qEnvironmentVariableIntValue("CORVANE_BENCH_ORDERS") > 0
                           ? qEnvironmentVariableIntValue("CORVANE_BENCH_ORDERS")
                           : 1000;
    for (auto _ : state) {
        state.PauseTiming();
        ScopedPreferences prefs;
        TempDir dir;
        AppPaths::setBaseDirForTests(dir.path());
        AppLogger::instance().setConsoleEnabled(false);
        // A windowed program without a console: nothing is printed, so nothing is redacted.
        DebugOutput::setConsoleAttachedForTests(false);
        Pauses::setScaleForTests(0);
        Clock::setForTests([] { return QDateTime(QDate(2025, 3, 31), QTime(12, 0)); });

        Doubles doubles;
        doubles.start(orders);
        Preferences::setUrlApi(doubles.platformBase);
        Preferences::setUsername(QStringLiteral("bench@corvane.example.com"));
        Preferences::setPassword(OpenEncrypter().encripter(QStringLiteral("Clave-Bench-1")));
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        Preferences::setUserId(7);
        VelnorEndpoints endpoints;
        endpoints.apiBase = doubles.erpApi;
        endpoints.loginBase = doubles.erpLogin;
        VelnorEndpoints::setForTests(endpoints);

        SqliteOptions options;
        options.directory = dir.path() + QStringLiteral("/CorvaneErp/CorvaneErp");
        auto db = std::make_shared<CorvaneErpBd>(options);
        for (const auto &[name, value] : std::vector<std::pair<QString, QString>>{
                 {QStringLiteral("EMAIL"), QStringLiteral("erp@bench.example.com")},
                 {QStringLiteral("PASSWORD"), QStringLiteral("Clave-ERP-1")},
                 {QStringLiteral("BRANCH_ID"), QStringLiteral("17")},
                 {QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral},
                 {QStringLiteral("NUMERO_PRECIO_ERP"), QStringLiteral("1")},
                 {QStringLiteral("PAYMENT_ID"), QStringLiteral("01")},
                 {QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1")}})
            waitFor(saveSetting(*db, name, value));
        SyncSession session;
        DesktopVentasSyncService engine(session, nullptr, db);
        AppLogger::instance().clearHistory();

        doubles.clearRequests();
        const double processBefore = cpuSeconds(RUSAGE_SELF);
        const double httpBefore = threadsCpu(QStringLiteral("QNetworkAccess"));
        const double doublesBefore = doubles.threadCpu();
        QElapsedTimer wall;
        wall.start();
        state.ResumeTiming();

        const VentasSyncResult result = runPass(engine);

        state.PauseTiming();
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        const double doublesCpu = doubles.threadCpu() - doublesBefore;
        const double ownCpu = cpuSeconds(RUSAGE_SELF) - processBefore - doublesCpu;
        // Threads that ended during the pass are not counted here: a slight underestimate of the
        // HTTP part at most.
        const double httpCpu = threadsCpu(QStringLiteral("QNetworkAccess")) - httpBefore;
        const int registered = doubles.registrations();
        // The floor: the HTTP layer alone sending (a sample of) the same requests again to the
        // same doubles, one after another, in processor time of this process less the doubles'.
        auto [requestCount, sample] = doubles.received(2000);
        double perRequest = 0.0;
        if (!sample.empty()) {
            HttpClient client;
            const double floorDoublesBefore = doubles.threadCpu();
            const double floorBefore = cpuSeconds(RUSAGE_SELF);
            for (HttpRequest &request : sample) {
                const HttpResponse answer = awaitResponse(client.send(std::move(request)));
                benchmark::DoNotOptimize(answer);
            }
            const double floorDoubles = doubles.threadCpu() - floorDoublesBefore;
            perRequest = (cpuSeconds(RUSAGE_SELF) - floorBefore - floorDoubles) / double(sample.size());
        }
        const double floorPerOrder = perRequest * double(requestCount) / orders;
        state.counters["requests_per_order"] = double(requestCount) / orders;
        state.counters["http_floor_ms_per_order"] = floorPerOrder * 1000.0;
        state.counters["own_cpu_vs_http_floor"] = floorPerOrder > 0 ? (ownCpu / orders) / floorPerOrder : 0.0;
        if (!result.success || result.syncedCount != orders || registered != orders)
            state.SkipWithError("the pass did not register every order");
        state.counters["orders"] = orders;
        state.counters["own_ms_per_order"] = ownCpu * 1000.0 / orders;
        state.counters["own_ms_per_order_besides_http"] = (ownCpu - httpCpu) * 1000.0 / orders;
        state.counters["wall_ms_per_order"] = wallMs / orders;
        state.counters["doubles_ms_per_order"] = doublesCpu * 1000.0 / orders;

        waitFor(engine.shutdown());
        engine.setSqliteDB(nullptr);
        waitFor(db->close());
        db.reset();
        doubles.stop();
        VelnorEndpoints::setForTests(std::nullopt);
        Clock::setForTests({});
        AppPaths::setBaseDirForTests({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SalesPass)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    qputenv("CORVANE_SECRET_PHRASE", "bench-only phrase, not used by any installation");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
