/*
 * Checks the sales half of the Firebird store against a test database: upserts, paged and filtered
 * lists, counts, and the links between document folios. The fixture resets the database to the
 * migrated schema and connects the store before each test body. Tests write through the store,
 * then look at the result twice, once through the store's own reads and once with plain SQL
 * through m_db, so a reading mistake cannot cover a writing one. Tests that change the table
 * behind the store's back connect again before they go on.
 */
#include "firebird_test_support.h"

#include "store/firebird/firebird_bd.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The raw INSERT in the duplicates test spells this company and branch out as 7 and 3, so a change
// here has to be made in that SQL too.
constexpr qint64 kEmpresa = 7;
constexpr qint64 kSucursal = 3;

// Builds a pending sale whose folio follows from the order number, so "V1" gives "F-V1". The
// company is left out because syncVentas receives it as an argument, and registrado stays unset
// unless the test gives one.
Venta venta(const QString &noOrden, qint64 id, const QDateTime &fechaOrden,
            std::optional<QString> registrado = std::nullopt) {
    Venta v;
    v.id = id;
    v.noOrden = noOrden;
    v.folio = QStringLiteral("F-") + noOrden;
    v.estatus = QStringLiteral("P");
    v.descuentoImporte = 1.5;
    v.importeTotal = 100.25;
    // One minute after the order date, so the two date columns hold different values and a mix-up
    // shows when FECHA_ORDEN is compared.
    v.fechaRegistro = fechaOrden.addSecs(60);
    v.fechaOrden = fechaOrden;
    v.registrado = registrado;
    return v;
}

QDateTime at(int day, int hour, int minute = 0, int second = 0, int ms = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second, ms));
}

class FirebirdSalesTest : public FirebirdServerTest {
protected:
    // The base class goes first. A failed ASSERT leaves SetUp at once, and GoogleTest then skips
    // the test body, so no test runs on a half-prepared database.
    void SetUp() override {
        FirebirdServerTest::SetUp();
        ASSERT_TRUE(m_db.reset(FirebirdTestDb::Schema::migrated)) << m_db.error().toStdString();
        ASSERT_TRUE(connect());
    }
    // Gives back the store's count of sales it stored. Passing another branch writes the same
    // order numbers under a different key.
    int sync(std::vector<Venta> list, qint64 sucursal = kSucursal) {
        return run(store().syncVentas(std::move(list), kEmpresa, sucursal));
    }
    // Keeps only the order numbers, in the sequence the store returned them, so comparing the list
    // checks sorting as well as membership.
    QStringList orders(int size, int page, FirebirdVentasFilter filter = {}) {
        QStringList out;
        for (const Venta &v : run(store().getVentas(kEmpresa, size, page, kSucursal, filter)))
            out << v.noOrden;
        return out;
    }
    // getVentasCount takes the filter before the branch, while getVentas takes the branch before
    // the filter.
    qint64 count(FirebirdVentasFilter filter = {}) { return run(store().getVentasCount(kEmpresa, filter, kSucursal)); }
};

