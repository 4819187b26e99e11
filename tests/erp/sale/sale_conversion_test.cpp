/*
 * Checks how an order (Venta) becomes an ERP document (Sale) through the client's conversor(). The
 * table kCases pairs order JSON with the expected document, and the first test compares the two as
 * text. The later tests take orders from the same table by index, some of them altered, to check
 * caching, defaults, left-out lines and failed lookups. The converter keeps lists and products
 * between calls, so it matters whether a test converts twice with one client or asks for a new
 * one.
 */
#include "erp/sale/sale_erp_test_fixture.h"

#include "erp/sale/sale_post_error.h"

#include "core/log/app_logger.h"
#include "records/venta.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Adds the conversion call and the text comparison that the tests below share.
class SaleConversion : public SaleErpTest {
protected:
    // Goes through the converter that belongs to the client, so repeated calls with one client
    // share its cached answers. A failed conversion leaves this method as an exception, which the
    // try blocks below rely on.
    Sale convert(const std::shared_ptr<APIVelnor> &client, const Venta &venta) {
        return await(client->conversor().convertVentaToSale(venta));
    }
    // The document as JSON text, its fresh uuid masked.
    static std::string masked(const Sale &sale) {
        Json json = sale.toJson();
        // Checked before the assignment, because json["uuid"] would add a missing member and so
        // hide that the document had none.
        EXPECT_TRUE(json.contains("uuid"));
        // The uuid is new for every conversion; a fixed text in its place lets the rest be
        // compared as one string.
        json["uuid"] = "<uuid>";
        return dumpJson(json);
    }
    // Parsing and dumping again removes the line breaks and indentation of the literal, so both
    // sides come from the same writer. The order of the members still counts, since the JSON type
    // keeps it.
    static std::string normalised(const char *json) { return dumpJson(parseJson(std::string_view(json))); }
};

// Orders as the platform sends them, and the ERP documents worked out by hand from the
// conversion rules: r2 = round(x * 100) / 100 with halves away from zero; S = the lines that
// are not shipping, with tax; share = r2(r2(pt + it) * 100 / S); discount = r2(share / 100 * D);
// unit = r2((r2(pt + it) - discount) / q); amount = r2(unit * q).
struct ConversionCase {
    const char *name;
    // The order as JSON text, read with Venta::fromJson().
    const char *order;
    // The expected document, with "<uuid>" where masked() puts it.
    const char *document;
};

// The blocks shared by the cases are macros because adjacent string literals are joined at compile
// time, which named constants would not allow.
#define EMPLOYEE                                                                                                       \
    R"("employee":{"uuid":"0e000000-0000-4000-8000-000000000001","name":"Ana L.","email":"ana@tienda.example.com",)"   \
    R"("position":"Vendedor","phoneNumbers":[{"phoneType":"MOBILE","phoneCode":"52","phoneNumber":"5512345678"}]})"
