// The price-and-stock push with its marking and restore step, and the package component sync.
#include "platform_fixture.h"

#include "core/preferences/configuration.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// The service only checks that a store handle is present; it never uses it here, so an opaque
// non-null address stands in for each store.
alignas(std::max_align_t) unsigned char fakeStore[16];
CorvaneErpBd *const someSqlite = reinterpret_cast<CorvaneErpBd *>(fakeStore);
// The offset keeps this address different from someSqlite and inside the 16-byte buffer. No store
// object lives at either address, so neither pointer may be dereferenced.
FirebirdBD *const someFirebird = reinterpret_cast<FirebirdBD *>(fakeStore + 8);

// Tests of the push build the service with or without a store handle, because the restore step
// that follows a failed push needs one. Component tests need none.
class PushTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SessionToken::store(tokenExpiringIn(3600));
        // With this off, the SQLite handle is the one the restore step asks for. It is set for
        // each test because one of them switches it.
        Configuration::setUseSyncService(false);
    }
    QList<LogEntry> errors() const { return logged(LogLevel::error); }
};

// The entries cover the marking cases: a zero quantity without a warehouse key, a quantity of 7
// with a key that is present but empty, and an entry with neither key nor quantity. Prices pair a
// filled entry with one that has no list key and a zero price. The two flags decide which group a
// failed push marks.
ArticuloSimple changed(bool stock, bool price) {
    ArticuloSimple a;
    a.clave = QStringLiteral("K-1");
    a.diferenciaExistencia = stock;
    a.diferenciaPrecio = price;
    a.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{
        {.claveArticulo = QStringLiteral("K-1"), .existencia = 0.0},
        {.claveAlmacen = QStringLiteral(""), .claveArticulo = QStringLiteral("K-1"), .existencia = 7.0},
        {.claveArticulo = QStringLiteral("K-1")}};
    a.preciosPublicacion = std::vector<PrecioPublicacion>{
        {.claveListaPrecio = QStringLiteral("L0"), .claveArticulo = QStringLiteral("K-1"), .precio = 12.5},
        {.claveArticulo = QStringLiteral("K-1"), .precio = 0.0}};
    return a;
}

// stock is what the local store holds, while quantity is how many pieces one package takes. The
// platform's component entries carry that second number under the name existencias, so the two
// must not be mixed up.
Articulo item(const QString &clave, double stock, double quantity, std::optional<qint64> id = std::nullopt) {
    Articulo a;
    a.id = id;
    a.clave = clave;
    a.sku = clave + QStringLiteral("-S");
    a.nombre = QStringLiteral("Pieza ") + clave;
    a.precioBase = 2.5;
    a.existencias = stock;
    a.cantidadPaquete = quantity;
    return a;
}

} // namespace

TEST_F(PushTest, SuccessfulPushStampsTheSessionAndLogsNoError) {
    CorvaneApiService service(nullptr, someSqlite);
    ArticuloSimple a = changed(true, false);
    run(service.procesarArticuloSimple(a, QStringLiteral("ALM"), QStringLiteral("LP")));
    ASSERT_EQ(platform.pushes().size(), 1);
    // The item has no company or branch of its own, so these values come from the preferences.
    EXPECT_EQ(platform.pushes()[0].value("Empresa_Id", 0), 3);
    EXPECT_EQ(platform.pushes()[0].value("Sucursal_Id", 0), 5);
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_TRUE(run(service.enviarArtCorvane(a, QStringLiteral("ALM"), QStringLiteral("LP"))));
    EXPECT_EQ(a.existenciaPublicaciones->at(1).existencia, std::optional<double>(7.0)); // untouched
}

