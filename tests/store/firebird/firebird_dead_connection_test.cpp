/*
 * Cuts the store's attachment from the server side and checks what the store returns, logs and
 * writes afterwards, first for single calls and then for a catalogue sync interrupted halfway. The
 * fixture hands each test a freshly reset, migrated schema and a live connection. The cut and the
 * row counts both go through m_db, which still answers when the store's own attachment is gone.
 * The log serves as evidence and also as a trigger, since a log entry decides the moment of the
 * cut in the second test.
 */
#include "firebird_test_support.h"

#include "store/firebird/firebird_bd.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

// Two different values of the same type, so the compiler does not notice a swap. The order varies
// between calls: getArticuloByClave takes kSucursal first, syncArticulos takes kEmpresa first.
constexpr qint64 kEmpresa = 7;
constexpr qint64 kSucursal = 3;

// Gives each article exactly one stock row and one price row, so syncing n articles must leave n
// rows in each of the three tables. articulo(7) has clave "K0007", existencia 7.0 and precio 17.0;
// different values of i give different keys.
Articulo articulo(int i) {
    Articulo a;
    a.clave = QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'));
    a.nombre = QStringLiteral("Artículo %1").arg(i);
    a.sku = a.clave;
    ExistenciaPublicacion e;
    e.claveAlmacenOrigen = QStringLiteral("W1");
    e.existencia = double(i);
    a.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{e};
    PrecioPublicacion p;
    p.claveListaPrecio = QStringLiteral("L1");
    p.precio = 10.0 + i;
    a.preciosPublicacion = std::vector<PrecioPublicacion>{p};
    return a;
}

// Connects in SetUp because both tests start from a working attachment and then lose it.
class FirebirdDeadConnectionTest : public FirebirdServerTest {
protected:
    // The schema is reset before the store connects. A failed ASSERT here makes gtest skip the
    // test body, so no test runs on a half-prepared database.
    void SetUp() override {
        FirebirdServerTest::SetUp();
        ASSERT_TRUE(m_db.reset(FirebirdTestDb::Schema::migrated)) << m_db.error().toStdString();
        ASSERT_TRUE(connect());
    }
    // Counts groups, not surplus rows: a key stored three times adds 1. The query has to do the
    // GROUP BY and HAVING itself.
    qint64 duplicates(const QString &sql) { return m_db.rows(sql).size(); }
};

// After the server dropped the connection every operation gives its empty result and one
// "No hay conexión activa a Firebird." entry per statement it would have run; nothing throws.
TEST_F(FirebirdDeadConnectionTest, EveryOperationGivesItsEmptyResult) {
    // The store is not told about the cut; each call below has to find out from its own statement.
    ASSERT_TRUE(m_db.killOwnAttachments()) << m_db.error().toStdString();
    Configuracion config;
    config.nombre = QStringLiteral("SYNC_VENTAS");
    config.empresaApiId = kEmpresa;
    config.sucursalApiId = kSucursal;
    Venta venta;
    venta.noOrden = QStringLiteral("V1");
    DocumentoFoliosOrigen link;
    link.corvaneId = 1;
    Categoria categoria;
    categoria.claveCategoria = QStringLiteral("C1");
    categoria.nombre = QStringLiteral("Uno");
    Etiqueta etiqueta;
    etiqueta.claveEtiqueta = QStringLiteral("E1");

    FirebirdBD &s = store();
    // Each lambda reduces its result to a bool that is true for the empty result: 0, an empty
    // list, false or no value. Calls that return a read result must report failed, so a plain "not
    // found" would not pass. The lambdas capture the locals above by reference.
    const std::pair<const char *, std::function<bool()>> cases[] = {
        {"countAll", [&] { return run(s.countAll()) == 0; }},
        {"getArticulos", [&] { return run(s.getArticulos(kEmpresa, 10, 1, kSucursal)).empty(); }},
        {"getArticuloByClave", [&] { return run(s.getArticuloByClave("A", kSucursal, kEmpresa)).failed; }},
        {"insertArticulo", [&] { return !run(s.insertArticulo(articulo(1))); }},
        {"updateArticulo", [&] { return !run(s.updateArticulo(articulo(1))); }},
        {"syncArticulos", [&] { return run(s.syncArticulos({articulo(1)}, kEmpresa, kSucursal)) == 0; }},
        {"getDifferencesInArts", [&] { return run(s.getDifferencesInArts(kEmpresa, 1, kSucursal, false)).empty(); }},
        {"getExistenciasPublicacion",
         [&] { return run(s.getExistenciasPublicacion("A", kEmpresa, kSucursal)).empty(); }},
        {"syncPrecios", [&] { return run(s.syncPrecios(PrecioPublicacion{}, kEmpresa, kSucursal)) == 0; }},
        {"syncCategorias", [&] { return run(s.syncCategorias({categoria}, kEmpresa, kSucursal)) == 0; }},
        {"saveEtiqueta", [&] { return !run(s.saveEtiqueta(etiqueta)); }},
        {"getConfiguraciones", [&] { return run(s.getConfiguraciones(kEmpresa, kSucursal)).isEmpty(); }},
        {"getConfiguracion", [&] { return run(s.getConfiguracion("SYNC_VENTAS", kEmpresa, kSucursal)).failed; }},
        {"insertConfiguracion", [&] { return !run(s.insertConfiguracion(config)); }},
        {"updateConfiguracion", [&] { return !run(s.updateConfiguracion(config)); }},
        {"deleteConfiguracion", [&] { return !run(s.deleteConfiguracion(config)); }},
        {"masiveSaveConfiguraciones", [&] { return run(s.masiveSaveConfiguraciones({config})) == 0; }},
        {"getEmpresas", [&] { return run(s.getEmpresas(kEmpresa, kSucursal)).empty(); }},
        {"insertEmpresa", [&] { return !run(s.insertEmpresa(Empresa{})); }},
        {"syncVentas", [&] { return run(s.syncVentas({venta}, kEmpresa, kSucursal)) == 0; }},
        {"getVentas", [&] { return run(s.getVentas(kEmpresa, 10, 1, kSucursal)).empty(); }},
        {"getVentasCount", [&] { return run(s.getVentasCount(kEmpresa)) == 0; }},
        {"getFolioErpByFolio", [&] { return !run(s.getFolioErpByFolio(QStringLiteral("F1"))).has_value(); }},
        {"insertDocumentoFoliosOrigen", [&] { return !run(s.insertDocumentoFoliosOrigen(link)); }},
        {"getDocumentosFoliosOrigen", [&] { return run(s.getDocumentosFoliosOrigen(1)).failed; }},
        {"migrateToVersion2", [&] { return !run(s.migrateToVersion2()); }},
    };
    // The history is cleared for each case, so both counts below belong to one call. One entry is
    // enough because every batch in the table holds a single element.
    for (const auto &[name, call] : cases) {
        SCOPED_TRACE(name);
        AppLogger::instance().clearHistory();
        EXPECT_TRUE(call());
        const QList<LogEntry> entries = entriesWithKey("FIREBIRD_NO_CONNECTION");
        EXPECT_EQ(entries.size(), 1);
        EXPECT_EQ(AppLogger::instance().history().size(), 1u) << "only the connection entry";
        // The size check above is an EXPECT and does not stop the test, so first() needs this
        // guard against an empty list.
        if (!entries.isEmpty()) {
            EXPECT_EQ(entries.first().message, QStringLiteral("No hay conexión activa a Firebird."));
        }
    }
    // The dead handle stays until the next connect; nothing reconnects by itself.
    EXPECT_TRUE(s.hasConnection());
    // A silent reconnect in any of the calls would show up here as a count of 1.
    EXPECT_EQ(m_db.ownAttachmentCount(), 0);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM ARTICULOS"), 0);
}

