/*
 * Fixes the rules for finding, changing and seeding settings entries, and for printing amounts.
 * Lookup and change act on the first entry whose trimmed, upper-cased name matches. Seeding
 * returns a longer copy of the list, in which new names take the values of legacy ones, and reads
 * the company and branch from Preferences, so these must be set before it runs.
 */
#include "support/scoped_preferences.h"

#include "core/preferences/preferences.h"
#include "core/settings/utils.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Company 1 and branch 2 differ from the 70 and 90 that SeedCompat puts in the preferences, so a
// seeded entry can be told from a given one.
Config entry(const QString &name, std::optional<QString> value, qint64 id = 1) {
    return Config{id, 1, name, std::move(value), 2};
}

TEST(Utils, GetValueByCfgMatchesTrimmedAndUpperCased) {
    // The first two entries have the same name once normalised, so "3" shows that the earlier one
    // wins. Upper-casing turns "straße" into "STRASSE", which is why "strasse" finds it; a
    // lower-case comparison would not.
    const QList<Config> entries = {entry(" LISTA_PRECIO_ERP ", "3"), entry("lista_precio_erp", "4"),
                                   entry("SIN_VALOR", std::nullopt), entry(QStringLiteral("número_ñ"), "5"),
                                   entry(QStringLiteral("straße"), "6")};
    struct Case {
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
        {"lista_precio_erp", "3"}, {"  LISTA_PRECIO_ERP\t", "3"},
        {"Lista_Precio_Erp", "3"}, {"SIN_VALOR", ""},
        {"NO_EXISTE", ""},         {"", ""},
        {"NÚMERO_Ñ", "5"},         {" número_ñ", "5"},
        {"STRASSE", "6"},          {"strasse", "6"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(Utils::getValueByCfg(entries, k.name), QString(k.expected)) << k.name;
    EXPECT_EQ(Utils::getValueByCfg({}, "X"), QString());
}

TEST(Utils, SetValueByCfgChangesTheFirstMatchInPlace) {
    QList<Config> entries = {entry("ACCESS_TOKEN", "old"), entry("access_token ", "second")};
    Utils::setValueByCfg(entries, " access_token", QString("new"));
    EXPECT_EQ(entries[0].value, QString("new"));
    EXPECT_EQ(entries[1].value, QString("second"));

    Utils::setValueByCfg(entries, "UPDATE_TOKEN", QString("x"));
    // An unknown name adds nothing: the list still has its two entries.
    EXPECT_EQ(entries.size(), 2);
}

class SeedCompat : public ::testing::Test {
protected:
    // Runs after m_prefs is constructed, so both ids are written while it is alive.
    void SetUp() override {
        Preferences::setEmpresaId(70);
        Preferences::setSucursalId(90);
    }
    static QStringList names(const QList<Config> &entries) {
        QStringList out;
        for (const Config &c : entries)
            out << c.name;
        return out;
    }
    test::ScopedPreferences m_prefs;
};

TEST_F(SeedCompat, EachLegacyNameSeedsItsNewName) {
    const QList<Config> input = {entry("CLIENTE_VENTA", "12"), entry("forma_pago", "01"), entry("CAJA_COBRO_ID", "5"),
                                 entry("LISTA_PRECIO", "2"), entry("NUMERO_PRECIO", "1")};
    const QList<Config> out = Utils::seedCompat(input);
    // The given entries keep their place and spelling, and the seeds follow them. The lower-case
    // "forma_pago" still seeds PAYMENT_ID, so legacy names match in any case.
    EXPECT_EQ(names(out),
              (QStringList{"CLIENTE_VENTA", "forma_pago", "CAJA_COBRO_ID", "LISTA_PRECIO", "NUMERO_PRECIO", "AGENT_ID",
                           "PAYMENT_ID", "CASH_REGISTER_ID", "lista_precio_erp", "numero_precio_erp"}));
    // A seed gets id 0, the company and branch of the preferences and the legacy value.
    EXPECT_EQ(out[5], (Config{0, 70, "AGENT_ID", QString("12"), 90}));
    EXPECT_EQ(out[6].value, QString("01"));
    EXPECT_EQ(out[9].value, QString("1"));
    EXPECT_EQ(input.size(), 5); // the input is not changed
}

TEST_F(SeedCompat, CasesWhereNothingIsAdded) {
    struct Case {
        const char *what;
        QList<Config> input;
    };
    // A new name blocks its seed in any case, even without a value. Among legacy entries the first
    // one with a value decides: after a missing value, "" is taken and ends the search, so the
    // later "12" is not used. Unlike getValueByCfg, the legacy lookup does not trim.
    const Case cases[] = {
        {"new name present", {entry("CLIENTE_VENTA", "12"), entry("AGENT_ID", "7")}},
        {"new name present in other case", {entry("agent_id", "7"), entry("CLIENTE_VENTA", "12")}},
        {"new name present with no value", {entry("CLIENTE_VENTA", "12"), entry("Agent_Id", std::nullopt)}},
        {"upper-case twin blocks", {entry("LISTA_PRECIO", "2"), entry("LISTA_PRECIO_ERP", "3")}},
        {"empty legacy value", {entry("CLIENTE_VENTA", "")}},
        {"no legacy value", {entry("CLIENTE_VENTA", std::nullopt)}},
        {"first present value is empty",
         {entry("CLIENTE_VENTA", std::nullopt), entry("CLIENTE_VENTA", ""), entry("CLIENTE_VENTA", "12")}},
        {"legacy names are not trimmed", {entry(" CLIENTE_VENTA", "12")}},
        {"empty list", {}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(Utils::seedCompat(k.input), k.input) << k.what;
}

TEST_F(SeedCompat, FirstPresentLegacyValueCounts) {
    const QList<Config> out = Utils::seedCompat(
        {entry("CLIENTE_VENTA", std::nullopt), entry("Cliente_Venta", "12"), entry("CLIENTE_VENTA", "13")});
    // Three given entries plus one seed. The missing value is skipped, so "12" from the second
    // entry is used, not "13".
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out[3].name, "AGENT_ID");
    EXPECT_EQ(out[3].value, QString("12"));
}

TEST(Utils, FormatterNumber) {
    struct Case {
        std::optional<double> number;
        const char *expected;
    };
    // No number prints as zero. -0.001 rounds to zero and loses its sign, while -1234.5 has its
    // minus before the currency sign.
    const Case cases[] = {
        {1234.5, "$1,234.50"},          {std::nullopt, "$0.00"}, {0.0, "$0.00"},    {0.005, "$0.01"},
        {1234567.891, "$1,234,567.89"}, {-1234.5, "-$1,234.50"}, {-0.001, "$0.00"}, {12.0, "$12.00"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(Utils::formatterNumber(k.number), QString(k.expected)) << k.expected;
}

} // namespace
