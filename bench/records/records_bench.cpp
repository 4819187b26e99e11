// Reading and writing the records' wire JSON: a page of 100 full articles (the platform's
// article page and the body of a batch save), to compare later changes against.
#include "records/articulo.h"
#include "records/json_read.h"
#include "records/venta.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace corvane;

// One article as the platform answers it, every member and list filled.
Json fullArticleAnswer(int n) {
    // The key is reused in the link, variants, stock rows and price rows, so the parts of one
    // answer agree: for n = 1 it is ART-100001, with variants ART-100001-R and ART-100001-A.
    // Numbering from 100000 keeps the keys the same length across a page.
    const std::string clave = "ART-" + std::to_string(100000 + n);
    // Some numbers are given as text (peso, existencias, costo_Comision) and others as plain
    // numbers, and one date is ISO text while the other is 1735689600000, the milliseconds since
    // 1970 for 2025-01-01 00:00 UTC. Reading the page therefore meets more than one form of each.
    // The lists use Json::array because a braced list whose items are all pairs starting with a
    // string would become an object.
    return Json{
        {"id", n},
        {"empresa_api_id", 1},
        {"sucursal_api_id", 2},
        {"empresa_Id", 11},
        {"sucursal_Id", 12},
        {"peso", "0.750"},
        {"clave_Prod_Serv", "44121618"},
        {"no_Identificacion", clave},
        {"clave_Unidad", "H87"},
        {"descripcion", "Lápiz de grafito del número 2, caja con doce piezas, madera certificada"},
        {"precio_Base", 129.9},
        {"estatus", "A"},
        {"clave", clave},
        {"articulop_Id", "P-" + std::to_string(n)},
        {"sku", "SKU-" + std::to_string(n)},
        {"nombre", "Lápiz HB caja 12 piezas #" + std::to_string(n)},
        {"url", "https://tienda.example.com/p/" + clave},
        {"es_Paquete", "N"},
        {"tiene_Variante", "S"},
        {"existencias", "14"},
        {"envio_Gratis", "N"},
        {"es_Full", "N"},
        {"actStockAut", "S"},
        {"producto_Fisico", "S"},
        {"vendido_Individual", "S"},
        {"costo_Envio", 99.0},
        {"costo_Comision", "12.5"},
        {"costo_Unidad", 64.35},
        {"metodo_Envio", "paqueteria"},
        {"tipo_Publicacion", "clasica"},
        {"clave_Variante", "V-" + std::to_string(n)},
        {"clave_Categoria", "CAT-07"},
        {"imagenes",
         Json::array(
             {Json{{"id", n * 10}, {"clave_Imagen", "IMG-1"}, {"urlImagen", "https://img.example.com/1.jpg"}},
              Json{{"id", n * 10 + 1}, {"clave_Imagen", "IMG-2"}, {"urlImagen", "https://img.example.com/2.jpg"}}})},
        {"fecha_Registro", "2024-11-02T10:11:12.000Z"},
        {"fecha_Actualizacion", 1735689600000LL},
        {"articulo_Variantes",
         Json::array(
             {Json{{"id", 1}, {"clave", clave + "-R"}, {"nombre", "Rojo"}, {"existencias", 4}, {"precio", 129.9}},
              Json{{"id", 2}, {"clave", clave + "-A"}, {"nombre", "Azul"}, {"existencias", 10}, {"precio", 129.9}}})},
        {"existenciaPublicaciones",
         Json::array({Json{{"clave_Almacen", "ALM-1"}, {"clave_Articulo", clave}, {"existencia", 9.0}},
                      Json{{"clave_Almacen", "ALM-2"}, {"clave_Articulo", clave}, {"existencia", 5.0}}})},
        {"preciosPublicacion",
         Json::array({Json{{"clave_Lista_Precio", "LP-1"}, {"clave_Articulo", clave}, {"precio", 129.9}},
                      Json{{"clave_Lista_Precio", "LP-2"}, {"clave_Articulo", clave}, {"precio", 119.0}}})},
        {"clavesArticulo", Json::array({Json{{"nombreClave", "EAN"}, {"clave", "7501234567890"}}})},
        {"impuestos_Articulos", Json::array({Json{{"id", 5},
                                                  {"articulo_Id", n},
                                                  {"tipo_Impuestos_Id", 2},
                                                  {"clave", "002"},
                                                  {"nombre_Impuesto", "IVA"},
                                                  {"porcentaje", 16.0},
                                                  {"tipo_Factor", "Tasa"}}})},
        {"categorias", Json::array({Json{{"id", 7},
                                         {"clave_Categoria", "CAT-07"},
                                         {"nombre", "Papelería"},
                                         {"publicado", true},
                                         {"currency", Json::array({"MXN"})}}})},
        {"etiquetas", Json::array({Json{{"id", 3}, {"clave_Etiqueta", "ET-3"}, {"nombre", "Escolar"}}})},
    };
}

