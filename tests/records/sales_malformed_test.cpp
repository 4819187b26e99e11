// Malformed answers to the readers of the sales, folio-link and account records: a
// JsonReadError with a Spanish message, never a crash, another exception or a record.
#include "records/cliente.h"
#include "records/configuracion_sucursal.h"
#include "records/direccion_cliente.h"
#include "records/documento_folios_origen.h"
#include "records/empresa_cv.h"
#include "records/envio.h"
#include "records/pago_ecommerce.h"
#include "records/rol.h"
#include "records/sucursal.h"
#include "records/usuario.h"
#include "records/venta.h"
#include "records/venta_detalle.h"

#include "record_test_util.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using corvane::test::json;
using corvane::test::readError;

namespace {

// Feeds unsuitable JSON to the record readers and checks that a refusal surfaces as a
// JsonReadError with the expected message. Two tables pair a reader's name with a callable, so one
// loop can drive readers of unrelated return types. Three well-formed literals (a sale, a user, a
// branch) are the baselines that later tests alter one member at a time or cut short. Outcomes
// come back through readError, which turns the exception into its text, or through accepts, which
// turns it into a bool.
struct Reader {
    const char *name;
    // The record read is discarded; what counts is whether the call throws and with which message.
    std::function<void(const Json &)> read;
};

// Readers whose root must be a JSON object. Each must also take "{}", so a record type listed here
// needs a default or an absent state for every member.
const Reader objectReaders[] = {
    {"Venta", [](const Json &j) { Venta::fromJson(j); }},
    {"VentaDetalle", [](const Json &j) { VentaDetalle::fromJson(j); }},
    {"PagoEcommerce", [](const Json &j) { PagoEcommerce::fromJson(j); }},
    {"Envio", [](const Json &j) { Envio::fromJson(j); }},
    {"Cliente", [](const Json &j) { Cliente::fromJson(j); }},
    {"DireccionCliente", [](const Json &j) { DireccionCliente::fromJson(j); }},
    {"DocumentoFoliosOrigen", [](const Json &j) { DocumentoFoliosOrigen::fromJson(j); }},
    {"Sucursal", [](const Json &j) { Sucursal::fromJson(j); }},
    {"ConfiguracionSucursal", [](const Json &j) { ConfiguracionSucursal::fromJson(j); }},
    {"Usuario", [](const Json &j) { Usuario::fromJson(j); }},
    {"EmpresaCV", [](const Json &j) { EmpresaCV::fromJson(j); }},
    {"Rol", [](const Json &j) { Rol::fromJson(j); }},
};

// Readers whose root must be an array of objects. They need their own table because "{}" is
// accepted by the readers above and refused by these.
const Reader listReaders[] = {
    {"ventasListFromJson", [](const Json &j) { ventasListFromJson(j); }},
    {"ventasDetallesListFromJson", [](const Json &j) { ventasDetallesListFromJson(j); }},
    {"pagosEcomListFromJson", [](const Json &j) { pagosEcomListFromJson(j); }},
    {"enviosListFromJson", [](const Json &j) { enviosListFromJson(j); }},
    {"docFoliosOrigenListFromJson", [](const Json &j) { docFoliosOrigenListFromJson(j); }},
};

// A sale touching every member kind and nested record.
const char *fullSale = R"({"id":1,"sucursal_Id":2,"direccionId":3,"no_Orden":"N-1","moneda":"MXN",
    "descuento_Importe":"5","estatus":"P","importe_Total_Impuestos":16,"metodo_Pago":"PUE","clave_Envio":"E",
    "forma_De_Pago":"01","fecha_Orden":"2024-03-05T09:07:02.010Z","descripcion":"d","importe_Total":116.5,
    "almacen_Id":4,"almacen_Marketplace":"M","folio":"F-1","fecha_Registro":1709629622010,
    "venta_Detalles":[{"id":1,"articulo_Id":2,"no_Detalle":"1","posicion":1,"cantidad":2,"clave_Unidad":"H87",
      "precio_Unitario":50,"descuento_Total":0,"precio_Total":100,"impuesto_Total":16,"estatus":"A",
      "clave_Articulo":"K","clave_Variante":"V","articulo":{"clave":"K","nombre":"Uno","existencias":"3"},
      "fecha_Registro":86400,"venta_Id":1,"is_Art_Envio":false,"nombre_Articulo":"Uno"}],
    "documento_FoliosOrigen":[{"corvane_Id":1,"corvane_Folio":"F-1","erp_Id":"9","erp_Folio":"A-9",
      "documento":"VENTA","fecha_Registro":"2024-03-05T10:00:00","cancelado":false,"articulo_Id":0}],
    "pago_Ecommerce":[{"no_pago":"P","venta_id":1,"estatus":"approved","monto":116.5,"tipo_pago":"card",
      "fecha_pago":"2024-03-05","fecha_aprovacion":"2024-03-05","descripcion":"d","referencia_transferencia":"r",
      "tipo_operacion":"t","metodo_pago":"m","detalle_estatus":"ok","tarifa_ecommerce":"3","costo_envio":0,
      "moneda":"MXN"}],
    "envios":[{"id":1,"codigo":"C","num_Guia":"G","tipo_Envio":"T","envio_a_Domicilio":1,"importe":10,
      "fecha_Envio":"2024-03-06","codigo_Postal":"01000"}],
    "cliente":{"id":1,"Empresa_Id":2,"nombre":"Ana","clientes_Direcciones":[{"calle":"C","Cliente_Id":1}]},
    "direccion_Cliente":{"calle":"C"},"fecha_Orden_Actualizacion":"2024-03-05","fecha_Pago":86400,
    "rfc_Cliente":"R","nombre_Cliente":"Ana","impuestos":16,"cliente_Id":1,"documento_origen_id":2,
    "tipo_Documento":"P","folio_Venta":"FV","empresa_Api_Id":1,"sucursal_Api_Id":2,"folio_Erp":"A-9",
    "registrado":"S"})";

