// Readers of the sales records: key fallbacks in order, strict versus lenient members,
// lists given as JSON text, dates as epoch seconds, milliseconds and ISO text.
#include "records/cliente.h"
#include "records/direccion_cliente.h"
#include "records/envio.h"
#include "records/pago_ecommerce.h"
#include "records/venta.h"
#include "records/venta_detalle.h"

#include "core/json/date_time_text.h"

#include "record_test_util.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using corvane::test::json;
using corvane::test::readError;

namespace {

// Reads small JSON documents into sales records and checks which key fills a member, which kinds
// of value are refused and which leave the member absent. runCases drives most tests: it parses
// each entry's document, reads it through T::fromJson, then either hands the record to the entry's
// check or, where there is none, requires a JsonReadError. The tests of list members and dates
// build their documents from a key or a value instead. The last test takes a record already read
// and checks what copyWith changes, keeps and leaves out.
template <typename T> struct ReadCase {
    const char *json;
    std::function<void(const T &)> check; // empty: the read must fail
};

// Runs every entry even after a failed one, because it uses EXPECT and not ASSERT. T needs a
// static fromJson that takes a Json.
template <typename T> void runCases(const std::vector<ReadCase<T>> &cases) {
    for (const ReadCase<T> &c : cases) {
        // Puts the document into each failure message; the checks are lambdas in a table, so their
        // own line would not tell which input was read.
        SCOPED_TRACE(c.json);
        // A nullptr in the table becomes an empty std::function, which tests false here. Calling
        // it would throw std::bad_function_call, hence the continue.
        if (!c.check) {
            EXPECT_NE(readError([&] { T::fromJson(json(c.json)); }), "");
            continue;
        }
        // Stays empty if fromJson throws. The EXPECT then records the message, and the check is
        // skipped instead of receiving a record that does not exist.
        std::optional<T> read;
        EXPECT_EQ(readError([&] { read = T::fromJson(json(c.json)); }), "");
        if (read)
            c.check(*read);
    }
}

// Gives an absent date a text of its own, so tables can compare one string for both outcomes.
QString written(const std::optional<QDateTime> &value) {
    return value ? DateTimeText::write(*value) : "none";
}

} // namespace