TEST_F(PushTest, FailedPushMarksTheSentStocksAndGivesFalse) {
    platform.failAlways("PUT", "Articulos/ActualizarPrecioExistenciaByClave", PlatformFault::status(500));
    CorvaneApiService service(nullptr, someSqlite);
    ArticuloSimple a = changed(true, false);
    // The item is changed in place on failure, so the checks below read the same object that was
    // passed in.
    EXPECT_FALSE(run(service.enviarArtCorvane(a, QStringLiteral("ALM-1"), QStringLiteral("LP-1"))));

    const auto &stock = *a.existenciaPublicaciones;
    EXPECT_EQ(stock[0].claveAlmacen, std::optional<QString>(QStringLiteral("ALM-1"))); // first without a key
    // A key that is present but empty counts as a key and is not replaced by ALM-1.
    EXPECT_EQ(stock[1].claveAlmacen, std::optional<QString>(QString()));
    // The mark always differs from what was sent: 0.0 becomes -1.0, while 7.0 and the missing
    // quantity become 0.0. Marking a zero with 0.0 would leave it unchanged.
    EXPECT_EQ(stock[0].existencia, std::optional<double>(-1.0));
    EXPECT_EQ(stock[1].existencia, std::optional<double>(0.0));
    EXPECT_EQ(stock[2].existencia, std::optional<double>(0.0));
    EXPECT_EQ(a.preciosPublicacion->at(0).precio, std::optional<double>(12.5)); // price flag off

    const QList<LogEntry> e = errors();
    // One failed push gives two error entries in this order: the first under the item's key, the
    // second under the general sync key.
    ASSERT_EQ(e.size(), 2);
    EXPECT_TRUE(e[0].message.startsWith(QStringLiteral("ERROR AL ENVIAR ARTICULO K-1: APICorvaneException(metodo: "
                                                       "ARTICULO")));
    EXPECT_EQ(e[0].key, QStringLiteral("K-1"));
    EXPECT_EQ(e[1].key, QStringLiteral("DESKTOP_SYNC_ARTICLE"));
    const QList<LogEntry> info = logged(LogLevel::info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].message, QStringLiteral("RESTAURANDO DIFERENCIAS DEL ARTICULO K-1"));
    EXPECT_EQ(info[0].key, QStringLiteral("K-1"));
}

TEST_F(PushTest, FailedPushWithOnlyThePriceFlagMarksPricesOnly) {
    platform.failAlways("PUT", "Articulos/ActualizarPrecioExistenciaByClave", PlatformFault::html500());
    CorvaneApiService service(nullptr, someSqlite);
    ArticuloSimple a = changed(false, true);
    EXPECT_FALSE(run(service.enviarArtCorvane(a, QStringLiteral("ALM-1"), QStringLiteral("LP-1"))));
    EXPECT_EQ(a.existenciaPublicaciones->at(0).existencia, std::optional<double>(0.0));
    EXPECT_EQ(a.existenciaPublicaciones->at(1).existencia, std::optional<double>(7.0));
    // With the stock flag off, even the missing warehouse key is not filled in.
    EXPECT_EQ(a.existenciaPublicaciones->at(0).claveAlmacen, std::nullopt);
    EXPECT_EQ(a.preciosPublicacion->at(0).claveListaPrecio, std::optional<QString>(QStringLiteral("L0")));
    EXPECT_EQ(a.preciosPublicacion->at(1).claveListaPrecio, std::optional<QString>(QStringLiteral("LP-1")));
    // Prices follow the same marking as stocks: 12.5 becomes 0.0 and 0.0 becomes -1.0. L0 stays,
    // and the entry without a list key takes LP-1.
    EXPECT_EQ(a.preciosPublicacion->at(0).precio, std::optional<double>(0.0));
    EXPECT_EQ(a.preciosPublicacion->at(1).precio, std::optional<double>(-1.0));
}

TEST_F(PushTest, RestoreNeedsTheStoreOfTheActiveMode) {
    struct Case {
        bool useSyncService;
        FirebirdBD *firebird;
        CorvaneErpBd *sqlite;
        bool ok;
    };
    // The sync-service mode asks for the Firebird handle and the other mode for the SQLite one.
    // Holding just the wrong handle is the same as holding none, so each mode is tried with both.
    for (const Case &c : {Case{false, nullptr, someSqlite, true}, Case{false, someFirebird, nullptr, false},
                          Case{true, someFirebird, nullptr, true}, Case{true, nullptr, someSqlite, false}}) {
        Configuration::setUseSyncService(c.useSyncService);
        CorvaneApiService service(c.firebird, c.sqlite);
        const ArticuloSimple a = changed(true, true);
        if (c.ok) {
            EXPECT_TRUE(service.restaurarDiferencias(a));
        } else {
            try {
                service.restaurarDiferencias(a);
                ADD_FAILURE() << "sin falla";
            } catch (const Failure &f) {
                EXPECT_EQ(f.text(), QStringLiteral("Exception: Database no inicializada"));
            }
        }
    }
    // Nothing to restore: no store is needed.
    Configuration::setUseSyncService(false);
    CorvaneApiService none;
    EXPECT_TRUE(none.restaurarDiferencias(changed(false, false)));
}

