/*
 * Pins how one settings row is read from JSON, written back and copied, and how rows turn into
 * settings entries and back. Expectations fix the accepted key spellings, which spelling wins,
 * what null gives and which error a wrong kind raises. Writing a row and reading it again loses
 * nothing, whereas the trip through entries drops the synchronisation date.
 */
#include "core/settings/configuracion.h"
#include "core/settings/utils_api_service.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The view is measured up to the terminating zero, so a test text cannot hold an embedded one.
// Malformed text throws JsonReadError here, before any row is read.
Json js(const char *text) {
    return parseJson(std::string_view(text));
}

TEST(Configuracion, UpperCaseDatabaseRow) {
    const Configuracion c = Configuracion::fromJson(
        js(R"({"ID": 3, "EMPRESA_API_ID": 1, "SUCURSAL_API_ID": 2, "NOMBRE": "SYNC_VENTAS", "VALOR": "S"})"));
    EXPECT_EQ(c.id, 3);
    EXPECT_EQ(c.empresaApiId, 1);
    EXPECT_EQ(c.sucursalApiId, 2);
    EXPECT_EQ(c.nombre, "SYNC_VENTAS");
    EXPECT_EQ(c.valor, "S");
    EXPECT_FALSE(c.fechaSincronizacionInicial.has_value());
}

// The first spelling with a non-null value wins, whatever the member order in the text. For the id
// the order is Id, id, ID: with Id null, id 2 and ID 3, the answer is 2. For names the lower-case
// key goes first, so "v" beats "V", but a null one gives way to its upper-case twin. With nothing
// left the id has no value and the texts are empty.
TEST(Configuracion, KeyOrderAndNulls) {
    struct Case {
        const char *json;
        std::optional<qint64> id;
        QString nombre;
        QString valor;
    };
    const Case cases[] = {
        {R"({"Id": 1, "id": 2, "ID": 3})", 1, "", ""},
        {R"({"Id": null, "id": 2, "ID": 3})", 2, "", ""},
        {R"({"Id": null, "id": null, "ID": 3})", 3, "", ""},
        {R"({"nombre": null, "NOMBRE": "B", "valor": "v", "VALOR": "V"})", std::nullopt, "B", "v"},
        {R"({"nombre": null, "valor": null})", std::nullopt, "", ""},
        {R"({})", std::nullopt, "", ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.json);
        const Configuracion c = Configuracion::fromJson(js(k.json));
        // An optional compared with an optional: two empty ones are equal, which is how the
        // std::nullopt cases pass.
        EXPECT_EQ(c.id, k.id);
        EXPECT_EQ(c.nombre, k.nombre);
        EXPECT_EQ(c.valor, k.valor);
    }
}

TEST(Configuracion, FechaSincronizacionInicial) {
    const Configuracion utc =
        Configuracion::fromJson(js(R"({"fecha_sincronizacion_inicial": "2024-03-05T14:07:00.000Z"})"));
    // The optional is compared directly with a date, so a missing date fails the check and is
    // never dereferenced.
    EXPECT_EQ(utc.fechaSincronizacionInicial, QDateTime(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC));
    // No upper-case twin; unparsable text gives no date.
    EXPECT_FALSE(Configuracion::fromJson(js(R"({"FECHA_SINCRONIZACION_INICIAL": "2024-03-05"})"))
                     .fechaSincronizacionInicial.has_value());
    EXPECT_FALSE(Configuracion::fromJson(js(R"({"fecha_sincronizacion_inicial": "ayer"})"))
                     .fechaSincronizacionInicial.has_value());
}

// Kinds are not coerced: a quoted number, a real such as 3.0 and a boolean are each refused as
// ids, and the top level has to be an object.
TEST(Configuracion, WrongKindsFailWithASpanishError) {
    const char *cases[] = {
        R"({"Id": "3"})",
        R"({"id": 3.0})",
        R"({"empresa_api_id": true})",
        R"({"SUCURSAL_API_ID": "2"})",
        R"({"nombre": 5})",
        R"({"VALOR": ["S"]})",
        R"({"fecha_sincronizacion_inicial": 86400})",
        R"([1, 2])",
    };
    for (const char *json : cases) {
        SCOPED_TRACE(json);
        try {
            Configuracion::fromJson(js(json));
            ADD_FAILURE() << "expected JsonReadError";
        } catch (const JsonReadError &e) {
            // The opening words matter. A mistyped test text would also throw JsonReadError from
            // js(), but its message begins with "JSON mal formado", so it cannot pass for a
            // refused kind.
            EXPECT_TRUE(e.text().startsWith("Valor inválido en '") || e.text().startsWith("Se esperaba")) << e.what();
        }
    }
}

