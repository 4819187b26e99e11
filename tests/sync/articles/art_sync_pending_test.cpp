// Price and stock changes reach the platform exactly once, whatever happens to their first push;
// an unchanged catalogue costs no write; a failed platform look-up never creates a record again.
#include "art_sync_fixture.h"

#include <sstream>
#include <tuple>

namespace corvane::test {
namespace {

const QString kPlain = ErpFixture::kPlain;
const QString kPackage = ErpFixture::kPackage;
const QString kPushPath = QStringLiteral("/Articulos/ActualizarPrecioExistenciaByClave");

// The accepted pushes of one article, in order.
QList<Json> pushesOf(const PlatformDouble &platform, const QString &clave) {
    QList<Json> out;
    for (const Json &body : platform.pushes())
        if (str(body.value("Clave", Json())) == clave)
            out << body;
    return out;
}

// Every platform call but the look-ups.
QStringList writesOf(const QStringList &calls) {
    QStringList out;
    for (const QString &call : calls)
        if (!call.startsWith(QLatin1String("GET ")))
            out << call;
    return out;
}

class ArtSyncPendingTest : public ArtSyncTest {
protected:
    void SetUp() override {
        ArtSyncTest::SetUp();
        if (IsSkipped())
            return;
        platformJoinsArticleParts();
    }