TEST_F(PushTest, FailedRestoreIsLoggedAndThePushStillGivesFalse) {
    platform.failAlways("PUT", "Articulos/ActualizarPrecioExistenciaByClave", PlatformFault::status(500));
    CorvaneApiService service; // no store
    ArticuloSimple a = changed(true, false);
    EXPECT_FALSE(run(service.enviarArtCorvane(a, QStringLiteral("ALM"), QStringLiteral("LP"))));
    const QList<LogEntry> e = errors();
    // The first two entries are those of any failed push. The restore then fails for lack of a
    // store and adds two more, one under the item's key and one under the sync key, yet the caller
    // still gets false instead of an exception.
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[2].message, QStringLiteral("ERROR AL RESTAURAR DIFERENCIAS ARTICULO K-1: Exception: Database no "
                                           "inicializada"));
    EXPECT_EQ(e[2].key, QStringLiteral("K-1"));
    EXPECT_EQ(e[3].message, QStringLiteral("ERROR AL PROCESAR ARTICULO K-1: Exception: Database no inicializada"));
    EXPECT_EQ(e[3].key, QStringLiteral("DESKTOP_SYNC_ARTICLE"));

    // procesarArticuloSimple never fails either.
    run(service.procesarArticuloSimple(changed(true, false), QStringLiteral("ALM"), QStringLiteral("LP")));
}

TEST_F(PushTest, PackageInLineWithThePlatformSendsNothingAndGivesItsEstimatedStock) {
    // The quantities of A and B equal the local amounts per package, 2.0 and 1.0. C is unknown
    // locally and has no quantity, and its presence alone does not cause a send.
    platform.setComponentes(70, Json::parse(R"([{"id":1,"clave":"A","existencias":2.0},)"
                                            R"({"id":2,"clave":"B","existencias":1.0},{"id":3,"clave":"C"}])"));
    CorvaneApiService service;
    Articulo local;
    local.clave = QStringLiteral("PAQ");
    local.costoUnidad = 40.0;
    local.articulosPaquete =
        std::vector<Articulo>{item(QStringLiteral("A"), 10.0, 2.0), item(QStringLiteral("B"), 3.0, 1.0)};
    Articulo remote;
    remote.id = 70;
    remote.clave = QStringLiteral("PAQ");

    const ArticuloSimple r = run(service.syncComponentesArticulosPaquete(local, remote));
    EXPECT_EQ(platform.countOf("POST", "Articulos/ComponentesPaquete"), 0);
    EXPECT_EQ(local.existencias, 3.0); // min(10/2, 3/1)
    EXPECT_EQ(r.clave, std::optional<QString>(QStringLiteral("PAQ")));
    EXPECT_EQ(r.existencias, std::optional<double>(3.0));
    EXPECT_EQ(r.costoUnidad, std::optional<double>(40.0));
    // The stock flag is set although no components were sent, so the result can still be used to
    // push the package's estimated stock.
    EXPECT_TRUE(r.diferenciaExistencia);
    EXPECT_FALSE(r.diferenciaPrecio);
    EXPECT_FALSE(r.preciosPublicacion.has_value());
    EXPECT_FALSE(r.empresaId.has_value());
    ASSERT_EQ(r.existenciaPublicaciones->size(), 1u);
    // The local package has no publication to copy, so a single entry is made up, with DEFAULT as
    // its key instead of PAQ.
    EXPECT_EQ(r.existenciaPublicaciones->at(0).claveArticulo, std::optional<QString>(QStringLiteral("DEFAULT")));
    EXPECT_EQ(r.existenciaPublicaciones->at(0).existencia, std::optional<double>(3.0));
}