TEST(Configuracion, ListReadsInOrderAndFailsAsAWhole) {
    const QList<Configuracion> rows =
        configuracionesListFromJson(js(R"([{"nombre": "A", "valor": "1"}, {"NOMBRE": "B", "VALOR": "2"}])"));
    // Stops the test on a wrong size, since the indexing below would run out of range.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].nombre, "A");
    EXPECT_EQ(rows[1].valor, "2");
    // The first row is good and the second is not: the call throws and does not hand back the one
    // good row.
    EXPECT_THROW(configuracionesListFromJson(js(R"([{"nombre": "A"}, {"nombre": 1}])")), JsonReadError);
    // A single object is not taken as a list of one row.
    EXPECT_THROW(configuracionesListFromJson(js(R"({"nombre": "A"})")), JsonReadError);
}

TEST(Configuracion, ToJsonKeysInOrderWithoutNulls) {
    Configuracion c;
    c.empresaApiId = 1;
    c.sucursalApiId = 2;
    c.nombre = "SYNC_ARTICULOS";
    c.valor = "S";
    // Comparing the dumped text, not the tree, makes key order part of the check.
    EXPECT_EQ(dumpJson(c.toJson()),
              R"({"empresa_api_id":1,"sucursal_api_id":2,"nombre":"SYNC_ARTICULOS","valor":"S"})");

    Configuracion bare;
    // Optional fields without a value are left out, while the two texts are written even when
    // empty.
    EXPECT_EQ(dumpJson(bare.toJson()), R"({"nombre":"","valor":""})");

    Configuracion full = c;
    full.id = 5;
    full.fechaSincronizacionInicial = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 0, 9), Qt::UTC);
    // The id is written as "Id", and 9 ms comes out as the three digits .009.
    EXPECT_EQ(dumpJson(full.toJson()), R"({"Id":5,"empresa_api_id":1,"sucursal_api_id":2,"nombre":"SYNC_ARTICULOS",)"
                                       R"("valor":"S","fecha_sincronizacion_inicial":"2024-03-05T14:07:00.009Z"})");
    EXPECT_EQ(Configuracion::fromJson(full.toJson()), full);
}

TEST(Configuracion, CopyWithKeepsIdentityAndDate) {
    Configuracion c;
    c.id = 4;
    c.empresaApiId = 1;
    c.sucursalApiId = 2;
    c.nombre = "SYNC_VENTAS";
    c.valor = "N";
    c.fechaSincronizacionInicial = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);

    // With no date argument the copy keeps the old date; a date passed as second argument replaces
    // it, as checked at the end.
    const Configuracion same = c.copyWith("S");
    EXPECT_EQ(same.valor, "S");
    EXPECT_EQ(same.id, 4);
    EXPECT_EQ(same.nombre, "SYNC_VENTAS");
    EXPECT_EQ(same.fechaSincronizacionInicial, c.fechaSincronizacionInicial);
    EXPECT_EQ(c.valor, "N");

    const QDateTime other(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(c.copyWith("S", other).fechaSincronizacionInicial, other);
}

TEST(UtilsApiService, RoundTripOfRowsAndEntries) {
    Configuracion unsaved;
    unsaved.empresaApiId = 1;
    unsaved.sucursalApiId = 2;
    unsaved.nombre = "AGENT_ID";
    unsaved.valor = "12";
    Configuracion saved = unsaved;
    saved.id = 8;
    saved.fechaSincronizacionInicial = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);

    const QList<Config> entries = UtilsApiService::convertConfiguracionToConfigList({unsaved, saved});
    ASSERT_EQ(entries.size(), 2);
    // A row without an id becomes an entry with id 0, and on the way back 0 becomes no id again.
    // That is what lets the unsaved row return equal to itself.
    EXPECT_EQ(entries[0], (Config{0, 1, "AGENT_ID", QString("12"), 2}));
    EXPECT_EQ(entries[1].id, 8);

    const QList<Configuracion> back = UtilsApiService::convertConfiguracionFromConfigList(entries);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0], unsaved);
    EXPECT_FALSE(back[0].id.has_value());
    EXPECT_EQ(back[1].id, 8);
    EXPECT_FALSE(back[1].fechaSincronizacionInicial.has_value()); // entries carry no date

    // Negative ids and a missing value.
    const QList<Configuracion> odd =
        UtilsApiService::convertConfiguracionFromConfigList({Config{-3, 1, "X", std::nullopt, 2}, Config{}});
    // An id below zero is treated like 0: -3 gives a row with no id.
    EXPECT_FALSE(odd[0].id.has_value());
    // An entry's value may be missing but a row's may not, so it turns into an empty text.
    EXPECT_EQ(odd[0].valor, QString());
    EXPECT_FALSE(odd[1].id.has_value());
}

} // namespace