TEST_F(FirebirdSalesTest, SyncInsertsThenUpdatesByOrderNumberCompanyAndBranch) {
    EXPECT_EQ(sync({venta("V1", 11, at(5, 10)), venta("V2", 12, at(5, 11), QStringLiteral("S"))}), 2);
    QList<QVariantMap> rows = m_db.rows("SELECT * FROM VENTAS WHERE NO_ORDEN = 'V1'");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("API_ID").toLongLong(), 11);
    // V1 was built without registrado, and the stored column then reads "SI".
    EXPECT_EQ(rows.first().value("REGISTRADO").toString(), QStringLiteral("SI"));
    EXPECT_EQ(rows.first().value("FOLIO").toString(), QStringLiteral("F-V1"));
    EXPECT_DOUBLE_EQ(rows.first().value("IMPORTE_TOTAL").toDouble(), 100.25);
    EXPECT_EQ(rows.first().value("FECHA_ORDEN").toDateTime(), at(5, 10));
    // An insert leaves the update time null; the second sync below is what fills it.
    EXPECT_TRUE(rows.first().value("FECHA_ACTUALIZACION").isNull());

    // The same order again: the stored platform id stays, the rest is rewritten.
    Venta again = venta("V1", 99, at(5, 10));
    again.estatus = QStringLiteral("F");
    EXPECT_EQ(sync({again}), 1);
    rows = m_db.rows("SELECT * FROM VENTAS WHERE NO_ORDEN = 'V1'");
    ASSERT_EQ(rows.size(), 1);
    // The repeated sale carried id 99, yet the row keeps the 11 of its first insert.
    EXPECT_EQ(rows.first().value("API_ID").toLongLong(), 11);
    EXPECT_EQ(rows.first().value("ESTATUS").toString(), QStringLiteral("F"));
    EXPECT_LE(qAbs(rows.first().value("FECHA_ACTUALIZACION").toDateTime().secsTo(QDateTime::currentDateTime())), 60);

    // Another branch is another row.
    EXPECT_EQ(sync({venta("V1", 11, at(5, 10))}, 4), 1);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM VENTAS WHERE NO_ORDEN = 'V1'"), 2);

    // Read back as records.
    const FirebirdRead<Venta> found = run(store().getVentaByNoOrden("V2", kSucursal, kEmpresa));
    ASSERT_TRUE(found.found());
    EXPECT_EQ(found.value->id, 12);
    EXPECT_EQ(found.value->folio, QStringLiteral("F-V2"));
    EXPECT_EQ(found.value->empresaApiId, kEmpresa);
    EXPECT_EQ(found.value->fechaOrden, at(5, 11));
    EXPECT_FALSE(run(store().getVentaByNoOrden("V9", kSucursal, kEmpresa)).found());

    // "SI" is neither "S" nor "N".
    EXPECT_EQ(orders(20, 1, {.registrado = QStringLiteral("S")}), QStringList{"V2"});
    EXPECT_TRUE(orders(20, 1, {.registrado = QStringLiteral("N")}).isEmpty());
    // A filter that is present but holds a null string restricts nothing, just like no filter.
    // Both calls give V1 and V2 of branch 3, without the V1 copy in branch 4.
    EXPECT_EQ(orders(20, 1, {.registrado = QString()}).size(), 2);
    EXPECT_EQ(orders(20, 1).size(), 2);
}

TEST_F(FirebirdSalesTest, PagesNewestFirstWithFiltersAndAMatchingCount) {
    std::vector<Venta> list;
    // One order per hour from midnight on March 1st: ORD-00 to ORD-23 fill that day and ORD-24
    // lands on March 2nd at 00:00.
    for (int i = 0; i < 25; ++i)
        list.push_back(
            venta(QStringLiteral("ORD-%1").arg(i, 2, 10, QLatin1Char('0')), 100 + i, at(1, 0).addSecs(i * 3600)));
    // Four orders around the edges of March 5th: its first instant, half a second before its end,
    // the following midnight and the last second of the day before.
    list.push_back(venta("AB'C-1", 200, at(5, 0, 0, 0)));
    list.push_back(venta("ab'c-2", 201, at(5, 23, 59, 59, 500)));
    list.push_back(venta("X-AFTER", 202, at(6, 0, 0, 0)));
    list.push_back(venta("X-BEFORE", 203, at(4, 23, 59, 59)));
    ASSERT_EQ(sync(list), 29);
    // Company 8 gets a sale at noon on March 5th, which would turn up in the day filter and the
    // totals below if the company were not part of the condition.
    ASSERT_EQ(run(store().syncVentas({venta("OTRA", 300, at(5, 12))}, 8, kSucursal)), 1);

    const QStringList first = orders(10, 1);
    ASSERT_EQ(first.size(), 10);
    EXPECT_EQ(first.front(), QStringLiteral("X-AFTER"));
    // Page 0 is read as page 1.
    EXPECT_EQ(orders(10, 0), first);
    // 29 rows in pages of 10 leave 9 for the third page.
    EXPECT_EQ(orders(10, 3).size(), 9);
    // A size of 0 falls back to 20 rows.
    EXPECT_EQ(orders(0, 1).size(), 20);
    EXPECT_EQ(count(), 29);

    // The order text is bound: a quote is an ordinary character, letter case is ignored.
    EXPECT_EQ(orders(10, 1, {.noOrden = QStringLiteral("B'c")}), (QStringList{"ab'c-2", "AB'C-1"}));
    EXPECT_EQ(count({.noOrden = QStringLiteral("B'c")}), 2);

    // One day, both ends inclusive, the whole of the day.
    const FirebirdVentasFilter day{.fechaInicio = QDate(2024, 3, 5), .fechaFin = QDate(2024, 3, 5)};
    // The order at 23:59:59.500 is listed only if the upper bound covers the fraction after the
    // last full second; X-AFTER, at the next midnight, must stay out.
    EXPECT_EQ(orders(10, 1, day), (QStringList{"ab'c-2", "AB'C-1"}));
    EXPECT_EQ(count(day), 2);
    const FirebirdVentasFilter fromFirst{.fechaInicio = QDate(2024, 3, 1)};
    EXPECT_EQ(count(fromFirst), 29);
    const FirebirdVentasFilter untilFirst{.fechaFin = QDate(2024, 3, 1)};
    EXPECT_EQ(count(untilFirst), 24); // ORD-00 .. ORD-23 fall on March 1st
    // Without a branch the company's rows of every branch count.
    EXPECT_EQ(run(store().getVentasCount(kEmpresa)), 29);
}