// Opens the document and ends after a comma, so a case has to go on with its products, payments
// and employee and add the closing brace. Both arguments must be string literals. The total
// becomes a bare JSON number such as 120.0, while the payment repeats it as text with two
// decimals, "120.00".
#define HEAD(total, comment)                                                                                           \
    R"({"uuid":"<uuid>","type":"SALE","decimals":2.0,"isoCurrency":"MXN","opMode":"MX","total":)" total                \
    R"(,"serie":"","comment":")" comment R"(","timeZone":"America/Mexico_City","cashRegisterUuid":"cr-1",)"
// The tax list of the article CAF-001, without a comma after it: a case closes the product right
// behind it.
#define TAXES_CAFE R"("taxesIds":["5a0e0000-0000-4000-8000-00000000001a","5a0e0000-0000-4000-8000-00000000002b"])"

// Other tests pick orders by position: 0 for two plain lines, 2 for three lines with one key, 3
// for the article found by SKU. A new case belongs at the end, or those tests would convert a
// different order.
const ConversionCase kCases[] = {
    {"descuento repartido en dos lineas",
     // S = 100.00 + 50.00 = 150; shares 66.67 and 33.33; discounts r2(20.001) = 20.0 and
     // r2(9.999) = 10.0; units 80.0 and 40.0; total 120.0.
     R"({"id":101,"no_Orden":"A-1","folio":"F-1","descuento_Importe":30,"estatus":"P","venta_Detalles":[
        {"no_Detalle":"1","clave_Articulo":"c0a80001-0000-4000-8000-000000000001","cantidad":1.0,
         "precio_Total":86.21,"impuesto_Total":13.79},
        {"no_Detalle":"2","clave_Articulo":"c0a80001-0000-4000-8000-000000000002","cantidad":1.0,
         "precio_Total":43.10,"impuesto_Total":6.90}]})",
     HEAD("120.0", "Venta Orden: A-1 - Folio: F-1") R"("products":[
        {"uuid":"c0a80001-0000-4000-8000-000000000001","sku":"CAF-001","type":1,"description":"Café de olla 500 g",
         "unit":"PZA","quantity":"1.0","priceBaseTax":"92.5","priceTax":"80.0","amountTax":"80.0",
         "purchasePriceTax":92.5,)" TAXES_CAFE R"(},
        {"uuid":"c0a80001-0000-4000-8000-000000000002","sku":"TE-002","type":1,"description":"Té verde 20 sobres",
         "unit":"KG","quantity":"1.0","priceBaseTax":"116.0","priceTax":"40.0","amountTax":"40.0",
         "purchasePriceTax":116.0}],
        "payments":[{"paymentId":"01","amount":"120.00"}],)" EMPLOYEE "}"},
    {"linea de envio",
     // S = 200.00 (shipping left out); the article carries the whole discount: share 100.0,
     // discount 10.0, unit (200 - 10) / 2 = 95.0, amount 190.0; shipping 99.0; total 289.0.
     R"({"id":102,"no_Orden":"B-2","folio":"F-2","descuento_Importe":10.0,"venta_Detalles":[
        {"no_Detalle":"1","clave_Articulo":"c0a80001-0000-4000-8000-000000000001","cantidad":2.0,
         "precio_Total":172.41,"impuesto_Total":27.59},
        {"no_Detalle":"2","clave_Articulo":"c0a80001-0000-4000-8000-0000000000e1","cantidad":1.0,
         "precio_Total":85.34,"impuesto_Total":13.66,"is_Art_Envio":true}]})",
     HEAD("289.0", "Venta Orden: B-2 - Folio: F-2") R"("products":[
        {"uuid":"c0a80001-0000-4000-8000-000000000001","sku":"CAF-001","type":1,"description":"Café de olla 500 g",
         "unit":"PZA","quantity":"2.0","priceBaseTax":"92.5","priceTax":"95.0","amountTax":"190.0",
         "purchasePriceTax":92.5,)" TAXES_CAFE R"(},
        {"uuid":"c0a80001-0000-4000-8000-0000000000e1","sku":"ENV-001","type":1,"description":"Envío a domicilio",
         "unit":"CJA","quantity":"1.0","priceBaseTax":"99.0","priceTax":"99.0","amountTax":"99.0",
         "purchasePriceTax":0.0}],
        "payments":[{"paymentId":"01","amount":"289.00"}],)" EMPLOYEE "}"},
    {"tres lineas iguales con descuento que no divide",
     // S = 30.00; share r2(33.333) = 33.33; discount r2(3.333) = 3.33; unit 6.67 each;
     // total r2(6.67 * 3) = 20.01 (the platform's 20.00 is not used).
     R"({"id":103,"no_Orden":"C-3","folio":"F-3","descuento_Importe":10,"venta_Detalles":[
        {"no_Detalle":"1","clave_Articulo":"c0a80001-0000-4000-8000-000000000001","cantidad":1,
         "precio_Total":8.62,"impuesto_Total":1.38},
        {"no_Detalle":"2","clave_Articulo":"c0a80001-0000-4000-8000-000000000001","cantidad":1,
         "precio_Total":8.62,"impuesto_Total":1.38},
        {"no_Detalle":"3","clave_Articulo":"c0a80001-0000-4000-8000-000000000001","cantidad":1,
         "precio_Total":8.62,"impuesto_Total":1.38}]})",
     HEAD("20.01", "Venta Orden: C-3 - Folio: F-3") R"("products":[
        {"uuid":"c0a80001-0000-4000-8000-000000000001","sku":"CAF-001","type":1,"description":"Café de olla 500 g",
         "unit":"PZA","quantity":"1.0","priceBaseTax":"92.5","priceTax":"6.67","amountTax":"6.67",
         "purchasePriceTax":92.5,)" TAXES_CAFE R"(},
        {"uuid":"c0a80001-0000-4000-8000-000000000001","sku":"CAF-001","type":1,"description":"Café de olla 500 g",
         "unit":"PZA","quantity":"1.0","priceBaseTax":"92.5","priceTax":"6.67","amountTax":"6.67",
         "purchasePriceTax":92.5,)" TAXES_CAFE R"(},
        {"uuid":"c0a80001-0000-4000-8000-000000000001","sku":"CAF-001","type":1,"description":"Café de olla 500 g",
         "unit":"PZA","quantity":"1.0","priceBaseTax":"92.5","priceTax":"6.67","amountTax":"6.67",
         "purchasePriceTax":92.5,)" TAXES_CAFE R"(}],
        "payments":[{"paymentId":"01","amount":"20.01"}],)" EMPLOYEE "}"},
    {"producto encontrado solo por SKU",
     // The key is unknown to the ERP; the article's SKU finds the cup, which has no price row:
     // purchase 0.0, no taxes, base price from the product's own map (45.0); unit 90 / 2.
     R"({"id":104,"no_Orden":"D-4","folio":"F-4","venta_Detalles":[
        {"no_Detalle":"1","clave_Articulo":"PLAT-TAZA-99","cantidad":2,"precio_Total":77.59,"impuesto_Total":12.41,
         "articulo":{"clave":"PLAT-TAZA-99","sku":"TAZ-004","nombre":"Taza"}}]})",
     HEAD("90.0", "Venta Orden: D-4 - Folio: F-4") R"("products":[
        {"uuid":"c0a80001-0000-4000-8000-000000000004","sku":"TAZ-004","type":1,"description":"Taza de barro",
         "unit":"PZA","quantity":"2.0","priceBaseTax":"45.0","priceTax":"45.0","amountTax":"90.0",
         "purchasePriceTax":0.0}],
        "payments":[{"paymentId":"01","amount":"90.00"}],)" EMPLOYEE "}"},
    {"linea de paquete",
     // A package (type 2) carries its components with the quantities of its rules (selections
     // 1 when the rule has none); unit 398 / 2 = 199.0.
     R"({"id":105,"no_Orden":"E-5","folio":"F-5","venta_Detalles":[
        {"no_Detalle":"1","clave_Articulo":"c0a80001-0000-4000-8000-000000000003","cantidad":2,
         "precio_Total":343.10,"impuesto_Total":54.90}]})",
     HEAD("398.0", "Venta Orden: E-5 - Folio: F-5") R"("products":[
        {"uuid":"c0a80001-0000-4000-8000-000000000003","sku":"PAQ-003","type":2,"description":"Paquete desayuno",
         "unit":"PZA","quantity":"2.0","priceBaseTax":"199.0","priceTax":"199.0","amountTax":"398.0",
         "purchasePriceTax":199.0,"taxesIds":["5a0e0000-0000-4000-8000-00000000001a"],"detail":[
           {"uuid":"c0a80001-0000-4000-8000-000000000004","sku":"TAZ-004","quantity":2,"selections":1,
            "description":"Taza de barro","print":true,"unit":"PZA","type":1},
           {"uuid":"c0a80001-0000-4000-8000-000000000005","sku":"CUC-005","quantity":3,"selections":1,
            "description":"Cuchara de madera","print":false,"unit":"PZA","type":1}]}],
        "payments":[{"paymentId":"01","amount":"398.00"}],)" EMPLOYEE "}"},
    {"linea sin cantidad",
     // No quantity: quantity text 0.0, unit = amount with tax (50.0), amount 0.0; the other
     // line 30.0; the description, trimmed, is the comment.
     R"({"id":106,"no_Orden":"G-6","folio":"F-6","descripcion":"  Pedido web 6  ","venta_Detalles":[
        {"no_Detalle":"1","clave_Articulo":"c0a80001-0000-4000-8000-000000000001",
         "precio_Total":43.10,"impuesto_Total":6.90},
        {"no_Detalle":"2","clave_Articulo":"c0a80001-0000-4000-8000-000000000002","cantidad":1,
         "precio_Total":25.86,"impuesto_Total":4.14}]})",
     HEAD("30.0", "Pedido web 6") R"("products":[
        {"uuid":"c0a80001-0000-4000-8000-000000000001","sku":"CAF-001","type":1,"description":"Café de olla 500 g",
         "unit":"PZA","quantity":"0.0","priceBaseTax":"92.5","priceTax":"50.0","amountTax":"0.0",
         "purchasePriceTax":92.5,)" TAXES_CAFE R"(},
        {"uuid":"c0a80001-0000-4000-8000-000000000002","sku":"TE-002","type":1,"description":"Té verde 20 sobres",
         "unit":"KG","quantity":"1.0","priceBaseTax":"116.0","priceTax":"30.0","amountTax":"30.0",
         "purchasePriceTax":116.0}],
        "payments":[{"paymentId":"01","amount":"30.00"}],)" EMPLOYEE "}"},
};