// A lookup moves on to the next spelling when a key is missing or null, not when its value is
// unusable. So "descuento_Importe":true beside "DESCUENTO_IMPORTE":3 gives no amount, while
// "importe_Total":null beside "IMPORTE_TOTAL":"8" gives 8.0. An unusable value is an error in
// strict members such as "id" and "no_Orden", and means absent in the lenient amounts.
TEST(SalesReader, VentaMembers) {
    runCases<Venta>({
        // Id: "id", then "ID", then "API_ID"; a null passes on; plain whole number.
        {R"({"ID":5})", [](const Venta &v) { EXPECT_EQ(v.id, 5); }},
        {R"({"id":null,"API_ID":7})", [](const Venta &v) { EXPECT_EQ(v.id, 7); }},
        {R"({"id":1,"ID":2,"API_ID":3})", [](const Venta &v) { EXPECT_EQ(v.id, 1); }},
        {R"({"ID":2,"API_ID":3})", [](const Venta &v) { EXPECT_EQ(v.id, 2); }},
        {R"({"id":"5"})", nullptr},
        {R"({"id":5.0})", nullptr},
        // Upper-case twins of a Firebird row; the lower-case key wins.
        {R"({"NO_ORDEN":"N1","FOLIO":"F1","ESTATUS":"P","SUCURSAL_ID":2,"EMPRESA_API_ID":3,"SUCURSAL_API_ID":4})",
         [](const Venta &v) {
             EXPECT_EQ(v.noOrden, "N1");
             EXPECT_EQ(v.folio, "F1");
             EXPECT_EQ(v.estatus, "P");
             EXPECT_EQ(v.sucursalId, 2);
             EXPECT_EQ(v.empresaApiId, 3);
             EXPECT_EQ(v.sucursalApiId, 4);
         }},
        {R"({"no_Orden":"low","NO_ORDEN":"UP"})", [](const Venta &v) { EXPECT_EQ(v.noOrden, "low"); }},
        {R"({})",
         [](const Venta &v) {
             // The order number is a plain text that defaults to "", unlike the id, which stays
             // absent.
             EXPECT_EQ(v.noOrden, "");
             EXPECT_FALSE(v.id);
             EXPECT_FALSE(v.cliente);
             EXPECT_FALSE(v.direccionCliente);
         }},
        {R"({"no_Orden":5})", nullptr},
        // Members read from the lower-case key only.
        {R"({"REGISTRADO":"S","FOLIO_ERP":"X","DIRECCIONID":3,"direccion_Id":4})",
         [](const Venta &v) {
             EXPECT_FALSE(v.registrado);
             EXPECT_FALSE(v.folioErp);
             // "direccion_Id" is the key under which toJson writes this member, but the reader
             // takes "direccionId", so a written sale read back has no address id.
             EXPECT_FALSE(v.direccionId);
         }},
        {R"({"registrado":"S","folio_Erp":"A-9","direccionId":3})",
         [](const Venta &v) {
             EXPECT_EQ(v.registrado, "S");
             EXPECT_EQ(v.folioErp, "A-9");
             EXPECT_EQ(v.direccionId, 3);
         }},
        // Order amounts are lenient reals.
        {R"({"descuento_Importe":"12.5","importe_Total":100,"impuestos":"abc","IMPORTE_TOTAL":7})",
         [](const Venta &v) {
             // The text "12.5" is converted to a number, and "abc" becomes an absent amount
             // without an error.
             EXPECT_EQ(v.descuentoImporte, 12.5);
             // The lower-case 100 is used and the 7 under the upper-case key is ignored.
             EXPECT_EQ(v.importeTotal, 100.0);
             EXPECT_FALSE(v.impuestos);
         }},
        {R"({"descuento_Importe":true,"DESCUENTO_IMPORTE":3})",
         [](const Venta &v) { EXPECT_FALSE(v.descuentoImporte); }},
        {R"({"importe_Total":null,"IMPORTE_TOTAL":"8"})", [](const Venta &v) { EXPECT_EQ(v.importeTotal, 8.0); }},
        // Strict record members.
        {R"({"cliente":"x"})", nullptr},
        {R"({"direccion_Cliente":[]})", nullptr},
        {R"({"cliente":null,"direccion_Cliente":null})", [](const Venta &v) { EXPECT_FALSE(v.cliente); }},
    });
}