    // The tags as the local store keeps them: "key|parent" in key order.
    QStringList localTags() {
        QStringList out;
        if (isFirebird()) {
            for (const QVariantMap &row :
                 m_fbDb->rows(QStringLiteral("SELECT CLAVE_ETIQUETA, PADRE FROM ETIQUETAS ORDER BY CLAVE_ETIQUETA")))
                out << row.value(QStringLiteral("CLAVE_ETIQUETA")).toString() + QLatin1Char('|') +
                           (row.value(QStringLiteral("PADRE")).isNull()
                                ? QStringLiteral("null")
                                : row.value(QStringLiteral("PADRE")).toString());
            return out;
        }
        for (const SqlRow &row : await(m_sqlite->customSelect(QStringLiteral(
                 "SELECT clave_etiqueta, ifnull(padre, 'null') FROM etiqueta_table ORDER BY clave_etiqueta"))))
            out << row.value(0).toString() + QLatin1Char('|') + row.value(1).toString();
        return out;
    }
};

// An unchanged catalogue, passed over twice after the first pass: look-ups only, no write on
// the platform and no push.
TEST_P(ArtSyncPendingTest, UnchangedCatalogueTwiceMakesNoWriteAndNoPush) {
    syncNow();
    const qsizetype pushed = platform.pushes().size();
    ASSERT_GT(pushed, 0);
    for (int pass = 2; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        platform.clearRequests();
        syncNow();
        EXPECT_EQ(writesOf(platformCalls()), QStringList());
        EXPECT_EQ(platform.pushes().size(), pushed);
        EXPECT_TRUE(logged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
    }
}

// How the first push of a price change goes wrong after the store has the new price.
struct LostPush {
    const char *name;
    bool cancelBeforePush; // else the platform answers 500 to the push
};
const LostPush kLostPushes[] = {{"Push500", false}, {"CancelAfterStoreWrite", true}};

class ArtSyncLostPushTest : public ArtSyncFixture, public ::testing::WithParamInterface<std::tuple<StoreKind, int>> {
protected:
    StoreKind storeKind() const override { return std::get<0>(GetParam()); }
    void SetUp() override {
        ArtSyncFixture::SetUp();
        if (IsSkipped())
            return;
        platformJoinsArticleParts();
    }
};

// The change stays pending until the platform accepted it: the next clean pass pushes the new
// price once, the one after pushes nothing.
TEST_P(ArtSyncLostPushTest, ChangeReachesThePlatformOnce) {
    const LostPush &c = kLostPushes[std::get<1>(GetParam())];
    syncNow();
    ASSERT_EQ(pushesOf(platform, kPlain).size(), 1);

    // The ERP raises the plain article's price by 10 (92.5 -> 102.5).
    for (Json &p : erp.fixture().products)
        if (str(p["uuid"]) == kPlain)
            for (auto &[key, value] : p["prices"].items())
                value = value.get<double>() + 10.0;
    for (Json &row : erp.fixture().prices)
        if (str(row["productUuid"]) == kPlain)
            row["netPrice1"] = row["netPrice1"].get<double>() + 10.0;
    if (c.cancelBeforePush) {
        onLogged(QStringLiteral("Iniciando proceso de artículos con diferencias..."),
                 [this] { engine->currentToken()->cancel(); });
    } else {
        platform.fail("PUT", kPushPath, PlatformFault::status(500, Json{{"message", "Error interno"}}), 1);
    }
    syncNow();
    EXPECT_EQ(pushesOf(platform, kPlain).size(), 1); // still only the first pass's
    QObject::disconnect(&AppLogger::instance(), nullptr, &m_logContext, nullptr);

    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        syncNow();
        EXPECT_TRUE(logged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN 0S")));
    }
    const QList<Json> pushes = pushesOf(platform, kPlain);
    ASSERT_EQ(pushes.size(), 2);
    EXPECT_EQ(pushes.last()["Diferencia_Precio"], Json(true));
    EXPECT_EQ(pushes.last()["Precio"], Json(102.5));
    // Nothing else was pushed again.
    EXPECT_EQ(platform.pushes().size(), 6);
}

INSTANTIATE_TEST_SUITE_P(Ways, ArtSyncLostPushTest,
                         ::testing::Combine(::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                                            ::testing::Range(0, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<StoreKind, int>> &info) {
                             std::ostringstream name;
                             name << std::get<0>(info.param) << '_' << kLostPushes[std::get<1>(info.param)].name;
                             return name.str();
                         });

// A package with stock: five passes keep one stock row for it, and its stock goes out once.
TEST_P(ArtSyncPendingTest, PackageStockRowIsKeptOnceAndPushedOnce) {
    for (Json &p : erp.fixture().products)
        if (str(p["uuid"]) == ErpFixture::kComponent2)
            p["available"] = 30.0;
    for (int pass = 1; pass <= 5; ++pass) {
        SCOPED_TRACE(pass);
        syncNow();
        EXPECT_EQ(localStock(kPackage).size(), 1u);
    }
    const QList<Json> pushes = pushesOf(platform, kPackage);
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes.front()["Diferencia_Existencia"], Json(true));
    ASSERT_EQ(localStock(kPackage).size(), 1u);
    EXPECT_EQ(pushes.front()["Existencias"], Json(*localStock(kPackage).front().existencia));
    EXPECT_GT(pushes.front()["Existencias"].get<double>(), 0.0);
}

// Tags created on the platform keep, in the local store, the parent built from the ERP tag:
// its category name, or "" without one (the platform's copy carries none).
TEST_P(ArtSyncPendingTest, CreatedTagsKeepTheirParent) {
    syncNow();
    ASSERT_TRUE(platform.etiqueta(QStringLiteral("tg-1")).has_value());
    EXPECT_EQ(localTags(), QStringList({"tg-1|Temporada", "tg-2|"}));
    for (const LogEntry &e : AppLogger::instance().history())
        EXPECT_FALSE(e.message.startsWith(QLatin1String("Error al guardar etiqueta"))) << e.message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stores, ArtSyncPendingTest, ::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                         ::testing::PrintToStringParamName());

// Firebird: stock rows of a package stored with a NULL warehouse by earlier versions are folded
// into one row keyed "", and the platform, which was sent their sum, gets the right stock once.
class ArtSyncFirebirdFoldTest : public ArtSyncPendingTest {};

TEST_P(ArtSyncFirebirdFoldTest, NullWarehouseCopiesAreFoldedIntoOneRow) {
    for (Json &p : erp.fixture().products)
        if (str(p["uuid"]) == ErpFixture::kComponent2)
            p["available"] = 30.0;
    syncNow();
    ASSERT_EQ(localStock(kPackage).size(), 1u);
    const double stock = localStock(kPackage).front().existencia.value_or(-1.0);
    ASSERT_TRUE(m_fbDb->exec(QStringLiteral("UPDATE EXISTENCIAS_ARTICULO SET CLAVE_ALMACEN = NULL WHERE "
                                            "CLAVE_ARTICULO = ?"),
                             {kPackage}));
    for (int copy = 0; copy < 2; ++copy)
        ASSERT_TRUE(m_fbDb->exec(QStringLiteral("INSERT INTO EXISTENCIAS_ARTICULO (CLAVE_ARTICULO, CLAVE_ALMACEN, "
                                                "EXISTENCIA, EXIST_ANTERIOR, EMPRESA_API_ID, SUCURSAL_API_ID) VALUES "
                                                "(?, NULL, ?, 0.0, ?, ?)"),
                                 {kPackage, stock, kEmpresa, kSucursal}));
    const qsizetype before = pushesOf(platform, kPackage).size();

    for (int pass = 1; pass <= 2; ++pass)
        syncNow();
    const QList<QVariantMap> rows = m_fbDb->rows(
        QStringLiteral("SELECT CLAVE_ALMACEN, EXISTENCIA FROM EXISTENCIAS_ARTICULO WHERE CLAVE_ARTICULO = ?"),
        {kPackage});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().value(QStringLiteral("CLAVE_ALMACEN")), QVariant(QString()));
    EXPECT_FALSE(rows.front().value(QStringLiteral("CLAVE_ALMACEN")).isNull());
    const QList<Json> pushes = pushesOf(platform, kPackage);
    ASSERT_EQ(pushes.size(), before + 1);
    EXPECT_EQ(pushes.last()["Existencias"], Json(stock));
}

INSTANTIATE_TEST_SUITE_P(Stores, ArtSyncFirebirdFoldTest, ::testing::Values(StoreKind::firebird),
                         ::testing::PrintToStringParamName());

// A platform look-up that fails, for each kind of record: which request fails, how, the
// create it must not cause, and the log line that says the record was skipped.
struct FailedLookup {
    const char *name;
    QString path;
    PlatformFault fault;
    QStringList mustNotCall;
    QString logPrefix;
    bool freshLocalStore; // the article exists on the platform but not locally
};

const QList<FailedLookup> &failedLookups() {
    static const QList<FailedLookup> cases = {
        {"Article500",
         QStringLiteral("/Articulos"),
         PlatformFault::status(500, Json{{"message", "Error interno"}}),
         {"POST /Articulos"},
         QStringLiteral("NO SE PUDO CONSULTAR EL ARTÍCULO ") + kPlain,
         true},
        {"ArticleUnreadable",
         QStringLiteral("/Articulos"),
         PlatformFault::truncatedJson(),
         {"POST /Articulos"},
         QStringLiteral("NO SE PUDO CONSULTAR EL ARTÍCULO ") + kPlain,
         true},
        {"ArticleTimeOut",
         QStringLiteral("/Articulos"),
         PlatformFault::neverUnhandled(),
         {"POST /Articulos"},
         QStringLiteral("NO SE PUDO CONSULTAR EL ARTÍCULO ") + kPlain,
         true},
        {"Category500",
         QStringLiteral("/Categorias/GetByClave"),
         PlatformFault::status(500, Json{{"message", "Error interno"}}),
         {"POST /Categorias"},
         QStringLiteral("NO SE PUDO CONSULTAR LA CATEGORÍA "),
         false},
        {"TagUnreadable",
         QStringLiteral("/Categorias/Etiqueta"),
         PlatformFault::truncatedJson(),
         {"POST /Categorias/Etiqueta"},
         QStringLiteral("NO SE PUDO CONSULTAR LA ETIQUETA "),
         false},
        {"Components500",
         QStringLiteral("/Articulos/ComponentesByPaquete"),
         PlatformFault::status(500, Json{{"message", "Error interno"}}),
         {"POST /Articulos/ComponentesPaquete", "PUT /Articulos"},
         QStringLiteral("NO SE PUDIERON CONSULTAR LOS COMPONENTES DEL PAQUETE ") + kPackage,
         false},
    };
    return cases;
}

class ArtSyncFailedLookupTest : public ArtSyncFixture,
                                public ::testing::WithParamInterface<std::tuple<StoreKind, int>> {
protected:
    StoreKind storeKind() const override { return std::get<0>(GetParam()); }
    void SetUp() override {
        ArtSyncFixture::SetUp();
        if (IsSkipped())
            return;
        platformJoinsArticleParts();
    }
};

// The record is skipped for this pass with a log line and nothing is created; the next pass
// finds it and creates nothing either.
TEST_P(ArtSyncFailedLookupTest, NeverCreatesTheRecordAgain) {
    const FailedLookup &c = failedLookups()[std::get<1>(GetParam())];
    syncNow();
    ASSERT_TRUE(platform.articulo(kPlain).has_value());
    const qsizetype articles = platform.articulos().size();
    if (c.freshLocalStore) {
        if (isFirebird()) {
            for (const char *table : {"ARTICULOS", "EXISTENCIAS_ARTICULO", "PRECIOS_ARTICULOS"})
                ASSERT_TRUE(m_fbDb->exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
        } else {
            for (const char *table : {"articulos_table", "existencias_articulo_table", "precios_articulos_table"})
                await(m_sqlite->customStatement(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
        }
    }

    platform.fail("GET", c.path, c.fault, 1);
    platform.clearRequests();
    AppLogger::instance().clearHistory();
    syncNow();
    for (const QString &call : c.mustNotCall)
        EXPECT_FALSE(platformCalls().contains(call)) << call.toStdString();
    EXPECT_GE(countLogged(c.logPrefix), 1);
    EXPECT_EQ(platform.articulos().size(), articles);
    EXPECT_EQ(countLogged(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN ")), 1); // the time-out takes a while

    platform.clearRequests();
    AppLogger::instance().clearHistory();
    syncNow();
    for (const QString &call : c.mustNotCall)
        EXPECT_FALSE(platformCalls().contains(call)) << call.toStdString();
    EXPECT_EQ(countLogged(c.logPrefix), 0);
    EXPECT_EQ(platform.articulos().size(), articles);
    EXPECT_EQ(platform.categoria(ErpFixture::kCategory).has_value(), true);
    EXPECT_TRUE(localArticulo(kPlain).has_value());
    EXPECT_TRUE(localArticulo(kPackage).has_value());
}

INSTANTIATE_TEST_SUITE_P(Lookups, ArtSyncFailedLookupTest,
                         ::testing::Combine(::testing::Values(StoreKind::sqlite, StoreKind::firebird),
                                            ::testing::Range(0, 6)),
                         [](const ::testing::TestParamInfo<std::tuple<StoreKind, int>> &info) {
                             std::ostringstream name;
                             name << std::get<0>(info.param) << '_' << failedLookups()[std::get<1>(info.param)].name;
                             return name.str();
                         });

} // namespace
} // namespace corvane::test