TEST_F(SaleConversion, OrdersBecomeTheDocumentsWorkedOutByHand) {
    for (const ConversionCase &c : kCases) {
        // The name of the case is added to a failure message, since the loop runs them all in one
        // test.
        SCOPED_TRACE(c.name);
        const Venta venta = Venta::fromJson(parseJson(std::string_view(c.order)));
        // A client is requested per case, so a case does not build on the client variable of the
        // one before.
        const Sale sale = convert(saleClient(), venta);
        EXPECT_EQ(masked(sale), normalised(c.document));
    }
}

TEST_F(SaleConversion, OneConverterLoadsItsListsUserAndAgentOnceAndCachesProductsByLineKey) {
    const auto client = saleClient();
    // This order has three lines with the same key. Two conversions make six lines, yet the
    // product is requested once, because the answer is kept by line key both within a sale and
    // across sales.
    const Venta tres = Venta::fromJson(parseJson(std::string_view(kCases[2].order)));
    const Sale first = convert(client, tres);
    const Sale second = convert(client, tres);
    EXPECT_EQ(erp.callsTo(QStringLiteral("products")).size(), 1);
    // The unit list, the agent and the user are loaded on first use and kept by the converter, so
    // the second conversion adds no request for them.
    EXPECT_EQ(erp.callsTo(QStringLiteral("unitList")).size(), 1);
    EXPECT_EQ(erp.callsTo(QStringLiteral("agentId")).size(), 1);
    EXPECT_EQ(sales.selfUserCount(), 1);
    EXPECT_NE(first.uuid, second.uuid) << "a fresh document uuid per conversion";

    // The key of this line is not known to the ERP, so the converter has to search by SKU. The
    // article found is kept under the line key, and the second conversion needs no new search.
    const Venta bySku = Venta::fromJson(parseJson(std::string_view(kCases[3].order)));
    convert(client, bySku);
    convert(client, bySku);
    EXPECT_EQ(erp.callsTo(QStringLiteral("productForSku")).size(), 1) << "the SKU answer is cached by line key";
}

