// Reading and writing the records' wire JSON: a page of 100 full articles (the platform's
// article page and the body of a batch save), to compare later changes against.
#include "records/articulo.h"
#include "records/json_read.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace corvane;

// One article as the platform answers it, every member and list filled.
Json fullArticleAnswer(int n) {
    const std::string clave = "ART-" + std::to_string(100000 + n);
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

std::string articlePageText(int count) {
    Json page = Json::array();
    for (int i = 0; i < count; ++i)
        page.push_back(fullArticleAnswer(i + 1));
    return dumpJson(page);
}

void BM_ReadArticlePage100(benchmark::State &state) {
    const std::string text = articlePageText(100);
    for (auto _ : state) {
        const auto articles = articulosListFromJson(parseJson(text));
        benchmark::DoNotOptimize(articles.data());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_ReadArticlePage100)->Unit(benchmark::kMicrosecond);

void BM_WriteArticlePage100(benchmark::State &state) {
    const auto articles = articulosListFromJson(parseJson(articlePageText(100)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString text = encodeJson(jsonRecords(articles));
        bytes += text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteArticlePage100)->Unit(benchmark::kMicrosecond);

// --- Sales: reading and writing a batch of 1,000 sales goes here -------------------------

} // namespace

BENCHMARK_MAIN();