// Gives the JSON text of an array of count articles, numbered from 1 so that ids and keys are
// distinct. The benchmarks build it before their timed loop, so neither building nor dumping the
// document is measured.
std::string articlePageText(int count) {
    Json page = Json::array();
    for (int i = 0; i < count; ++i)
        page.push_back(fullArticleAnswer(i + 1));
    return dumpJson(page);
}

// Measures the whole way from text to records: parsing into a JSON document and then converting
// its items. Both happen anew in each iteration, so a change in either step shows in the result.
void BM_ReadArticlePage100(benchmark::State &state) {
    const std::string text = articlePageText(100);
    for (auto _ : state) {
        const auto articles = articulosListFromJson(parseJson(text));
        // Without a visible use of the result the compiler could drop work whose outcome is never
        // read.
        benchmark::DoNotOptimize(articles.data());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    // The same text is read in each iteration, so its length times the iteration count gives the
    // total bytes.
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_ReadArticlePage100)->Unit(benchmark::kMicrosecond);

// The records come from the reader, outside the timed loop, so the writer is given the same kind
// of filled articles that a platform answer yields. A member that the reader dropped would not be
// measured here either.
void BM_WriteArticlePage100(benchmark::State &state) {
    const auto articles = articulosListFromJson(parseJson(articlePageText(100)));
    qint64 bytes = 0;
    for (auto _ : state) {
        // Both steps are timed: turning the records into a JSON document and encoding that
        // document as text.
        const QString text = encodeJson(jsonRecords(articles));
        bytes += text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteArticlePage100)->Unit(benchmark::kMicrosecond);

// --- Sales: reading and writing a batch of 1,000 sales -------------------------------------

// One order as the platform's received-orders answer gives it: two lines (one the shipping
// charge), a payment, a shipment, a folio link, customer and address.
Json fullSaleAnswer(int n) {
    const std::string orden = "ORD-" + std::to_string(500000 + n);
    // n % 50 spreads the sales over 50 articles, so sale 51 refers to the same article as sale 1:
    // id 301, key ART-100001, SKU-1. The amounts fit together: 2 pieces at 129.9 make 259.8, and
    // 16 % of that is 41.57 in tax.
    const Json line = Json{{"id", n * 10},
                           {"articulo_Id", 300 + n % 50},
                           {"no_Detalle", "1"},
                           {"posicion", 1},
                           {"cantidad", 2},
                           {"clave_Unidad", "H87"},
                           {"precio_Unitario", 129.9},
                           {"descuento_Total", 0},
                           {"precio_Total", 259.8},
                           {"impuesto_Total", 41.57},
                           {"estatus", "A"},
                           {"clave_Articulo", "ART-" + std::to_string(100000 + n % 50)},
                           {"clave_Variante", ""},
                           {"articulo", Json{{"id", 300 + n % 50},
                                             {"clave", "ART-" + std::to_string(100000 + n % 50)},
                                             {"sku", "SKU-" + std::to_string(n % 50)},
                                             {"nombre", "Lápiz HB caja 12 piezas"},
                                             {"precio_Base", 129.9}}},
                           {"fecha_Registro", "2025-01-10T08:00:00.000Z"},
                           {"venta_Id", n},
                           {"is_Art_Envio", false},
                           {"nombre_Articulo", "Lápiz HB caja 12 piezas"}};
    // The shipping charge is a detail line like the other, marked by is_Art_Envio. It carries
    // seven members, far fewer than the article line, so the reader also meets absent ones. Line
    // ids are n * 10 and n * 10 + 1, so they do not repeat between sales: 10 and 11, then 20 and
    // 21.
    const Json shipping = Json{{"id", n * 10 + 1},          {"no_Detalle", "2"},         {"cantidad", 1},
                               {"precio_Total", 99},        {"clave_Articulo", "ENVIO"}, {"is_Art_Envio", true},
                               {"nombre_Articulo", "Envío"}};
    // The parts refer to each other: sale 1 has customer 901 and address 41, the latter given as
    // direccionId, in the customer's list and as direccion_Cliente. The total is both lines less
    // the discount: 259.8 + 99 - 10 = 348.8. Dates come as UTC text, as text with a -06:00 offset
    // and as milliseconds: 1736495998120 is the same instant as fecha_Orden, 2025-01-10
    // 07:59:58.120 UTC.
    return Json{
        {"id", n},
        {"sucursal_Id", 12},
        {"direccionId", 40 + n},
        {"no_Orden", orden},
        {"moneda", "MXN"},
        {"descuento_Importe", "10.00"},
        {"estatus", "P"},
        {"importe_Total_Impuestos", 41.57},
        {"metodo_Pago", "PUE"},
        {"clave_Envio", "EST"},
        {"forma_De_Pago", "04"},
        {"fecha_Orden", "2025-01-10T07:59:58.120Z"},
        {"descripcion", "Pedido en línea"},
        {"importe_Total", 348.8},
        {"almacen_Id", 3},
        {"almacen_Marketplace", "ALM-1"},
        {"folio", "F-" + std::to_string(n)},
        {"fecha_Registro", 1736495998120LL},
        {"venta_Detalles", Json::array({line, shipping})},
        {"documento_FoliosOrigen", Json::array({Json{{"corvane_Id", n},
                                                     {"corvane_Folio", "F-" + std::to_string(n)},
                                                     {"erp_Id", "E-" + std::to_string(n)},
                                                     {"erp_Folio", "A-" + std::to_string(n)},
                                                     {"documento", "VENTA"},
                                                     {"fecha_Registro", "2025-01-10T08:05:00.000Z"},
                                                     {"cancelado", false},
                                                     {"articulo_Id", 0}}})},
        {"pago_Ecommerce", Json::array({Json{{"no_pago", "PAY-" + std::to_string(n)},
                                             {"venta_id", n},
                                             {"estatus", "approved"},
                                             {"monto", 348.8},
                                             {"tipo_pago", "credit_card"},
                                             {"fecha_pago", "2025-01-10T07:59:59.000-06:00"},
                                             {"fecha_aprovacion", "2025-01-10T08:00:01.000-06:00"},
                                             {"metodo_pago", "visa"},
                                             {"tarifa_ecommerce", "13.95"},
                                             {"costo_envio", 99},
                                             {"moneda", "MXN"}}})},
        {"envios", Json::array({Json{{"id", n},
                                     {"num_Guia", "GUIA-" + std::to_string(n)},
                                     {"tipo_Envio", "estandar"},
                                     {"envio_a_Domicilio", 1},
                                     {"status_Entrega", "pendiente"},
                                     {"fecha_Envio", "2025-01-11T09:00:00.000Z"},
                                     {"ciudad", "Guadalajara"},
                                     {"estado", "Jalisco"},
                                     {"calle", "Av. Juárez"},
                                     {"numero", "100"},
                                     {"importe", 99},
                                     {"codigo_Postal", "44100"}}})},
        {"cliente",
         Json{
             {"id", 900 + n},
             {"empresa_Id", 11},
             {"sucursal_Id", 12},
             {"nombre", "Ana López"},
             {"rfc", "XAXX010101000"},
             {"correo", "ana@example.com"},
             {"no_Cliente", "C-" + std::to_string(n)},
             {"fecha_Registro", "2024-06-01T12:00:00.000Z"},
             {"clientes_Direcciones",
              Json::array({Json{{"id", 40 + n}, {"cliente_Id", 900 + n}, {"calle", "Av. Juárez"}, {"cp", "44100"}}})}}},
        {"direccion_Cliente", Json{{"id", 40 + n},
                                   {"cliente_Id", 900 + n},
                                   {"calle", "Av. Juárez"},
                                   {"no_Exterior", "100"},
                                   {"colonia", "Centro"},
                                   {"ciudad", "Guadalajara"},
                                   {"estado", "Jalisco"},
                                   {"pais", "MX"},
                                   {"cp", "44100"},
                                   {"fecha_Registro", "2024-06-01T12:00:00.000Z"}}},
        {"fecha_Pago", "2025-01-10T08:00:01.000Z"},
        {"rfc_Cliente", "XAXX010101000"},
        {"nombre_Cliente", "Ana López"},
        {"impuestos", 41.57},
        {"cliente_Id", 900 + n},
        {"tipo_Documento", "P"},
    };
}

// Sales are numbered from 1, so a batch of 1,000 has distinct order numbers from ORD-500001 to
// ORD-501000, and each of the 50 articles appears in 20 of them.
std::string salesText(int count) {
    Json sales = Json::array();
    for (int i = 0; i < count; ++i)
        sales.push_back(fullSaleAnswer(i + 1));
    return dumpJson(sales);
}

// Compared with the article page, each record here nests deeper: details, the article within a
// detail, the customer with its addresses.
void BM_ReadSales1000(benchmark::State &state) {
    const std::string text = salesText(1000);
    for (auto _ : state) {
        // Freeing the temporary document at the end of this statement, and the records at the end
        // of the iteration, is part of the measured time.
        const auto ventas = ventasListFromJson(parseJson(text));
        benchmark::DoNotOptimize(ventas.data());
    }
    // Iterations count batches, so the factor must follow the size passed to salesText for the
    // rate to mean sales per second.
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_ReadSales1000)->Unit(benchmark::kMillisecond);

void BM_WriteSales1000(benchmark::State &state) {
    // Reading is done once: the loop leaves the records unchanged, and each iteration builds its
    // own document from them.
    const auto ventas = ventasListFromJson(parseJson(salesText(1000)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString text = encodeJson(jsonRecords(ventas));
        bytes += text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteSales1000)->Unit(benchmark::kMillisecond);

} // namespace

// The library's own main is enough here, as these benchmarks run no event loop and create no
// QCoreApplication; one that awaited tasks would need a main that does.
BENCHMARK_MAIN();
