// Sales and folio links: the batch upsert by order number, sales without folio, the
// registered filter, and links that break a bound or stand twice for one folio.
#include "sqlite_fixture.h"

#include "store/sqlite/daos/documentos_folios_origen_dao.h"
#include "store/sqlite/daos/ventas_dao.h"

#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace corvane::test {
namespace {

// Runs the sales and folio-link data-access objects against the fixture's database and checks what
// they store, return, print and log. Sales go in through a batch upsert that takes company and
// branch beside the list; links go in one at a time and are tied to a sale by its folio. A sale
// reads as registered once a link exists for its folio, so the filter tests write sales and links
// before they list. Database calls are finished through wait, or through errorOf when a failure is
// expected.
constexpr qint64 empresa = 1;
constexpr qint64 sucursal = 2;

// The id is the number after the first character, so "R25" gives 25 and an empty order number
// gives 0. The order time is 9:00 and the registration time 10:00 of the same day, which lets a
// test tell which of the two a date filter reads.
Venta sale(const QString &noOrden, std::optional<QString> folio, int day = 1) {
    Venta v;
    v.id = noOrden.mid(1).toLongLong();
    v.noOrden = noOrden;
    v.folio = std::move(folio);
    v.estatus = QString("P");
    v.descuentoImporte = 1.5;
    v.importeTotal = 100.0;
    v.fechaRegistro = QDateTime(QDate(2024, 1, day), QTime(10, 0));
    v.fechaOrden = QDateTime(QDate(2024, 1, day), QTime(9, 0));
    return v;
}

// Captures what is printed on the standard output while it lives.
class StdoutCapture {
public:
    // Flushing first sends text still buffered to the old output instead of the file. The old
    // descriptor must be duplicated before dup2 replaces it, or there would be nothing to go back
    // to.
    StdoutCapture() {
        std::fflush(stdout);
        m_file.open();
        m_saved = dup(fileno(stdout));
        dup2(m_file.handle(), fileno(stdout));
    }
    // The output goes back to its old target here, and the saved descriptor is closed, so an
    // object gives its text once. The flush comes before the switch so that buffered text still
    // lands in the file.
    QString text() {
        std::fflush(stdout);
        dup2(m_saved, fileno(stdout));
        close(m_saved);
        // Writes through the redirected descriptor moved the shared file position to the end;
        // reading has to start from the beginning.
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

class VentasDaoTest : public SqliteTest {
protected:
    VentasDao &dao() { return db().ventasDao(); }
    // Gives the batch's own count, which is new and updated sales together.
    int sync(std::vector<Venta> ventas, qint64 e = empresa, qint64 s = sucursal) {
        return wait(dao().syncFromApi(std::move(ventas), e, s));
    }
    // Writes a link with fixed ERP id and document kind; the tests vary the platform id, the folio
    // and the ERP folio.
    void link(qint64 corvaneId, const QString &folio, const QString &erpFolio) {
        wait(db().documentosFoliosOrigenDao().insert(
            DocumentosFoliosorigenTableCompanion::insert(corvaneId, folio, QString("E"), erpFolio, QString("VENTA"))));
    }
    QStringList orders(const std::vector<Venta> &list) {
        QStringList out;
        for (const auto &v : list)
            out << v.noOrden;
        return out;
    }
};

TEST_F(VentasDaoTest, BatchUpsertCountsNewAndUpdatedAndPrints) {
    // Each capture is opened just before the sync it watches and read right after it. The sync
    // between the two captures therefore prints to the real output and does not disturb the second
    // comparison.
    StdoutCapture empty;
    EXPECT_EQ(sync({}), 0);
    EXPECT_EQ(empty.text(), "📊 Sync BD: 0 nuevas, 0 actualizadas\n");

    EXPECT_EQ(sync({sale("O1", QString("F1")), sale("O2", QString("F2"))}), 2);
    StdoutCapture out;
    Venta bare;
    // With just the order number set, this sale shows which values the upsert fills in by itself.
    bare.noOrden = "O3";
    // O1 again under another company: the row moves and counts as updated.
    EXPECT_EQ(sync({sale("O1", QString("F1")), bare}, 7, 8), 2);
    // O3 is the new sale and O1 the updated one; together they make the 2 returned above.
    EXPECT_EQ(out.text(), "📊 Sync BD: 1 nuevas, 1 actualizadas\n");

    const auto o1 = wait(dao().getByNoOrden("O1"));
    ASSERT_TRUE(o1);
    EXPECT_EQ(o1->id, 1);
    EXPECT_EQ(o1->empresaApiId, 7);
    EXPECT_EQ(o1->registrado, "N");
    EXPECT_TRUE(o1->toString().startsWith("VentasTableData(id: 1, "));
    const auto o3 = wait(dao().getByNoOrden("O3"));
    // A missing status becomes PENDIENTE, missing amounts become 0.0 and a missing order date
    // becomes the current time, while the API id and the folio stay empty.
    EXPECT_EQ(o3->estatus, "PENDIENTE");
    EXPECT_EQ(o3->descuentoImporte, 0.0);
    EXPECT_EQ(o3->importeTotal, 0.0);
    EXPECT_FALSE(o3->apiId.has_value());
    EXPECT_FALSE(o3->folio.has_value());
    EXPECT_LE(qAbs(o3->fechaOrden->secsTo(QDateTime::currentDateTime())), 2);
}

TEST_F(VentasDaoTest, SalesWithoutFolioAreStoredWithNullFolio) {
    // Folios are unique in the table. An empty folio is turned into NULL before it is stored, and
    // NULLs do not collide, so the three sales can stand side by side.
    EXPECT_EQ(sync({sale("N1", std::nullopt), sale("N2", QString("")), sale("N3", std::nullopt)}), 3);
    EXPECT_EQ(wait(db().customSelect("SELECT count(*) FROM ventas_table WHERE folio IS NULL")).first().value(0).toInt(),
              3);
    // A sale without folio is never registered.
    EXPECT_EQ(orders(wait(dao().getList(empresa, 10, 1, sucursal, {.registrado = "N"}))).size(), 3);
}

TEST_F(VentasDaoTest, FailureEndsTheBatchAndKeepsTheSalesBefore) {
    // F1 is taken by U1 beforehand, and outside the capture, so that U3 fails in the middle of the
    // next batch.
    sync({sale("U1", QString("F1"))});
    StdoutCapture out;
    const SqliteError error = errorOf(dao().syncFromApi(
        {sale("U2", QString("F2")), sale("U3", QString("F1")), sale("U4", QString("F4"))}, empresa, sucursal));
    EXPECT_EQ(error.kind(), SqliteErrorKind::constraint);
    EXPECT_TRUE(error.text().contains("UNIQUE constraint failed: ventas_table.folio"));
    EXPECT_EQ(out.text(), ""); // nothing printed for a failed batch
    // The batch is not rolled back as a whole: U2 was written before U3 failed and stays, while U4
    // after it is not reached.
    EXPECT_TRUE(wait(dao().getByNoOrden("U2")));
    EXPECT_FALSE(wait(dao().getByNoOrden("U4")));
    // An empty order number is refused by the length check, with its own text, not by a database
    // constraint.
    Venta noNumber = sale("", QString("F9"));
    EXPECT_TRUE(errorOf(dao().syncFromApi({noNumber}, empresa, sucursal))
                    .text()
                    .contains("• noOrden: Must at least be 1 characters long."));
}

TEST_F(VentasDaoTest, ListPagesNewestFirstWithFilters) {
    std::vector<Venta> ventas;
    for (int day = 1; day <= 9; ++day)
        ventas.push_back(sale(QString("A%1").arg(day), QString("F%1").arg(day), day));
    sync(ventas);
    // B1 lies in branch 3 on a day that branch 2 also uses, so it would show up in the middle of
    // the lists if the branch filter let it through. Its folio differs because folios are unique.
    sync({sale("B1", QString("G1"), 5)}, empresa, 3);
    EXPECT_EQ(orders(wait(dao().getList(empresa, 3, 1, sucursal))), QStringList({"A9", "A8", "A7"}));
    // Page 3 of size 3 skips the six newest, A9 to A4.
    EXPECT_EQ(orders(wait(dao().getList(empresa, 3, 3, sucursal))), QStringList({"A3", "A2", "A1"}));
    // Page 0 reads the same rows as page 1.
    EXPECT_EQ(orders(wait(dao().getList(empresa, 3, 0, sucursal))), QStringList({"A9", "A8", "A7"}));
    EXPECT_EQ(wait(dao().getList(empresa, 20, 1)).size(), 10u); // every branch
    // The order number matches whatever its case: "a4" finds A4.
    EXPECT_EQ(orders(wait(dao().getList(empresa, 20, 1, sucursal, {.noOrden = "a4"}))), QStringList{"A4"});
    // Both ends are inclusive and apply to the order date. A3 and A4 were ordered at exactly 9:00
    // on the 3rd and the 4th; by registration time, 10:00, A4 would fall outside.
    const auto window = wait(dao().getList(empresa, 20, 1, sucursal,
                                           {.fechaInicio = QDateTime(QDate(2024, 1, 3), QTime(9, 0)),
                                            .fechaFin = QDateTime(QDate(2024, 1, 4), QTime(9, 0))}));
    EXPECT_EQ(orders(window), QStringList({"A4", "A3"}));
    const auto converted = wait(dao().getList(empresa, 1, 1, sucursal)).front();
    EXPECT_EQ(converted.id, 9);
    EXPECT_EQ(converted.registrado, std::optional<QString>("N"));
    EXPECT_EQ(converted.empresaApiId, empresa);
}

TEST_F(VentasDaoTest, RegisteredFilterReadsTenPagesAndStopsAtThePageSize) {
    std::vector<Venta> ventas;
    for (int i = 1; i <= 25; ++i)
        ventas.push_back(sale(QString("R%1").arg(i, 2, 10, QChar('0')), QString("F%1").arg(i), 1));
    // Order dates decide the order: R25 newest.
    for (int i = 0; i < 25; ++i)
        ventas[static_cast<size_t>(i)].fechaOrden = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i * 60);
    // Order dates run one minute apart from 00:00 for R01 to 00:24 for R25, while the registration
    // dates are equal and cannot decide the order.
    sync(ventas);
    // Registered: R25 and R03 (older than the first ten of page size 1), R20.
    link(25, "F25", "SER-25");
    link(20, "F20", "SER-20");
    link(3, "F3", "SER-3");
    // Page size 2 looks through the 20 newest sales, R25 to R06, and stops at the second match.
    EXPECT_EQ(orders(wait(dao().getList(empresa, 2, 1, sucursal, {.registrado = "S"}))), QStringList({"R25", "R20"}));
    // Page size 1 reads only the ten newest sales: R03 is never reached from page 1.
    EXPECT_EQ(orders(wait(dao().getList(empresa, 1, 1, sucursal, {.registrado = "S"}))), QStringList{"R25"});
    // Pages step by the ten-page window, not by matches: with size 1, page 3 skips 20 sales and
    // looks through R05 to R01, where R03 is the one with a link.
    EXPECT_EQ(orders(wait(dao().getList(empresa, 1, 3, sucursal, {.registrado = "S"}))), QStringList{"R03"});
    // R25 has a link and is passed over, so the page fills from R24 on.
    EXPECT_EQ(orders(wait(dao().getList(empresa, 2, 1, sucursal, {.registrado = "N"}))), QStringList({"R24", "R23"}));
    // A filter value other than S or N gives an empty list, not an unfiltered one.
    EXPECT_TRUE(wait(dao().getList(empresa, 5, 1, sucursal, {.registrado = "X"})).empty());
}

TEST_F(VentasDaoTest, FolioLookUpTakesTheNewestOfTwoLinks) {
    EXPECT_FALSE(wait(dao().getFolioErpByFolio(QString(""))).has_value());
    EXPECT_FALSE(wait(dao().getFolioErpByFolio(std::nullopt)).has_value());
    EXPECT_FALSE(wait(dao().getFolioErpByFolio(QString("F1"))).has_value());
    link(1, "F1", "OLD-1");
    EXPECT_EQ(wait(dao().getFolioErpByFolio(QString("F1"))), std::optional<QString>("OLD-1"));
    // A second link for the same folio is accepted, and the lookup then gives the later one.
    link(1, "F1", "NEW-1");
    EXPECT_EQ(wait(dao().getFolioErpByFolio(QString("F1"))), std::optional<QString>("NEW-1"));
    sync({sale("O1", QString("F1"))});
    // Two links for one folio must not list the sale twice.
    EXPECT_EQ(orders(wait(dao().getList(empresa, 5, 1, sucursal, {.registrado = "S"}))), QStringList{"O1"});
}

TEST_F(VentasDaoTest, FolioLinksInsertWithDefaultsAndKeepOverlongOnes) {
    DocumentosFoliosOrigenDao &links = db().documentosFoliosOrigenDao();
    const auto stored = wait(links.insert(DocumentosFoliosorigenTableCompanion::insert(
        5, "F5", QString("E5"), QString("A-5"), QString("VENTA"), QDateTime(QDate(2024, 2, 3), QTime(4, 5)))));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->cancelado);
    EXPECT_EQ(stored->articuloId, 0);
    EXPECT_LE(qAbs(stored->fechaActualizacion.secsTo(QDateTime::currentDateTime())), 2);

