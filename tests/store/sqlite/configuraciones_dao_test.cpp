// Settings rows: lists, look-up by name, saves, the two transactions, and the ERP secrets
// kept enciphered.
#include "sqlite_fixture.h"

#include "core/cipher/open_encrypter.h"
#include "store/sqlite/daos/configuraciones_dao.h"

namespace corvane::test {
namespace {

// Checks the settings DAO from both sides: what its calls return, and what the table holds when
// plain SQL reads it. The builder gives a row for company 1 and branch 2 unless told otherwise,
// and leaves the id empty, so a plain save adds a row while saveDataResponsive looks for an
// existing one by name, company and branch. Secrets pass through the same calls as other settings;
// the difference shows only in the stored column.
Configuracion row(const QString &nombre, const QString &valor, std::optional<qint64> empresa = 1,
                  std::optional<qint64> sucursal = 2) {
    Configuracion c;
    c.empresaApiId = empresa;
    c.sucursalApiId = sucursal;
    c.nombre = nombre;
    c.valor = valor;
    return c;
}

// The helpers go round the DAO with plain SQL, so a test can compare the column as stored with the
// value the DAO hands out.
class ConfiguracionesDaoTest : public SqliteTest {
protected:
    ConfiguracionesDao &dao() { return db().configuracionesDao(); }
    // Needs at least one row with this name, since it takes the first without looking. The filter
    // is the name alone, so company and branch play no part.
    QString storedValue(const QString &nombre) {
        return wait(db().customSelect("SELECT valor FROM configuraciones_table WHERE nombre = ?", {nombre}))
            .first()
            .value(0)
            .toString();
    }
    qint64 count() {
        return wait(db().customSelect("SELECT count(*) FROM configuraciones_table")).first().value(0).toLongLong();
    }
};

TEST_F(ConfiguracionesDaoTest, ListsFilterIndependentlyInIdOrder) {
    // The three rows make each filter give a different answer: company 1 has A and C, branch 2 has
    // A and B, and company 1 with branch 3 has only C.
    wait(dao().save(row("A", "1", 1, 2)));
    wait(dao().save(row("B", "2", 2, 2)));
    wait(dao().save(row("C", "3", 1, 3)));
    auto names = [](const std::vector<Configuracion> &rows) {
        QStringList out;
        for (const auto &r : rows)
            out << r.nombre;
        return out;
    };
    EXPECT_EQ(names(wait(dao().getList())), QStringList({"A", "B", "C"}));
    EXPECT_EQ(names(wait(dao().getList(1))), QStringList({"A", "C"}));
    EXPECT_EQ(names(wait(dao().getList(std::nullopt, 2))), QStringList({"A", "B"}));
    EXPECT_EQ(names(wait(dao().getList(1, 3))), QStringList({"C"}));
}

TEST_F(ConfiguracionesDaoTest, SaveDataResponsiveUpsertsByNameCompanyAndBranch) {
    const auto first = wait(dao().saveDataResponsive(row("SYNC_VENTAS", "S", 1, 2)));
    ASSERT_TRUE(first);
    const auto second = wait(dao().saveDataResponsive(row("SYNC_VENTAS", "N", 1, 2)));
    ASSERT_TRUE(second);
    // The same id shows that the second save changed the first row instead of adding one.
    EXPECT_EQ(second->id, first->id);
    EXPECT_EQ(second->valor, "N");
    const auto other = wait(dao().saveDataResponsive(row("SYNC_VENTAS", "S", 1, 3)));
    EXPECT_NE(other->id, first->id);
    // Three saves leave two rows, because only the one for branch 3 had no match.
    EXPECT_EQ(count(), 2);
    // Without company and branch the look-up uses 0 and 0, and the write check refuses it.
    const SqliteError error = errorOf(dao().saveDataResponsive(row("X", "Y", std::nullopt, std::nullopt)));
    EXPECT_EQ(error.kind(), SqliteErrorKind::invalidData);
    EXPECT_TRUE(error.text().contains("• empresaApiId: This value was required, but isn't present"));
}

TEST_F(ConfiguracionesDaoTest, MasiveSaveIsAllOrNothing) {
    EXPECT_EQ(wait(dao().masiveSave({row("A", "1"), row("B", "2"), row("C", "3")})), 3);
    // The empty value comes last, so D and E are good rows that must leave no trace either; the
    // count stays at the 3 of the first call.
    const SqliteError error = errorOf(dao().masiveSave({row("D", "4"), row("E", "5"), row("F", "")}));
    EXPECT_TRUE(error.text().contains("• valor: Must at least be 1 characters long."));
    EXPECT_EQ(count(), 3);
}

TEST_F(ConfiguracionesDaoTest, SaveByIdReplacesKeepsTheDateAndDeleteCounts) {
    Configuracion dated = row("FECHA", "x");
    dated.fechaSincronizacionInicial = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    const auto stored = wait(dao().save(dated));
    ASSERT_TRUE(stored);
    // This row carries no fechaSincronizacionInicial. The stored date must outlive the
    // replacement, so an empty date means "leave it", not "clear it".
    Configuracion update = row("FECHA", "y");
    update.id = stored->id;
    const auto replaced = wait(dao().save(update));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->valor, "y");
    EXPECT_EQ(replaced->fechaSincronizacionInicial, dated.fechaSincronizacionInicial);
    update.id = 99;
    EXPECT_FALSE(wait(dao().save(update)).has_value());
    EXPECT_EQ(wait(dao().deleteById(99)), 0);
    EXPECT_EQ(wait(dao().deleteById(*stored->id)), 1);
    EXPECT_EQ(count(), 0);
}

TEST_F(ConfiguracionesDaoTest, GetByNameIsExactAndFailsOnTwoRows) {
    wait(dao().save(row("EMAIL", "a@b.c")));
    EXPECT_TRUE(wait(dao().getByName("EMAIL", 1, 2)));
    EXPECT_FALSE(wait(dao().getByName("email", 1, 2)));
    EXPECT_FALSE(wait(dao().getByName("EMAIL ", 1, 2)));
    // A save without an id does not look for the name, so a second EMAIL row for the same company
    // and branch is accepted. From then on each look-up by name finds two rows and fails, and so
    // does saveDataResponsive, which looks up before it writes.
    wait(dao().save(row("EMAIL", "d@e.f")));
    EXPECT_EQ(errorOf(dao().getByName("EMAIL", 1, 2)).kind(), SqliteErrorKind::notSingle);
    EXPECT_EQ(errorOf(dao().saveDataResponsive(row("EMAIL", "g@h.i"))).kind(), SqliteErrorKind::notSingle);
}

TEST_F(ConfiguracionesDaoTest, ErpSecretsAreStoredEncipheredAndReadInClear) {
    // 3 + 990 = 993 characters. The enciphered text may be longer than the clear one, so the bound
    // of 1000 has to be measured before enciphering.
    const QString token = QString("eyJ") + QString(990, 'x'); // near the 1000-character bound in clear
    wait(dao().masiveSave({row("PASSWORD", "contraseña"), row("ACCESS_TOKEN", token), row("EMAIL", "a@b.c")}));
    EXPECT_NE(storedValue("PASSWORD"), "contraseña");
    // A separate OpenEncrypter reads the column back, which ties the stored format to that class.
    EXPECT_EQ(OpenEncrypter().decripter(storedValue("PASSWORD")), "contraseña");
    EXPECT_FALSE(storedValue("ACCESS_TOKEN").contains("eyJ"));
    // EMAIL is not one of the enciphered names, so its column holds the text as given.
    EXPECT_EQ(storedValue("EMAIL"), "a@b.c");

    EXPECT_EQ(wait(dao().getByName("PASSWORD", 1, 2))->valor, "contraseña");
    EXPECT_EQ(wait(dao().getByName("ACCESS_TOKEN", 1, 2))->valor, token);
    for (const auto &r : wait(dao().getList()))
        EXPECT_FALSE(r.valor.isEmpty());

    // A row written in clear before is read as it stands.
    wait(db().customStatement("INSERT INTO configuraciones_table (empresa_api_id, sucursal_api_id, nombre, valor) "
                              "VALUES (1, 2, 'UPDATE_TOKEN', 'S')"));
    // The stored "S" is not enciphered text, so the reading must hand it back unchanged instead of
    // failing on it.
    EXPECT_EQ(wait(dao().getByName("UPDATE_TOKEN", 1, 2))->valor, "S");
    // An update by name keeps it enciphered.
    wait(dao().saveDataResponsive(row("UPDATE_TOKEN", "N")));
    EXPECT_NE(storedValue("UPDATE_TOKEN"), "N");
    EXPECT_EQ(wait(dao().getByName("UPDATE_TOKEN", 1, 2))->valor, "N");
}

TEST_F(ConfiguracionesDaoTest, RefusedSecretShowsNoValue) {
    // 8 + 995 = 1003 characters, three over the bound. The recognisable start lets the test search
    // the error for any part of the secret.
    const QString secret = QString("hunter2-") + QString(995, 'z'); // over 1000 characters in clear
    const SqliteError error = errorOf(dao().save(row("PASSWORD", secret)));
    EXPECT_EQ(error.kind(), SqliteErrorKind::invalidData);
    EXPECT_FALSE(error.text().contains("hunter2")) << error.text().toStdString();
    // The message names the field and the rule, which is enough to act on without showing the
    // value.
    EXPECT_TRUE(error.text().contains("• valor: Must at most be 1000 characters long."));
    // The check comes before the write, so no row is left behind.
    EXPECT_EQ(count(), 0);
}

} // namespace
} // namespace corvane::test
