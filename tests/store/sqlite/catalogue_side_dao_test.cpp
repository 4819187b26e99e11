// Categories and tags brought to the platform: the sync by key, company and branch.
#include "sqlite_fixture.h"

#include "store/sqlite/daos/categoria_dao.h"
#include "store/sqlite/daos/etiqueta_dao.h"

namespace corvane::test {
namespace {

// Drives the category and tag syncs against a real SQLite store and checks both the count that
// each sync returns and what the tables then hold. The two builders set only the fields a record
// brings with it; company and branch come from the arguments of the sync call. Results are read
// back through getByClave or through plain SQL, which shows columns the counts say nothing about.
constexpr qint64 empresa = 1;
constexpr qint64 sucursal = 2;

// The key is optional so that a test can leave it out and reach the check for required values.
Categoria categoria(std::optional<QString> clave, std::optional<QString> nombre = QString("Nombre")) {
    Categoria c;
    c.claveCategoria = std::move(clave);
    c.nombre = std::move(nombre);
    return c;
}

Etiqueta etiqueta(std::optional<QString> clave, std::optional<QString> padre = std::nullopt) {
    Etiqueta e;
    e.claveEtiqueta = std::move(clave);
    e.nombre = QString("Tag");
    e.padre = std::move(padre);
    return e;
}

using CatalogueSideDaoTest = SqliteTest;

TEST_F(CatalogueSideDaoTest, CategorySyncStoresOnlyUnknownKeysOfTheCompanyAndBranch) {
    CategoriaDao &dao = db().categoriaDao();
    EXPECT_EQ(wait(dao.syncCategorias({}, empresa, sucursal)), 0);
    // Three go in and two are stored: the second C1 meets the row that the first one made in this
    // same call, so it is not counted.
    EXPECT_EQ(wait(dao.syncCategorias({categoria("C1"), categoria("C2"), categoria("C1")}, empresa, sucursal)), 2);
    // A stored key stays as it is, even with another name; another branch gets its own row.
    EXPECT_EQ(wait(dao.syncCategorias({categoria("C1", QString("Otro")), categoria("C3")}, empresa, sucursal)), 1);
    EXPECT_EQ(wait(dao.syncCategorias({categoria("C1")}, empresa, 9)), 1);
    // In SQLite, joining with || gives NULL as soon as one part is NULL, so ifnull keeps the whole
    // line from being lost. The order by id shows the order of insertion.
    const auto rows =
        wait(db().customSelect("SELECT clave_categoria || '|' || nombre || '|' || sucursal_api_id || '|' "
                               "|| ifnull(fecha_actualizacion, 'null') FROM categoria_table ORDER BY id"));
    QStringList text;
    for (const SqlRow &row : rows)
        text << row.value(0).toString();
    EXPECT_EQ(text, QStringList({"C1|Nombre|2|null", "C2|Nombre|2|null", "C3|Nombre|2|null", "C1|Nombre|9|null"}));
    const auto found = wait(dao.getByClave("C1", sucursal, empresa));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->empresaApiId, empresa);
    EXPECT_FALSE(wait(dao.getByClave("c1", sucursal, empresa)).has_value()); // exact, case-sensitive
}

TEST_F(CatalogueSideDaoTest, MissingKeysFailWithTheirOwnMessages) {
    // The good record stands before the faulty one on purpose: the count of 1 below shows that the
    // sync does not undo earlier records when a later one fails.
    const SqliteError category =
        errorOf(db().categoriaDao().syncCategorias({categoria("OK"), categoria(std::nullopt)}, empresa, sucursal));
    EXPECT_TRUE(category.text().contains("• claveCategoria: This value was required, but isn't present"));
    // What was stored before the failure stays.
    EXPECT_EQ(wait(db().customSelect("SELECT count(*) FROM categoria_table")).first().value(0).toInt(), 1);

    // A missing tag key is reported as a text that is too short, not as an absent value as for
    // categories.
    const SqliteError tag = errorOf(db().etiquetaDao().syncEtiquetas({etiqueta(std::nullopt)}, empresa, sucursal));
    EXPECT_TRUE(tag.text().contains("• claveEtiqueta: Must at least be 1 characters long."));
    // 256 characters is one above the limit of 255.
    const SqliteError longName =
        errorOf(db().categoriaDao().syncCategorias({categoria("L", QString(256, 'n'))}, empresa, sucursal));
    EXPECT_TRUE(longName.text().contains("• nombre: Must at most be 255 characters long."));
}

TEST_F(CatalogueSideDaoTest, TagSyncKeepsParentAndStampsBothTimes) {
    EtiquetaDao &dao = db().etiquetaDao();
    EXPECT_EQ(wait(dao.syncEtiquetas({etiqueta("T1", QString("Ropa")), etiqueta("T2")}, empresa, sucursal)), 2);
    const auto t1 = wait(dao.getByClave("T1", sucursal, empresa));
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1->padre, std::optional<QString>("Ropa"));
    const auto times = wait(db().customSelect("SELECT fecha_creacion, fecha_actualizacion FROM etiqueta_table"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The columns hold whole seconds, and the clock may tick between the sync and this reading,
    // hence the margin of 2.
    EXPECT_LE(qAbs(times.first().value(0).toLongLong() - now), 2);
    EXPECT_LE(qAbs(times.first().value(1).toLongLong() - now), 2);
    // A save with an id replaces the row; an id that no row has gives none.
    Etiqueta renamed = *t1;
    renamed.nombre = QString("Nuevo");
    EXPECT_EQ(wait(dao.save(renamed))->nombre, std::optional<QString>("Nuevo"));
    // Only two rows were stored, so no row has the id 99.
    renamed.id = 99;
    EXPECT_FALSE(wait(dao.save(renamed)).has_value());
}

} // namespace
} // namespace corvane::test