TEST_F(SaleConversion, EmptyDefaultsGiveCashAndOneGeneratedRegisterPerConverter) {
    // These rows include no cash register, payment method or agent, so the converter has to fall
    // back on its defaults.
    QList<Config> list = settings(erp.issueToken(), ErpFixture::kListGeneral, QStringLiteral("1"));
    // One client serves both conversions, because the generated register belongs to its converter;
    // a second client would have a register of its own.
    const auto client = std::make_shared<APIVelnor>(list);
    const Venta venta = Venta::fromJson(parseJson(std::string_view(kCases[0].order)));
    const Sale a = convert(client, venta);
    const Sale b = convert(client, venta);
    ASSERT_EQ(a.payments.size(), 1u);
    // Without a configured payment method the payment carries "CASH", where the documents in the
    // table have "01".
    EXPECT_EQ(a.payments[0].paymentId, QStringLiteral("CASH"));
    ASSERT_TRUE(a.cashRegisterUuid);
    // A uuid as text without braces: 32 hexadecimal digits and 4 hyphens make 36 characters.
    EXPECT_EQ(a.cashRegisterUuid->size(), 36);
    // The register stays the same between sales, unlike the document uuid, which is fresh each
    // time.
    EXPECT_EQ(a.cashRegisterUuid, b.cashRegisterUuid);
    EXPECT_TRUE(consoleHas(QStringLiteral("⚠️ CASH_REGISTER_ID no configurado, usando UUID temporal")));
    // With no agent configured the converter sends no agent request.
    EXPECT_TRUE(erp.callsTo(QStringLiteral("agentId")).isEmpty());
}

