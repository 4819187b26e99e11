// Branch, branch setting, user, company and role records: their strict readers, the forms
// the platform gives "empresa", "roles" and "sucursales_ids" in, and text forms without
// secrets.
#include "records/configuracion_sucursal.h"
#include "records/empresa_cv.h"
#include "records/rol.h"
#include "records/sucursal.h"
#include "records/usuario.h"

#include "core/json/date_time_text.h"

#include "record_test_util.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using corvane::test::json;
using corvane::test::readError;
using corvane::test::wire;

namespace {

// One row of a table: an input text and what must hold for the record read from it. A row that
// gives nullptr gets an empty std::function, which tests false, so a row expecting success must
// always carry a callable.
template <typename T> struct ReadCase {
    const char *json;
    std::function<void(const T &)> check; // empty: the read must fail
};

// Reads each row with T::fromJson. Rows that must fail only need some error text, not a given one;
// exact messages are pinned by separate checks, such as the one at the end of
// UsuarioEmbeddedForms.
template <typename T> void runCases(const std::vector<ReadCase<T>> &cases) {
    for (const ReadCase<T> &c : cases) {
        // Adds the row's text to every failure reported in this pass, also to those raised inside
        // the check, so a failing row can be told from its neighbours.
        SCOPED_TRACE(c.json);
        if (!c.check) {
            EXPECT_NE(readError([&] { T::fromJson(json(c.json)); }), "");
            continue;
        }
        // The optional carries the record out of the lambda and stays empty if the read throws.
        // The failed read is then reported once, and the check is skipped instead of running on a
        // record that was not read.
        std::optional<T> read;
        EXPECT_EQ(readError([&] { read = T::fromJson(json(c.json)); }), "");
        if (read)
            c.check(*read);
    }
}

} // namespace

// Strict and lenient members sit side by side in a branch. "almacen_Id" takes any JSON number and
// cuts toward zero, so -3.9 gives -3 and not -4, but it refuses text and 1e300, which fits no
// integer type. "id" also takes digits in a text, and one it cannot read gives none instead of
// failing.
TEST(AccountRecords, SucursalMembers) {
    runCases<Sucursal>({
        {R"({"almacen_Id":3.9})", [](const Sucursal &s) { EXPECT_EQ(s.almacenId, 3); }},
        {R"({"almacen_Id":-3.9})", [](const Sucursal &s) { EXPECT_EQ(s.almacenId, -3); }},
        {R"({"almacen_Id":4})", [](const Sucursal &s) { EXPECT_EQ(s.almacenId, 4); }},
        {R"({"almacen_Id":"4"})", nullptr},
        {R"({"almacen_Id":1e300})", nullptr},
        // The id reads leniently.
        {R"({"id":"12"})", [](const Sucursal &s) { EXPECT_EQ(s.id, 12); }},
        {R"({"id":12.7})", [](const Sucursal &s) { EXPECT_EQ(s.id, 12); }},
        {R"({"id":"x"})", [](const Sucursal &s) { EXPECT_FALSE(s.id); }},
        // Truth values must be JSON truth values.
        {R"({"matriz":true,"principal":null})",
         [](const Sucursal &s) {
             // A null truth value does not fail the read and tests as false, while the text "true"
             // and the number 1 are refused in the rows below.
             EXPECT_TRUE(s.matriz);
             EXPECT_FALSE(s.principal);
         }},
        {R"({"matriz":"true"})", nullptr},
        {R"({"comprometer":1})", nullptr},
        {R"({"nombre":5})", nullptr},
        // Registration date: a text; one that is no date gives none; a number fails.
        {R"({"fecha_Registro":"2024-01-02T03:04:05Z"})",
         [](const Sucursal &s) {
             // ASSERT returns only from this lambda: without a date the row ends before the
             // dereference, and the rows after it still run.
             ASSERT_TRUE(s.fechaRegistro);
             EXPECT_EQ(DateTimeText::write(*s.fechaRegistro), "2024-01-02T03:04:05.000Z");
         }},
        {R"({"fecha_Registro":"2024-01-02T03:04:05"})",
         [](const Sucursal &s) {
             // A text without a zone mark is taken as local time. The check looks at the time spec
             // and not at the instant, because the instant depends on the zone of the machine
             // running the test.
             ASSERT_TRUE(s.fechaRegistro);
             EXPECT_EQ(s.fechaRegistro->timeSpec(), Qt::LocalTime);
         }},
        {R"({"fecha_Registro":"no es fecha"})", [](const Sucursal &s) { EXPECT_FALSE(s.fechaRegistro); }},
        {R"({"fecha_Registro":"\"2024-01-02\""})", [](const Sucursal &s) { EXPECT_FALSE(s.fechaRegistro); }},
        {R"({"fecha_Registro":86400})", nullptr},
        // Settings: absent/null give none, a list is read, anything else fails.
        {R"({})",
         [](const Sucursal &s) {
             // No settings and an empty list are different states: here looking the key up in the
             // written object gives null, in the next row an empty array. Code that replaces one
             // by the other changes what is sent.
             EXPECT_FALSE(s.configuracionSucursal);
             EXPECT_EQ(s.nombre, "");
             EXPECT_EQ(s.estatus, "");
             EXPECT_TRUE(s.toJson()["configuracion_Sucursal"].is_null());
         }},
        {R"({"configuracion_Sucursal":[]})",
         [](const Sucursal &s) {
             ASSERT_TRUE(s.configuracionSucursal);
             EXPECT_TRUE(s.configuracionSucursal->empty());
             EXPECT_EQ(s.toJson()["configuracion_Sucursal"], Json::array());
         }},
        {R"({"configuracion_Sucursal":[{"nombre":"N","valor":"V","es_Visible":true,"id":2.5}]})",
         [](const Sucursal &s) {
             ASSERT_EQ(s.configuracionSucursal->size(), 1u);
             // A setting's id is cut like the warehouse id, so 2.5 gives 2. The other members are
             // strict, and one bad entry fails the read of the whole branch, as the last row shows
             // with "es_Visible" given as a text.
             EXPECT_EQ(s.configuracionSucursal->front().id, 2);
             EXPECT_EQ(s.configuracionSucursal->front().valor, "V");
             EXPECT_TRUE(s.configuracionSucursal->front().esVisible);
         }},
        {R"({"configuracion_Sucursal":"[]"})", nullptr},
        {R"({"configuracion_Sucursal":{}})", nullptr},
        {R"({"configuracion_Sucursal":[1]})", nullptr},
        {R"({"configuracion_Sucursal":[{"es_Visible":"S"}]})", nullptr},
    });
}