// "empresa" and "roles" hold JSON written as text, with escaped quotes, while "rol" and
// "sucursales_ids" are real JSON values, so this baseline exercises both forms. It has to stay
// readable as a whole, since the substitution test asserts that first.
const char *fullUser = R"({"id":1,"empresa_Id":2,"nombre":"Ana","pwd":"x","correo":"a@b","telefono":"5",
    "estatus":"A","imagen_perfil":"i","activacion_Correo":true,"fecha_Registro":"hoy","num_Whatsapp":"5",
    "cliente_Id":"3","empresa":"{\"id\":2,\"rfc\":\"R\",\"facturacion_Mes\":true}","rol":{"id":2},
    "roles":"[{\"id\":2}]","sucursales_ids":[1,2],"nombre_Rol":"E","nombre_Empresa":"C"})";

// "almacen_Id" is 2.0, a real with a whole value, which the branch reader has to accept for the
// baseline to pass; the sale's "id" refuses 5.0.
const char *fullBranch = R"({"id":1,"nombre":"Centro","cp":"01000","matriz":true,"estatus":"A",
    "fecha_Registro":"2024-01-02","almacen_Id":2.0,"configuracion_Sucursal":[{"id":1,"sucursal_Id":1,
    "nombre":"N","valor":"V","es_Visible":true,"descripcion":"d","fecha_Registro":"2024-01-02"}]})";

// Runs `read` and reports whether it succeeded; a JsonReadError is a refusal, any other
// exception fails the test.
bool accepts(const std::function<void()> &read) {
    try {
        read();
        return true;
    } catch (const JsonReadError &e) {
        // readError returns "" when nothing is thrown, so an exception with an empty message would
        // look like a successful read there.
        EXPECT_FALSE(e.text().isEmpty());
        return false;
    }
}

} // namespace

// Pins the check of the root value, made before any member is looked at. Objects and lists have
// differently worded messages.
TEST(SalesMalformed, EveryReaderRefusesNonObjectsAndAcceptsTheEmptyObject) {
    for (const Reader &r : objectReaders) {
        SCOPED_TRACE(r.name);
        // "\"{}\"" is a JSON text that contains an object, and it is refused: fromJson does not
        // decode text. rfind(prefix, 0) can match at position 0 alone, so comparing it with 0
        // tests for a prefix and leaves the received kind at the end of the message open.
        for (const char *bad : {"null", "[]", "[{}]", R"("{}")", "1", "true"})
            EXPECT_EQ(readError([&] { r.read(json(bad)); }).rfind("Se esperaba un objeto JSON, llegó ", 0), 0u) << bad;
        EXPECT_EQ(readError([&] { r.read(json("{}")); }), "");
    }
    for (const Reader &r : listReaders) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(readError([&] { r.read(json("{}")); }), "Se esperaba una lista JSON, llegó objeto");
        // Indexes in messages count from zero: the "{}" at [0] is read, and the 3 at [1] is
        // reported.
        EXPECT_EQ(readError([&] { r.read(json(R"([{}, 3])")); }),
                  "Valor inválido en [1]: se esperaba objeto, llegó número entero");
        // A null element is refused like any other non-object; it is neither skipped nor read as
        // an empty record.
        EXPECT_EQ(readError([&] { r.read(json(R"([{}, null])")); }),
                  "Valor inválido en [1]: se esperaba objeto, llegó nulo");
        EXPECT_EQ(readError([&] { r.read(json("[{},{}]")); }), "");
    }
}

