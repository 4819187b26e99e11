// Feeds arbitrary bytes to every record reader through the JSON layer. A reader may refuse
// the input with JsonReadError; anything else (a crash, another exception, a sanitizer
// report) is a fault. What a reader accepts is written back, so the writers run too.
#include "core/json/json.h"
#include "records/articulo.h"
#include "records/articulo_simple.h"
#include "records/catalog_utils.h"
#include "records/categoria.h"
#include "records/cliente.h"
#include "records/componente_articulo.h"
#include "records/configuracion_sucursal.h"
#include "records/direccion_cliente.h"
#include "records/documento_folios_origen.h"
#include "records/empresa_cv.h"
#include "records/envio.h"
#include "records/etiqueta.h"
#include "records/json_read.h"
#include "records/pago_ecommerce.h"
#include "records/rol.h"
#include "records/sucursal.h"
#include "records/tipo_impuesto.h"
#include "records/usuario.h"
#include "records/venta.h"
#include "records/venta_detalle.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace {

using namespace corvane;

// Runs one reader; a refusal is an answer, not a fault.
void attempt(const std::function<void()> &read) {
    try {
        read();
    } catch (const JsonReadError &) {
    } catch (const JsonWriteError &) {
        // A real beyond the range of doubles decodes as infinity and cannot be written back.
    }
}

template <typename T> void readAndWrite(const Json &value) {
    attempt([&] { encodeJson(T::fromJson(value).toJson()); });
}

template <typename List> void writeAll(const List &records) {
    encodeJson(jsonRecords(records));
}

// Company, branch, user, sales and folio-link records of a decoded value.
void feedSalesValue(const Json &value) {
    readAndWrite<Venta>(value);
    readAndWrite<VentaDetalle>(value);
    readAndWrite<PagoEcommerce>(value);
    readAndWrite<Envio>(value);
    readAndWrite<Cliente>(value);
    readAndWrite<DireccionCliente>(value);
    readAndWrite<DocumentoFoliosOrigen>(value);
    readAndWrite<Sucursal>(value);
    readAndWrite<ConfiguracionSucursal>(value);
    readAndWrite<EmpresaCV>(value);
    readAndWrite<Rol>(value);
    readAndWrite<Usuario>(value);
    attempt([&] { writeAll(ventasListFromJson(value)); });
    attempt([&] { writeAll(ventasDetallesListFromJson(value)); });
    attempt([&] { writeAll(pagosEcomListFromJson(value)); });
    attempt([&] { writeAll(enviosListFromJson(value)); });
    attempt([&] { writeAll(docFoliosOrigenListFromJson(value)); });
    attempt([&] { sucursalesIdsFromJson(value); });
    attempt([&] {
        // Copies and text forms keep working on whatever a reader accepted.
        const Venta v = Venta::fromJson(value);
        encodeJson(v.copyWith(v.empresaApiId, v.sucursalApiId, v.clienteId).toJson());
        (void)RecordUtils::convertToCatalog(
            v.ventaDetalles, [](const VentaDetalle &d) { return d.claveArticulo.value_or(QString()); },
            [](const VentaDetalle &d) { return d.nombreArticulo; });
    });
    attempt([&] { (void)Usuario::fromJson(value).toString(); });
}

// Text readers of the company and user records.
void feedSalesText(const QString &text) {
    attempt([&] { (void)usuarioFromJson(text).toString(); });
    attempt([&] { (void)empresaCVFromJson(text).toString(); });
    attempt([&] { writeAll(rolesFromJson(text)); });
    attempt([&] { writeAll(sucursalesFromJson(text)); });
}

// Readers of a decoded value: every record reader and every list function.
void feedValue(const Json &value) {
    // Article and its entries.
    readAndWrite<Articulo>(value);
    readAndWrite<ExistenciaPublicacion>(value);
    readAndWrite<PrecioPublicacion>(value);
    readAndWrite<Imagen>(value);
    readAndWrite<ArticuloVariante>(value);
    readAndWrite<ClavePublicacion>(value);
    readAndWrite<ImpuestoArticulo>(value);
    attempt([&] { writeAll(articulosListFromJson(value)); });
    attempt([&] { writeAll(existenciasPubListFromJson(value)); });
    attempt([&] { writeAll(preciosPubListFromJson(value)); });
    attempt([&] { writeAll(ListImagenFromJson(value)); });
    attempt([&] { writeAll(variantesListFromJson(value)); });
    attempt([&] { writeAll(clavesPubListFromJson(value)); });
    attempt([&] { writeAll(impuestoArticuloListFromJson(value)); });
    attempt([&] {
        // Copies keep working on whatever a reader accepted.
        const Articulo a = Articulo::fromJson(value);
        encodeJson(a.copyWith({.imagenes = a.imagenes, .precioAnterior = a.existencias}).toJson());
        encodeJson(ArticuloSimple{.clave = a.clave,
                                  .existencias = a.existencias,
                                  .precio = a.precioBase,
                                  .existenciaPublicaciones = a.existenciaPublicaciones,
                                  .preciosPublicacion = a.preciosPublicacion}
                       .toJson());
    });

    // Catalogue side records.
    readAndWrite<Categoria>(value);
    readAndWrite<Etiqueta>(value);
    readAndWrite<TipoImpuesto>(value);
    readAndWrite<ComponenteArticulo>(value);
    attempt([&] { writeAll(listCategoriasFromJson(value)); });
    attempt([&] { writeAll(listEtiquetasFromJson(value)); });

    // Company, branch, pick-list, user, sales and folio-link records.
    feedSalesValue(value);
}

// Readers that take JSON text themselves.
void feedText(const QString &text) {
    attempt([&] { articuloToJson(articuloFromJson(text)); });
    attempt([&] { impuestoArticuloToJson(impuestoArticuloFromJson(text)); });
    attempt([&] { categoriaToJson(categoriaFromJson(text)); });
    attempt([&] { etiquetaToJson(etiquetaFromJson(text)); });
    attempt([&] { writeAll(tiposImpuestoFromJson(text)); });
    attempt([&] { componentesArticuloToJson(componentesArticuloFromJson(text)); });

    // Text readers of the company and user records.
    feedSalesText(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    Json value;
    try {
        value = parseJson(bytes);
    } catch (const JsonReadError &) {
        return 0;
    }
    feedValue(value);
    // Elements and members too, so a list's or an answer's inner objects reach every reader.
    if (value.is_array() || value.is_object()) {
        for (const Json &inner : value)
            feedValue(inner);
    }
    feedText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    return 0;
}