// This reader takes raw text, so it has two ways to fail: text that is not JSON at all, and valid
// JSON of the wrong kind. The two give different messages.
TEST(AccountRecords, BranchListTextReader) {
    const auto list = sucursalesFromJson(R"([{"id":1,"nombre":"Centro"},{"id":2}])");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].nombre, "Centro");
    EXPECT_EQ(list[1].id, 2);
    EXPECT_EQ(readError([] { sucursalesFromJson(R"({"id":1})"); }), "Se esperaba una lista JSON, llegó objeto");
    // rfind with position 0 can only match at the start, so it tests for a prefix. What follows
    // the prefix is left open.
    EXPECT_EQ(readError([] { sucursalesFromJson(R"([{"id":1},)"); }).rfind("JSON mal formado: ", 0), 0u);
}

// Some members arrive as JSON inside a JSON string, hence the \" escapes in these raw literals,
// and others as plain values. The accepted form is fixed for each key: "rol" must be an object,
// while an object under "empresa" is refused. Relaxing one reader must not relax the others.
TEST(AccountRecords, UsuarioEmbeddedForms) {
    runCases<Usuario>({
        // "sucursales_ids": the text "[]" or an array of whole numbers.
        {R"({"sucursales_ids":"[]"})", [](const Usuario &u) { EXPECT_TRUE(u.sucursalesIds.empty()); }},
        {R"({"sucursales_ids":[1,2]})",
         [](const Usuario &u) {
             // The extra parentheses keep the comma inside the braces from being taken as a
             // separator of macro arguments.
             EXPECT_EQ(u.sucursalesIds, (std::vector<qint64>{1, 2}));
         }},
        {R"({"sucursales_ids":"[1,2]"})", nullptr},
        {R"({"sucursales_ids":[1,"2"]})", nullptr},
        {R"({"sucursales_ids":[1.5]})", nullptr},
        {R"({"sucursales_ids":5})", nullptr},
        // "empresa": the JSON text of the company object.
        {R"({"empresa":"{\"id\":3,\"rfc\":\"XAXX010101000\"}"})",
         [](const Usuario &u) {
             // Two parses are involved: the outer one yields a string, and its content is then
             // parsed as the company. The inner members keep their own strictness, so an inner
             // "id" of "3" fails the user as well.
             ASSERT_TRUE(u.empresa);
             EXPECT_EQ(u.empresa->id, 3);
             EXPECT_EQ(u.empresa->rfc, "XAXX010101000");
         }},
        {R"({"empresa":{"id":3}})", nullptr},
        {R"({"empresa":"{\"id\":"})", nullptr},
        {R"({"empresa":"[]"})", nullptr},
        {R"({"empresa":"{\"id\":\"3\"}"})", nullptr},
        // "rol": an object.
        {R"({"rol":{"id":2,"nombre":"Empresa","estatus":true}})",
         [](const Usuario &u) {
             ASSERT_TRUE(u.rol);
             EXPECT_EQ(u.rol->nombre, "Empresa");
             // A role's "estatus" is a truth value, whereas the company's is a text such as "A";
             // the row below refuses that text for a role.
             EXPECT_EQ(u.rol->estatus, true);
         }},
        {R"({"rol":"{\"id\":2}"})", nullptr},
        {R"({"rol":{"estatus":"A"}})", nullptr},
        // "roles": the JSON text of an array of role objects; an array value counts only when
        // empty.
        {R"({"roles":"[{\"id\":1,\"nombre\":\"Admin\"}]"})",
         [](const Usuario &u) {
             ASSERT_EQ(u.roles.size(), 1u);
             EXPECT_EQ(u.roles[0].nombre, "Admin");
         }},
        {R"({"roles":[]})", [](const Usuario &u) { EXPECT_TRUE(u.roles.empty()); }},
        {R"({"roles":[{"id":1}]})", nullptr},
        {R"({"roles":"[1]"})", nullptr},
        {R"({"roles":"{}"})", nullptr},
        {R"({"roles":"nada"})", nullptr},
        {R"({"roles":5})", nullptr},
        // Plain members and the lenient customer id.
        {R"({"id":1,"cliente_Id":"9","activacion_Correo":false})",
         [](const Usuario &u) {
             // Neighbouring ids follow different rules: "cliente_Id" accepts the text "9", but
             // "empresa_Id" given as "1" fails the read.
             EXPECT_EQ(u.id, 1);
             EXPECT_EQ(u.clienteId, 9);
             EXPECT_EQ(u.activacionCorreo, false);
         }},
        {R"({"activacion_Correo":"true"})", nullptr},
        {R"({"empresa_Id":"1"})", nullptr},
        {R"({"fecha_Registro":"2024-01-02"})", [](const Usuario &u) { EXPECT_EQ(u.fechaRegistro, "2024-01-02"); }},
        {R"({})",
         [](const Usuario &u) {
             // Absent members are no error: single records come out as none and lists as empty, so
             // callers must test the former before use.
             EXPECT_FALSE(u.empresa);
             EXPECT_FALSE(u.rol);
             EXPECT_TRUE(u.roles.empty());
             EXPECT_TRUE(u.sucursalesIds.empty());
         }},
    });
    // The table only proves that this input fails. Here the message is pinned: the inner error
    // keeps its wording and gets the outer key in front, so the path to the bad value can be read
    // off.
    EXPECT_EQ(readError([] { Usuario::fromJson(json(R"({"empresa":"{\"id\":\"3\"}"})")); }),
              "En 'empresa': Valor inválido en 'id': se esperaba número entero, llegó texto");
}

TEST(AccountRecords, UsuarioWriterNestsCompanyAndRolesAndMarksRegistrations) {
    // A registration as the account-creation form builds it.
    Usuario registro{.nombre = QStringLiteral("Ana"),
                     .pwd = QStringLiteral("s3creta"),
                     .correo = QStringLiteral("ana@example.com"),
                     .telefono = QStringLiteral("555"),
                     .activacionCorreo = false,
                     .empresa = EmpresaCV{.rfc = QStringLiteral("XAXX010101000"), .estatus = QStringLiteral("A")},
                     .rol = Rol{.id = 2, .nombre = QStringLiteral("Empresa")}};
    // Comparing the whole text pins key order and omission: the unset id is left out, while the
    // empty lists are still written. "activacion_Correo" goes out as true although the record
    // holds false. The company is written as an object, a form the reader refuses, so this output
    // cannot be read back with Usuario::fromJson.
    EXPECT_EQ(wire(registro.toJson()),
              R"({"pwd":"s3creta","nombre":"Ana","activacion_Correo":true,"correo":"ana@example.com",)"
              R"("telefono":"555","empresa":{"rfc":"XAXX010101000","estatus":"A"},"rol":{"id":2,"nombre":"Empresa"},)"
              R"("sucursales_ids":[],"roles":[]})");

    Usuario known = Usuario::fromJson(json(
        R"({"id":4,"sucursales_ids":[1,2],"roles":"[{\"id\":1,\"estatus\":true,\"tipo_Rol\":\"A\",\"fecha_Registro\":\"hoy\"}]"})"));
    // Keys follow the writer's order, not that of the input: "fecha_Registro" was last in the
    // role's text and comes second here. The roles go out as a real array although they came in as
    // text.
    EXPECT_EQ(
        wire(known.toJson()),
        R"({"id":4,"sucursales_ids":[1,2],"roles":[{"id":1,"fecha_Registro":"hoy","estatus":true,"tipo_Rol":"A"}]})");
    // The counterpart of the registration above: this user has an id and no password, and its
    // false is written as false.
    known.activacionCorreo = false;
    EXPECT_EQ(known.toJson()["activacion_Correo"], false);
}

TEST(AccountRecords, EmpresaCVReadsAndWritesTheSameKeys) {
    const char *full =
        R"({"id":1,"ruta_Cert":"c.cer","ruta_Key":"k.key","clave":"K","ruta_Cert_Fiel":"f.cer","ruta_Key_Fiel":"f.key",)"
        R"("clave_Fiel":"KF","rfc":"R","nombre":"N","regimen_Fiscal":"601","estatus":"A","url_Personalizada":"u",)"
        R"("fecha_Registro":"2024","mensaje_Post_Venta":"m","tipo_Persona":"M","nombre_Fiscal":"NF",)"
        R"("nombre_Comercial":"NC","giro_Ocupacion":"G","tamanio_Empresa":2,"facturacion_Mes":true,)"
        R"("facturacion_Dias":5,"base_Datos":"db"})";
    // The round trip can be compared as text only because the literal lists its keys in the
    // writer's order, without spaces. A new member must be added to it at the place where the
    // writer puts it.
    EXPECT_EQ(wire(EmpresaCV::fromJson(json(full)).toJson()), full);
    EXPECT_EQ(wire(EmpresaCV::fromJson(json("{}")).toJson()), "{}");
    // One wrong kind for each sort of member: text for a number, text for a truth value, number
    // for a text. The streamed input names the failing one, since no trace is set here.
    for (const char *bad : {R"({"tamanio_Empresa":"2"})", R"({"facturacion_Mes":"S"})", R"({"rfc":1})"})
        EXPECT_NE(readError([&] { EmpresaCV::fromJson(json(bad)); }), "") << bad;
    EXPECT_EQ(readError([] { empresaCVFromJson("[]"); }), "Se esperaba un objeto JSON, llegó lista");
}

TEST(AccountRecords, RolesTextReader) {
    EXPECT_EQ(rolesFromJson("[]").size(), 0u);
    // The two messages tell the cases apart: "en [1]" means the entry itself is not an object, "En
    // [0]:" means a member inside the entry is wrong. Indexes count from zero.
    EXPECT_EQ(readError([] { rolesFromJson(R"([{"id":1},2])"); }),
              "Valor inválido en [1]: se esperaba objeto, llegó número entero");
    EXPECT_EQ(readError([] { rolesFromJson(R"([{"estatus":1}])"); }),
              "En [0]: Valor inválido en 'estatus': se esperaba booleano, llegó número entero");
    // Unlike rolesFromJson, this function takes a value that is already parsed.
    EXPECT_EQ(sucursalesIdsFromJson(json("[3, 4]")), (std::vector<qint64>{3, 4}));
    EXPECT_EQ(readError([] { sucursalesIdsFromJson(json("[3, null]")); }),
              "Valor inválido en [1]: se esperaba número entero, llegó nulo");
    // The number is 2^64 - 1, above the qint64 limit of 2^63 - 1. Forced into a qint64 it would
    // turn into -1, so the read has to fail.
    EXPECT_NE(readError([] { sucursalesIdsFromJson(json("[18446744073709551615]")); }), "");
}

// No text form of a user or a company shows the password or the certificate key texts.
TEST(AccountRecords, TextFormsHideSecrets) {
    // Each secret is a distinct string found nowhere else in the input, so any hit in the text
    // form is a leak.
    const Usuario usuario = Usuario::fromJson(json(
        R"({"id":1,"nombre":"Ana","pwd":"s3creta-Usr","empresa":"{\"clave\":\"cl4ve-CSD\",\"clave_Fiel\":\"cl4ve-FIEL\",\"rfc\":\"R\"}"})"));
    const QString text = usuario.toString();
    for (const char *secret : {"s3creta-Usr", "cl4ve-CSD", "cl4ve-FIEL"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << text.toStdString();
    // The key stays with a masked value, so the text still shows that a password was set.
    EXPECT_TRUE(text.contains(QLatin1String(R"("pwd":"***")"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(R"("clave":"***")"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(R"("clave_Fiel":"***")"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Ana")));

    // The company is also printed on its own, so it has to mask without help from the user. The
    // stem "cl4ve" is common to both key texts and covers them in one check.
    const QString empresa = usuario.empresa->toString();
    EXPECT_FALSE(empresa.contains(QLatin1String("cl4ve")));
    EXPECT_TRUE(empresa.contains(QLatin1String(R"("rfc":"R")")));

    // The body for the platform still carries them.
    EXPECT_EQ(usuario.toJson()["pwd"], "s3creta-Usr");
    // Masking belongs to toString alone. The result of toJson holds the real values at every level
    // and should not be put into logs.
    EXPECT_EQ(usuario.toJson()["empresa"]["clave"], "cl4ve-CSD");
    // A user without password shows no "pwd" at all.
    EXPECT_FALSE(Usuario{.nombre = QStringLiteral("B")}.toString().contains(QLatin1String("pwd")));
}