// The server cuts the connection in the middle of a catalogue sync: the rest of the pass
// logs and writes nothing, and the next pass after a reconnect completes it without a single
// duplicated row.
TEST_F(FirebirdDeadConnectionTest, ConnectionCutMidSyncLeavesNoDuplicates) {
    std::vector<Articulo> page;
    for (int i = 0; i < 120; ++i)
        page.push_back(articulo(i));

    // Articles reported as synchronised so far; it stops rising once cut is set.
    int synced = 0;
    bool cut = false;
    // Connected without a context object, so the lambda runs directly inside the emission and the
    // cut lands before the code that logged the entry goes on.
    const QMetaObject::Connection watch =
        QObject::connect(&AppLogger::instance(), &AppLogger::entryAdded, [&](const LogEntry &entry) {
            // The order of the conditions matters: only matching entries raise synced, and nothing
            // is counted after the cut, so the kill happens once, at the 40th article.
            if (!cut && entry.message.startsWith(QStringLiteral("NUEVO ARTICULO SINCRONIZADO")) && ++synced == 40) {
                cut = true;
                EXPECT_TRUE(m_db.killOwnAttachments()) << m_db.error().toStdString();
            }
        });
    const int firstPass = run(store().syncArticulos(page, kEmpresa, kSucursal));
    // The lambda refers to locals of this test and must not see the entries of the second pass.
    QObject::disconnect(watch);
    ASSERT_TRUE(cut);
    // The 40th article is cut off right after its log entry, so it may or may not be in the
    // returned count. The 80 articles after it must each leave at least one connection entry.
    EXPECT_GE(firstPass, 39);
    EXPECT_LE(firstPass, 40);
    EXPECT_GE(countWithKey("FIREBIRD_NO_CONNECTION"), 80);

    ASSERT_TRUE(connect());
    const int secondPass = run(store().syncArticulos(page, kEmpresa, kSucursal));
    // The second pass counts only what the first did not, for example 40 + 80 or 39 + 81. An
    // article stored but not counted, or counted twice, breaks the sum.
    EXPECT_EQ(firstPass + secondPass, 120);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM ARTICULOS"), 120);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM EXISTENCIAS_ARTICULO"), 120);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM PRECIOS_ARTICULOS"), 120);
    // The totals alone could hide a duplicate offset by a missing row, so repeated keys are looked
    // for separately. Stock and price rows are grouped with their warehouse or price list, as one
    // article may have several.
    EXPECT_EQ(duplicates("SELECT CLAVE FROM ARTICULOS GROUP BY CLAVE HAVING COUNT(*) > 1"), 0);
    EXPECT_EQ(duplicates("SELECT CLAVE_ARTICULO FROM EXISTENCIAS_ARTICULO GROUP BY CLAVE_ARTICULO, CLAVE_ALMACEN "
                         "HAVING COUNT(*) > 1"),
              0);
    EXPECT_EQ(duplicates("SELECT CLAVE_ARTICULO FROM PRECIOS_ARTICULOS GROUP BY CLAVE_ARTICULO, CLAVE_LISTA_PRECIO "
                         "HAVING COUNT(*) > 1"),
              0);
}

} // namespace