    // The ERP has registered the sale: a link over a bound is stored all the same, and logged.
    const auto overlong = wait(links.insert(DocumentosFoliosorigenTableCompanion::insert(
        5, "FOLIO-12345", QString("E6"), QString("SERIE-FOLIO-LARGO-1"), QString("VENTA"))));
    ASSERT_TRUE(overlong);
    EXPECT_EQ(overlong->erpFolio, std::optional<QString>("SERIE-FOLIO-LARGO-1"));
    const QStringList lines = logLines();
    // A single line means that the first link, within its bounds, logged nothing, and that both
    // breaches of the second share one warning: 11 characters against 10 and 19 against 15.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("WARNING|SQLITE_DOC_FOLIOS|Vínculo de folio guardado aunque excede"));
    EXPECT_TRUE(lines[0].contains("• corvaneFolio: Must at most be 10 characters long."));
    EXPECT_TRUE(lines[0].contains("• erpFolio: Must at most be 15 characters long."));

    // Without the platform id the link cannot be stored at all.
    DocumentosFoliosorigenTableCompanion noId;
    // The platform id stays absent here. Unlike an exceeded length, a missing required value is
    // still refused.
    noId.corvaneFolio = QString("F7");
    EXPECT_TRUE(errorOf(links.insert(noId)).text().contains("• corvaneId: This value was required, but isn't present"));

    const auto found = wait(links.getByCorvaneId(5));
    // Both stored links come back in the order they were inserted, the overlong one included.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].erpFolio, std::optional<QString>("A-5"));
    EXPECT_EQ(found[0].fechaRegistro, QDateTime(QDate(2024, 2, 3), QTime(4, 5)));
    EXPECT_FALSE(found[0].empresaApiId.has_value());
    // A link stored without registration time reads as made now.
    EXPECT_LE(qAbs(found[1].fechaRegistro->secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_TRUE(wait(links.getByCorvaneId(6)).empty());
}

} // namespace
} // namespace corvane::test