// The four list members follow one rule, so a single body runs over their keys.
TEST(SalesReader, VentaListsAcceptOnlyListsAndTheTextOfAnEmptyList) {
    const char *keys[] = {"venta_Detalles", "documento_FoliosOrigen", "pago_Ecommerce", "envios"};
    for (const char *key : keys) {
        SCOPED_TRACE(key);
        // The value is pasted in as raw JSON, so a text value has to bring its own quotes.
        const auto read = [key](const std::string &value) {
            return Venta::fromJson(json("{\"" + std::string(key) + "\":" + value + "}"));
        };
        // Maps the key to the vector it fills. The final return stands for "envios"; another key
        // added to the list above needs its own branch, or it would be measured there.
        const auto size = [key](const Venta &v) -> size_t {
            const std::string k = key;
            if (k == "venta_Detalles")
                return v.ventaDetalles.size();
            if (k == "documento_FoliosOrigen")
                return v.documentoFoliosOrigen.size();
            if (k == "pago_Ecommerce")
                return v.pagoEcommerce.size();
            return v.envios.size();
        };
        for (const char *empty : {"null", "[]", R"("[]")"})
            EXPECT_EQ(size(read(empty)), 0u) << empty;
        // Empty objects count as elements: two of them give two default records, not an empty
        // list.
        EXPECT_EQ(size(read("[{},{}]")), 2u);
        EXPECT_EQ(size(Venta::fromJson(json("{}"))), 0u);
        // Any other text, a JSON array written as text included, is an error.
        for (const char *bad : {R"("[{}]")", R"("")", R"("x")", "5", "{}", "true", "[1]", "[{},[]]"}) {
            // Nests inside the trace of the key, so a failure shows both the member and the value.
            SCOPED_TRACE(bad);
            EXPECT_NE(readError([&] { read(bad); }), "");
        }
    }
    // The text holds a valid array with one element and is still refused; among texts, "[]" alone
    // is let through.
    EXPECT_EQ(readError([] { Venta::fromJson(json(R"({"envios":"[{\"id\":1}]"})")); }),
              "Valor inválido en 'envios': se esperaba lista, llegó texto");
    // For a list member the index follows the key, counted from zero: the empty line at [0] is
    // read and the fault lies in [1].
    EXPECT_EQ(readError([] { Venta::fromJson(json(R"({"venta_Detalles":[{},{"cantidad":"2"}]})")); }),
              "En 'venta_Detalles'[1]: Valor inválido en 'cantidad': se esperaba número, llegó texto");
}

// Numbers up to and including 1000000000000 count as seconds, larger ones as milliseconds. 86400
// is one day after the epoch. 86400000, read as seconds, is 1000 days, hence 1972-09-27.
// 1000000000001 is in milliseconds and gives 2001-09-09 with a fraction of .001. A text with an
// offset is converted to UTC, so 09:07 at +02:00 becomes 07:07Z.
TEST(SalesReader, DatesAsEpochSecondsMillisecondsAndIsoText) {
    struct Case {
        // Raw JSON, so the text cases carry their own quotes.
        const char *value;
        const char *written; // "none": no date
    } cases[] = {
        {"86400", "1970-01-02T00:00:00.000Z"},
        {"86400000", "1972-09-27T00:00:00.000Z"},      // still seconds: below the threshold
        {"1000000000001", "2001-09-09T01:46:40.001Z"}, // above it, milliseconds
        {R"("86400")", "1970-01-02T00:00:00.000Z"},    // digits in a text
        {R"("2024-03-05T09:07:02.010Z")", "2024-03-05T09:07:02.010Z"},
        {R"("2024-03-05T09:07:02.010+02:00")", "2024-03-05T07:07:02.010Z"},
        {R"("2024-03-05T09:07:02.010")", "2024-03-05T09:07:02.010"}, // local stays local
        {R"("2024-03-05")", "2024-03-05T00:00:00.000"},
        {R"("\"2024-03-05T09:07:02Z\"")", "2024-03-05T09:07:02.000Z"}, // JSON-quoted text
        {R"("no es fecha")", "none"},
        {R"("")", "none"},
        {"true", "none"},
        {"12.5", "none"},
        {"null", "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const Venta v = Venta::fromJson(json(std::string(R"({"fecha_Orden":)") + c.value + "}"));
        EXPECT_EQ(written(v.fechaOrden), c.written);
        // The same table runs against a shipment date, so both records have to keep the same date
        // rules.
        const Envio e = Envio::fromJson(json(std::string(R"({"fecha_Entrega":)") + c.value + "}"));
        EXPECT_EQ(written(e.fechaEntrega), c.written);
    }
    // The threshold itself still counts seconds.
    EXPECT_EQ(Venta::fromJson(json(R"({"fecha_Orden":1000000000000})")).fechaOrden,
              QDateTime::fromSecsSinceEpoch(1000000000000LL, Qt::UTC));
    // Upper-case twin of a row, and a date out of range is an error.
    EXPECT_EQ(written(Venta::fromJson(json(R"({"FECHA_REGISTRO":86400})")).fechaRegistro), "1970-01-02T00:00:00.000Z");
    // The number fits in a signed 64-bit integer, so it parses; the refusal comes from the date
    // range. Unreadable text, by contrast, just leaves the date absent.
    EXPECT_NE(readError([] { Venta::fromJson(json(R"({"fecha_Pago":9000000000000000000})")); }), "");
}

// Amounts of a sale line are strict, unlike those of the sale itself: "2" is refused as a
// quantity, whereas a sale takes "12.5" as its discount.
TEST(SalesReader, VentaDetalleMembers) {
    runCases<VentaDetalle>({
        {R"({"cantidad":2})", [](const VentaDetalle &d) { EXPECT_EQ(d.cantidad, 2.0); }},
        {R"({"cantidad":"2"})", nullptr},
        {R"({"precio_Unitario":"1.5"})", nullptr},
        {R"({"impuesto_Total":true})", nullptr},
        {R"({})",
         [](const VentaDetalle &d) {
             // The flag and the article name have plain defaults, so the writer can put them out
             // even for an empty line; the other members checked here stay absent.
             EXPECT_FALSE(d.isArtEnvio);
             EXPECT_EQ(d.nombreArticulo, "");
             EXPECT_FALSE(d.articulo);
             EXPECT_FALSE(d.cantidad);
         }},
        {R"({"is_Art_Envio":true,"nombre_Articulo":"Envío"})",
         [](const VentaDetalle &d) {
             EXPECT_TRUE(d.isArtEnvio);
             EXPECT_EQ(d.nombreArticulo, "Envío");
         }},
        {R"({"is_Art_Envio":1})", nullptr},
        {R"({"is_Art_Envio":"true"})", nullptr},
        {R"({"articulo":{"clave":"K1","nombre":"Uno"}})",
         [](const VentaDetalle &d) {
             // ASSERT returns from this lambda only, which is enough to keep the next line from
             // dereferencing an absent article.
             ASSERT_TRUE(d.articulo);
             EXPECT_EQ(d.articulo->clave, "K1");
         }},
        {R"({"articulo":"K1"})", nullptr},
        {R"({"articulo":{"clave":1}})", nullptr},
        {R"({"posicion":1.5})", nullptr},
    });
}

// Strict and lenient amounts are mixed in one record: "monto" refuses the text "100", while
// "tarifa_ecommerce" converts "2.5".
TEST(SalesReader, PagoEcommerceMembers) {
    runCases<PagoEcommerce>({
        {R"({"monto":100,"tarifa_ecommerce":"2.5","costo_envio":"x","fecha_pago":"ayer"})",
         [](const PagoEcommerce &p) {
             EXPECT_EQ(p.monto, 100.0);
             EXPECT_EQ(p.tarifaEcommerce, 2.5);
             // "x" is no number, so the lenient member ends up absent and the read goes on.
             EXPECT_FALSE(p.costoEnvio);
             EXPECT_EQ(p.fechaPago, "ayer"); // payment dates stay text
         }},
        {R"({"monto":"100"})", nullptr},
        {R"({"fecha_pago":86400})", nullptr},
        {R"({"venta_id":"1"})", nullptr},
        // Keys are lower case only.
        {R"({"NO_PAGO":"P","no_Pago":"P"})", [](const PagoEcommerce &p) { EXPECT_FALSE(p.noPago); }},
    });
}

// "envio_a_Domicilio" is a whole number and not a flag: 1 is read as 1, and true is refused.
TEST(SalesReader, EnvioMembers) {
    runCases<Envio>({
        {R"({"envio_a_Domicilio":1,"importe":"10"})",
         [](const Envio &e) {
             EXPECT_EQ(e.envioADomicilio, 1);
             EXPECT_EQ(e.importe, 10.0);
         }},
        {R"({"envio_a_Domicilio":true})", nullptr},
        {R"({"num_Guia":123})", nullptr},
    });
}

// A client gets a registration time even when none can be read: both a missing "fecha_Registro"
// and the text "x" leave one set, where a sale's dates would be absent.
TEST(SalesReader, ClienteAndAddressMembers) {
    runCases<Cliente>({
        {R"({})",
         [](const Cliente &c) {
             // A client without a status counts as "A"; an address without one gets "".
             EXPECT_EQ(c.estatus, "A");
             EXPECT_EQ(c.nombre, "");
             EXPECT_EQ(c.regimenFiscalReceptor, "");
             ASSERT_TRUE(c.fechaRegistro);
             EXPECT_EQ(c.fechaRegistro->timeSpec(), Qt::LocalTime);
             // The default is the clock at the moment of reading, so it can only be compared
             // within a margin, here five seconds.
             EXPECT_LE(qAbs(c.fechaRegistro->secsTo(QDateTime::currentDateTime())), 5);
             EXPECT_FALSE(c.clientesDirecciones);
         }},
        {R"({"empresa_Id":null,"Empresa_Id":1,"Sucursal_Id":2,"sucursal_Id":3})",
         [](const Cliente &c) {
             // The null under "empresa_Id" passes on to "Empresa_Id", which gives 1.
             EXPECT_EQ(c.empresaId, 1);
             // The order of spellings decides, not the order in the document: "sucursal_Id" wins
             // with 3 although "Sucursal_Id" comes first.
             EXPECT_EQ(c.sucursalId, 3);
         }},
        {R"({"EMPRESA_ID":1})", [](const Cliente &c) { EXPECT_FALSE(c.empresaId); }},
        // Any value but a list leaves the addresses absent without error.
        {R"({"clientes_Direcciones":"x"})", [](const Cliente &c) { EXPECT_FALSE(c.clientesDirecciones); }},
        {R"({"clientes_Direcciones":{}})", [](const Cliente &c) { EXPECT_FALSE(c.clientesDirecciones); }},
        {R"({"clientes_Direcciones":"[{}]"})", [](const Cliente &c) { EXPECT_FALSE(c.clientesDirecciones); }},
        {R"({"clientes_Direcciones":[{"Cliente_Id":9}]})",
         [](const Cliente &c) {
             ASSERT_TRUE(c.clientesDirecciones);
             // Has to stop here on a wrong size, since front() on an empty vector is undefined
             // behaviour.
             ASSERT_EQ(c.clientesDirecciones->size(), 1u);
             EXPECT_EQ(c.clientesDirecciones->front().clienteId, 9);
         }},
        {R"({"clientes_Direcciones":[5]})", nullptr},
        {R"({"estatus":1})", nullptr},
        {R"({"fecha_Registro":"x"})", [](const Cliente &c) { EXPECT_TRUE(c.fechaRegistro); }},
    });
    // "cp" is text, and the number 12345 is refused; a code such as "01000" could not keep its
    // leading zero as a JSON number.
    runCases<DireccionCliente>({
        {R"({"Cliente_Id":9})", [](const DireccionCliente &d) { EXPECT_EQ(d.clienteId, 9); }},
        {R"({"cliente_Id":1,"Cliente_Id":9})", [](const DireccionCliente &d) { EXPECT_EQ(d.clienteId, 1); }},
        {R"({})",
         [](const DireccionCliente &d) {
             EXPECT_EQ(d.noDireccion, "");
             EXPECT_EQ(d.estatus, "");
             EXPECT_FALSE(d.cp);
             EXPECT_TRUE(d.fechaRegistro);
         }},
        {R"({"cp":12345})", nullptr},
    });
}

// copyWith takes the company, the branch and optionally a new sale id, and returns a new sale.
TEST(SalesReader, CopyStampsCompanyAndBranchAndCopiesLinesWithTheArticleCopy) {
    Venta venta = Venta::fromJson(json(R"({"id":11,"no_Orden":"N","venta_Detalles":[{"articulo":{"clave":"K"}}],
                                           "cliente":{"nombre":"Ana","clientes_Direcciones":[{"calle":"C"}]},
                                           "direccion_Cliente":{"calle":"D"},"pago_Ecommerce":[{}],
                                           "empresa_Api_Id":1,"sucursal_Api_Id":2})"));
    // Set directly on the source so that the copy can show whether this article member is carried
    // over.
    venta.ventaDetalles[0].articulo->precioActual = 5.0;

    const Venta same = venta.copyWith(3, 4);
    EXPECT_EQ(same.empresaApiId, 3);
    EXPECT_EQ(same.sucursalApiId, 4);
    // Without a third argument the sale keeps its own id; with 99, further down, the copy takes
    // that.
    EXPECT_EQ(same.id, 11);
    EXPECT_EQ(same.noOrden, "N");
    EXPECT_EQ(same.pagoEcommerce.size(), 1u);
    ASSERT_EQ(same.ventaDetalles.size(), 1u);
    EXPECT_EQ(same.ventaDetalles[0].articulo->clave, "K");
    // The key "K" is carried over but the price of 5.0 is not, so a sale line is not a
    // member-by-member copy. Code that needs this price has to take it from the source sale.
    EXPECT_FALSE(same.ventaDetalles[0].articulo->precioActual); // the article's own copy
    EXPECT_EQ(same.cliente->clientesDirecciones->front().calle, "C");
    EXPECT_EQ(same.direccionCliente->calle, "D");

    EXPECT_EQ(venta.copyWith(3, 4, 99).id, 99);
    EXPECT_EQ(venta.empresaApiId, 1); // the source is untouched
}