TEST_F(PushTest, ChangedQuantitySendsTheKeptComponentsInPlatformOrder) {
    // A differs, 3.0 here against 2.0 locally, and that one difference sends the whole kept list.
    // B goes along unchanged and C is left out because the local package does not contain it.
    platform.setComponentes(70, Json::parse(R"([{"id":3,"clave":"C"},{"id":2,"clave":"B","existencias":1.0},)"
                                            R"({"id":1,"clave":"A","existencias":3.0}])"));
    CorvaneApiService service;
    Articulo local;
    local.clave = QStringLiteral("PAQ");
    local.articulosPaquete =
        std::vector<Articulo>{item(QStringLiteral("A"), 10.0, 2.0), item(QStringLiteral("B"), 3.0, 1.0)};
    // Two publications with quantities that do not match the estimate. Afterwards the first
    // remains, with 99.0 replaced by 3.0, and the second is gone, both in the result and in local
    // itself.
    local.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{
        {.claveAlmacen = QStringLiteral("ALM"), .claveArticulo = QStringLiteral("PAQ"), .existencia = 99.0},
        {.claveAlmacen = QStringLiteral("ALM2"), .claveArticulo = QStringLiteral("PAQ"), .existencia = 1.0}};
    Articulo remote;
    remote.id = 70;
    remote.clave = QStringLiteral("PAQ");

    const ArticuloSimple r = run(service.syncComponentesArticulosPaquete(local, remote));
    const RecordedRequest sent = platform.requestsTo("POST", "Articulos/ComponentesPaquete").value(0);
    EXPECT_EQ(sent.rawQuery, "articulo_id=70");
    // B precedes A as in the platform's list, not as in the local one. The ids also come from the
    // platform, since the local items have none.
    EXPECT_EQ(dumpJson(sent.json()),
              R"([{"id":2,"clave":"B","existencias":1.0},{"id":1,"clave":"A","existencias":2.0}])");
    ASSERT_EQ(r.existenciaPublicaciones->size(), 1u);
    EXPECT_EQ(r.existenciaPublicaciones->at(0).claveAlmacen, std::optional<QString>(QStringLiteral("ALM")));
    EXPECT_EQ(r.existenciaPublicaciones->at(0).existencia, std::optional<double>(3.0));
    ASSERT_EQ(local.existenciaPublicaciones->size(), 1u);
    EXPECT_EQ(local.existenciaPublicaciones->at(0).existencia, std::optional<double>(3.0));
}

TEST_F(PushTest, NewItemsGoFirstAndUnreadableComponentsSendTheWholeLocalList) {
    platform.setComponentes(70, Json::parse(R"([{"clave":"A","existencias":2.0}])")); // no id: A is new
    CorvaneApiService service;
    Articulo local;
    local.clave = QStringLiteral("PAQ");
    local.articulosPaquete = std::vector<Articulo>{item(QStringLiteral("A"), 4.0, 2.0, 501)};
    Articulo remote;
    remote.id = 70;
    remote.clave = QStringLiteral("PAQ");
    run(service.syncComponentesArticulosPaquete(local, remote));
    // The new item leads with its full details, and the platform's own entry follows as it was
    // received. The quantity sent is 2.0, the amount per package, not the stock of 4.0.
    EXPECT_EQ(dumpJson(platform.requestsTo("POST", "Articulos/ComponentesPaquete").value(0).json()),
              R"([{"id":501,"clave":"A","sku":"A-S","nombre":"Pieza A","precio":2.5,"existencias":2.0,)"
              R"("variante":"N"},{"clave":"A","existencias":2.0}])");

    platform.clearRequests();
    // When the component list cannot be read there is nothing to compare with, so the one local
    // item is sent by itself and the error is logged under the package key.
    platform.fail("GET", "Articulos/ComponentesByPaquete", PlatformFault::status(500));
    run(service.syncComponentesArticulosPaquete(local, remote));
    EXPECT_EQ(platform.requestsTo("POST", "Articulos/ComponentesPaquete").value(0).json().size(), 1u);
    EXPECT_EQ(logged(LogLevel::error).value(0).key, QStringLiteral("PAQ"));
}

TEST_F(PushTest, RefusedComponentSaveFailsTheSync) {
    // Unlike a failed lookup of the components, a refused save ends the sync with an exception.
    platform.fail("POST", "Articulos/ComponentesPaquete", PlatformFault::status(400));
    CorvaneApiService service;
    Articulo local;
    local.clave = QStringLiteral("PAQ");
    local.articulosPaquete = std::vector<Articulo>{item(QStringLiteral("A"), 4.0, 2.0)};
    Articulo remote;
    remote.id = 70;
    remote.clave = QStringLiteral("PAQ");
    try {
        run(service.syncComponentesArticulosPaquete(local, remote));
        // FAIL leaves the test at once, so the log checks below run after the expected exception
        // has been caught.
        FAIL() << "sin falla";
    } catch (const Failure &f) {
        // message() gives the bare text, without the "Exception: " prefix that text() shows in the
        // restore test.
        EXPECT_EQ(f.message(), QStringLiteral("Error al guardar componentes del artículo paquete en Corvane"));
    }
    ASSERT_EQ(logged(LogLevel::error).size(), 1);
    EXPECT_EQ(logged(LogLevel::error)[0].key, QStringLiteral("PAQ"));
}