TEST_F(SaleConversion, UnknownProductsAreLeftOutAndASaleWithoutAnyFails) {
    const auto client = saleClient();
    Venta venta = Venta::fromJson(parseJson(std::string_view(kCases[0].order)));
    // The order has two lines and the second now has a key the ERP does not know. That line is
    // dropped with a console warning, and the sale goes on with the other one.
    venta.ventaDetalles[1].claveArticulo = QStringLiteral("NO-EXISTE");
    const Sale sale = convert(client, venta);
    ASSERT_EQ(sale.products.size(), 1u);
    EXPECT_TRUE(consoleHas(QStringLiteral("⚠️ Producto 2 omitido (no existe en Velnor)")));

    // The order was already changed above, so after this step neither line has a known key. With
    // nothing left to sell the conversion throws and does not return an empty document.
    venta.ventaDetalles[0].claveArticulo = QStringLiteral("TAMPOCO");
    try {
        convert(client, venta);
        // Reached only if the conversion did not throw; FAIL() ends the test there.
        FAIL() << "no failure";
    } catch (const VelnorException &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Exception: La venta F-1 no tiene productos válidos en Velnor. Todos los "
                                           "productos fueron omitidos."));
    }
    // An order without lines is a separate failure with a message of its own. It names the order
    // number A-1, while the one above names the folio F-1.
    venta.ventaDetalles.clear();
    try {
        convert(client, venta);
        FAIL() << "no failure";
    } catch (const VelnorException &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Exception: La venta A-1 no tiene detalles"));
    }
}

TEST_F(SaleConversion, AFailedProductLookupFailsTheSaleInsteadOfDroppingTheLine) {
    const auto client = saleClient();
    // The fault answers a single request with status 500. It is used up by the first conversion,
    // which is why the one at the end of the test can succeed.
    erp.addFault(QStringLiteral("products"), ErpFault::http(500).times(1));
    const Venta venta = Venta::fromJson(parseJson(std::string_view(kCases[0].order)));
    try {
        convert(client, venta);
        FAIL() << "no failure";
    } catch (const VelnorException &e) {
        // The key is that of the first line, where the lookup failed. Only the start of the text
        // is compared, because the cause follows it. A failed lookup does not say that the product
        // is unknown, so dropping the line as in the test above would bill the customer for less
        // than was ordered.
        EXPECT_TRUE(e.text().startsWith(
            QStringLiteral("Exception: Error al obtener producto c0a80001-0000-4000-8000-000000000001: ")))
            << e.text().toStdString();
    }
    // The failure is also logged, once and at error level. The log message lacks the "Exception: "
    // that starts the text of the exception.
    const auto entries = AppLogger::instance().historyForKey(QStringLiteral("VELNOR_CONVERSOR_ERROR"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].level, LogLevel::error);
    EXPECT_TRUE(entries[0].message.startsWith(QStringLiteral("Error al obtener producto ")));
    // The next conversion of the same converter looks the product up again and succeeds.
    EXPECT_EQ(convert(client, venta).products.size(), 2u);
}

TEST_F(SaleConversion, AFailedUserOrAgentReadDoesNotStopTheSale) {
    // Both failures are arranged before the first conversion, because the converter keeps the user
    // and the agent once it has them.
    sales.setSelfUserStatus(500);
    erp.addFault(QStringLiteral("agentId"), ErpFault::graphql({QStringLiteral("Agente inválido")}));
    const Venta venta = Venta::fromJson(parseJson(std::string_view(kCases[0].order)));
    const auto client = saleClient();
    const Sale sale = convert(client, venta);
    // The employee is still present when the user cannot be read, but its members are null, so the
    // document keeps its shape.
    ASSERT_TRUE(sale.employee);
    EXPECT_EQ(dumpJson(sale.employee->toJson()),
              R"({"uuid":null,"name":null,"email":null,"position":null,"phoneNumbers":null})");
    EXPECT_TRUE(consoleHas(QStringLiteral("⚠️ Error obteniendo agente: Exception: Agente inválido")));
    // The failed agent read is replaced by an agent named "Agente", so the state holds an agent
    // all the same. The assertion guards the access in the next check.
    ASSERT_TRUE(client->conversor().saleState().agent);
    EXPECT_EQ(client->conversor().saleState().agent->name, QStringLiteral("Agente"));
    // The two failed reads leave a single log entry under this key.
    EXPECT_EQ(AppLogger::instance().historyForKey(QStringLiteral("DESKTOP_SYNC_ARTICLE")).size(), 1);
}

} // namespace
} // namespace corvane::test