TEST_F(FirebirdSalesTest, FolioLinksAreStoredAndFound) {
    DocumentoFoliosOrigen link;
    link.documento = QStringLiteral("VENTA");
    link.corvaneId = 501;
    link.corvaneFolio = QStringLiteral("CF-1");
    link.erpId = QStringLiteral("e-77");
    link.erpFolio = QStringLiteral("A-0077");
    link.cancelado = true;
    link.empresaApiId = kEmpresa;
    link.sucursalApiId = kSucursal;
    EXPECT_TRUE(run(store().insertDocumentoFoliosOrigen(link)));
    // The second link shares the platform id and folio with the first and differs in ERP folio,
    // cancelled flag and article.
    DocumentoFoliosOrigen second = link;
    second.erpFolio = QStringLiteral("A-0078");
    second.cancelado = false;
    second.articuloId = 9;
    EXPECT_TRUE(run(store().insertDocumentoFoliosOrigen(second)));

    const FirebirdRead<std::vector<DocumentoFoliosOrigen>> links = run(store().getDocumentosFoliosOrigen(501));
    ASSERT_FALSE(links.failed);
    ASSERT_TRUE(links.value);
    ASSERT_EQ(links.value->size(), 2u);
    // The fields compared below are equal in both links, so these checks do not depend on which
    // row comes first.
    const DocumentoFoliosOrigen &stored = links.value->front();
    EXPECT_EQ(stored.corvaneId, 501);
    EXPECT_EQ(stored.erpId, QStringLiteral("e-77"));
    EXPECT_EQ(stored.documento, QStringLiteral("VENTA"));
    EXPECT_EQ(stored.empresaApiId, kEmpresa);
    // The first link has no article set, and the column then holds 0.
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM DOCUMENTOS_FOLIOSORIGEN WHERE CANCELADO AND ARTICULO_ID = 0"), 1);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM DOCUMENTOS_FOLIOSORIGEN WHERE NOT CANCELADO AND ARTICULO_ID = 9"), 1);
    const FirebirdRead<std::vector<DocumentoFoliosOrigen>> none = run(store().getDocumentosFoliosOrigen(502));
    // An id without links is a successful read with an empty list, which callers can tell apart
    // from a failed one.
    EXPECT_FALSE(none.failed);
    EXPECT_TRUE(none.value && none.value->empty());

    // Both stored links carry CF-1; the expected answer is the ERP folio of the one inserted
    // first.
    EXPECT_EQ(run(store().getFolioErpByFolio(QStringLiteral("CF-1"))), QStringLiteral("A-0077"));
    EXPECT_EQ(run(store().getFolioErpByFolio(QStringLiteral("CF-2"))), std::nullopt);

    // An empty folio is answered without touching the database, connected or not.
    FirebirdBD &unconnected = newStore();
    EXPECT_EQ(run(unconnected.getFolioErpByFolio(QString())), std::nullopt);
    EXPECT_EQ(run(unconnected.getFolioErpByFolio(std::nullopt)), std::nullopt);
    // No connection error in the log shows that the empty folio returns before a connection is
    // asked for.
    EXPECT_EQ(countWithKey("FIREBIRD_NO_CONNECTION"), 0);
}