// These functions take the raw text and parse it themselves, so a syntax error has to reach the
// caller as the same JsonReadError that a wrong member gives.
TEST(SalesMalformed, TextReadersRefuseTruncatedText) {
    const std::function<void(const QString &)> textReaders[] = {
        [](const QString &t) { usuarioFromJson(t); },
        [](const QString &t) { empresaCVFromJson(t); },
        [](const QString &t) { rolesFromJson(t); },
        [](const QString &t) { sucursalesFromJson(t); },
    };
    for (const auto &read : textReaders) {
        EXPECT_EQ(readError([&] { read(R"({"id":1,)"); }).rfind("JSON mal formado: ", 0), 0u);
        // Empty text is malformed too; it does not stand for an absent record or an empty list.
        EXPECT_EQ(readError([&] { read(""); }).rfind("JSON mal formado: ", 0), 0u);
    }
}

// Every member of the full documents set to a value of each other kind: the read either
// succeeds (lenient members) or fails with a JsonReadError; nothing else escapes.
TEST(SalesMalformed, EveryMemberWithEveryWrongKind) {
    const std::pair<const char *, const char *> documents[] = {
        {"Venta", fullSale}, {"Usuario", fullUser}, {"Sucursal", fullBranch}};
    // Null, a flag, whole and fractional numbers, texts, lists and an object. "[]" as text is
    // separate from the real empty list because some members accept that text. 1e300 is a valid
    // real far beyond any 64-bit integer, so it exercises range checks.
    const Json replacements[] = {Json(),     Json(true),    Json(-1),         Json(1.5),      Json("x"),
                                 Json("[]"), Json::array(), Json::array({1}), Json::object(), Json(1e300)};
    for (const auto &[name, text] : documents) {
        const Json base = json(text);
        // The copy into std::string makes == compare characters; on the const char * it would
        // compare addresses.
        const std::function<void(const Json &)> read = [name = std::string(name)](const Json &j) {
            if (name == "Venta")
                Venta::fromJson(j);
            else if (name == "Usuario")
                Usuario::fromJson(j);
            else
                Sucursal::fromJson(j);
        };
        // Without a readable baseline, every refusal below could stem from the document itself
        // instead of the substituted value.
        ASSERT_TRUE(accepts([&] { read(base); })) << name;
        int refused = 0;
        // Walks the members of the root object; a nested record or list is replaced as a whole.
        for (auto it = base.begin(); it != base.end(); ++it) {
            for (const Json &value : replacements) {
                // A fresh copy for each value keeps exactly one member altered and leaves the
                // object being iterated unchanged.
                Json changed = base;
                changed[it.key()] = value;
                refused += accepts([&] { read(changed); }) ? 0 : 1;
            }
        }
        // Guards against a reader that accepts everything, which would otherwise pass. The exact
        // count is left open because it depends on how many members are lenient.
        EXPECT_GT(refused, 0) << name;
    }
}

// Every prefix of a valid document is refused as malformed JSON: no reader sees half a document.
TEST(SalesMalformed, TruncatedDocumentsAreRefusedWhole) {
    // The user and branch texts can go through the sale reader as well, because parseJson throws
    // before fromJson is entered.
    for (const char *text : {fullSale, fullUser, fullBranch}) {
        const std::string full = text;
        // Cuts start at length 0, the empty text. The outermost brace closes at the very end of
        // each document, so no shorter piece is complete JSON.
        for (size_t cut = 0; cut + 1 < full.size(); ++cut) {
            const std::string prefix = full.substr(0, cut);
            EXPECT_EQ(readError([&] { Venta::fromJson(parseJson(prefix)); }).rfind("JSON mal formado: ", 0), 0u) << cut;
        }
    }
}

TEST(SalesMalformed, AFailingElementLeavesNoPartialList) {
    // One default sale serves as a marker: if the failed read assigned anything, the size or the
    // id would change.
    std::vector<Venta> ventas{Venta{}};
    // The third id is the text "3", which the strict member refuses after two good elements. The
    // exception leaves before the assignment happens.
    EXPECT_NE(readError([&] { ventas = ventasListFromJson(json(R"([{"id":1},{"id":2},{"id":"3"}])")); }), "");
    ASSERT_EQ(ventas.size(), 1u); // the caller's value is untouched
    EXPECT_FALSE(ventas[0].id);
    // Each level puts its own place in front, so the message reads from the outside in: list
    // index, then member, then the inner fault.
    EXPECT_EQ(readError([] { ventasListFromJson(json(R"([{"id":1},{"cliente":{"id":"x"}}])")); }),
              "En [1]: En 'cliente': Valor inválido en 'id': se esperaba número entero, llegó texto");
}