TEST_F(FirebirdSalesTest, SalesAreStillStoredWhenTheMigrationCouldNotAddItsColumns) {
    ASSERT_TRUE(m_db.exec("ALTER TABLE VENTAS DROP API_ID"));
    ASSERT_TRUE(m_db.exec("ALTER TABLE VENTAS DROP REGISTRADO"));
    ASSERT_TRUE(connect());
    EXPECT_EQ(sync({venta("V1", 11, at(5, 10))}), 1);
    Venta changed = venta("V1", 11, at(5, 10));
    changed.estatus = QStringLiteral("F");
    EXPECT_EQ(sync({changed}), 1);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM VENTAS WHERE NO_ORDEN = 'V1' AND ESTATUS = 'F'"), 1);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM VENTAS"), 1);

    // With API_ID alone the platform id is written, REGISTRADO is not.
    ASSERT_TRUE(m_db.exec("ALTER TABLE VENTAS ADD API_ID INTEGER"));
    ASSERT_TRUE(connect());
    EXPECT_EQ(sync({venta("V2", 12, at(5, 11), QStringLiteral("S"))}), 1);
    // The query selects the column itself, so the number compared here is the stored API_ID and
    // not a count of rows.
    EXPECT_EQ(m_db.count("SELECT API_ID FROM VENTAS WHERE NO_ORDEN = 'V2'"), 12);
    EXPECT_EQ(countWithKey("FIREBIRD_SAVE_VENTA_ERROR") + countWithKey("FIREBIRD_UPDATE_VENTA_ERROR") +
                  countWithKey("FIREBIRD_GET_VENTA_ERROR"),
              0);
}

// The upsert neither wedges on rows that are already duplicated nor makes new duplicates
// when its look-up fails.
TEST_F(FirebirdSalesTest, DuplicatesAndFailedLookUps) {
    // Plain SQL is needed to get two equal rows, since syncVentas would update the first one
    // instead of adding another.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(m_db.exec("INSERT INTO VENTAS (NO_ORDEN, API_ID, ESTATUS, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES "
                              "('DUP', 5, 'P', 7, 3)"));
    Venta dup = venta("DUP", 5, at(5, 9));
    dup.estatus = QStringLiteral("F");
    // The result counts sales, not rows: one sale was passed and both of its rows changed.
    EXPECT_EQ(sync({dup}), 1);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM VENTAS WHERE NO_ORDEN = 'DUP' AND ESTATUS = 'F'"), 2);

    ASSERT_EQ(sync({venta("V1", 11, at(5, 10))}), 1);
    // Reading a stored sale now fails; inserting would still work.
    ASSERT_TRUE(m_db.exec("ALTER TABLE VENTAS DROP FECHA_ACTUALIZACION"));
    // ID - ID is 0, so working out this column divides by zero whenever a stored row is read.
    ASSERT_TRUE(m_db.exec("ALTER TABLE VENTAS ADD FECHA_ACTUALIZACION COMPUTED BY (CAST('2024-01-01' AS TIMESTAMP) + "
                          "1 / (ID - ID))"));
    ASSERT_TRUE(connect());
    // A failed look-up must not pass for "not stored yet": that would insert a second V1, which
    // the row count below rules out.
    EXPECT_EQ(sync({venta("V1", 11, at(5, 10))}), 0);
    EXPECT_EQ(m_db.count("SELECT COUNT(*) FROM VENTAS WHERE NO_ORDEN = 'V1'"), 1);
    const QList<LogEntry> errors = entriesWithKey("FIREBIRD_GET_VENTA_ERROR");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().level, LogLevel::info);
    EXPECT_TRUE(errors.first().message.startsWith(QStringLiteral("Error al obtener venta por no orden: ")));
    // The list reports its own failure and gives nothing.
    EXPECT_TRUE(orders(10, 1).isEmpty());
    EXPECT_EQ(countWithKey("FIREBIRD_GET_VENTAS_ERROR"), 1);
    EXPECT_EQ(entriesWithKey("FIREBIRD_GET_VENTAS_ERROR").first().level, LogLevel::error);
}

} // namespace
