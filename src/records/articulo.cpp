/*
 * Maps the catalogue article between JSON and Articulo, and makes altered copies of it. The free
 * functions at the end wrap fromJson and toJson for JSON text and for arrays, so the key names
 * live in those two methods alone. Reading and writing spell most keys differently: fromJson looks
 * for "precio_Base" where toJson writes "Precio_Base". A renamed or added key therefore has to be
 * handled on each side separately.
 */
#include "records/articulo.h"

#include "records/json_read.h"

namespace corvane {

namespace {

// Serves the members that are plain QString and can't express absence. The fallback applies only
// when readString gives no value; an empty text that it returns is kept.
QString textOr(const Json &json, JsonKeys keys, const QString &fallback) {
    return readString(json, keys).value_or(fallback);
}

} // namespace

Articulo Articulo::fromJson(const Json &json) {
    requireObject(json);
    // Shared fallback for the S/N members: a flag missing from the answer reads as no.
    const QString no = QStringLiteral("N");
    Articulo a;
    // The second spelling is a fallback for the first. Members listed with a single key have no
    // such alternative.
    a.id = readInt(json, {"id", "ID"});
    a.empresaApiId = readInt(json, {"empresa_api_id", "EMPRESA_API_ID"});
    a.sucursalApiId = readInt(json, {"sucursal_api_id", "SUCURSAL_API_ID"});
    a.empresaId = readInt(json, {"empresa_Id"});
    a.sucursalId = readInt(json, {"sucursal_Id"});
    a.peso = readLenientDouble(json, {"peso"});
    a.claveProdServ = textOr(json, {"clave_Prod_Serv"}, QString());
    a.noIdentificacion = textOr(json, {"no_Identificacion"}, QString());
    a.claveUnidad = readString(json, {"clave_Unidad"});
    a.descripcion = readString(json, {"descripcion"});
    a.precioBase = readLenientDouble(json, {"precio_Base"});
    // Assigned even when the key is absent, which replaces the "A" that a new Articulo starts with
    // by no value. `descripcion` loses its default "" in the same way.
    a.estatus = readString(json, {"estatus"});
    a.clave = readString(json, {"clave", "CLAVE"});
    a.articulopId = readString(json, {"articulop_Id"});
    a.sku = readString(json, {"sku", "SKU"});
    a.nombre = readString(json, {"nombre", "NOMBRE"});
    a.url = readString(json, {"url"});
    a.esPaquete = textOr(json, {"es_Paquete"}, no);
    a.tieneVariante = textOr(json, {"tiene_Variante"}, no);
    // Missing stock turns into 0.0 and can't be told from a real zero later, unlike the optional
    // prices and costs, which stay unset.
    a.existencias = readLenientDouble(json, {"existencias"}).value_or(0.0);
    a.envioGratis = textOr(json, {"envio_Gratis"}, no);
    a.esFull = textOr(json, {"es_Full"}, no);
    a.actStockAut = textOr(json, {"actStockAut"}, no);
    a.productoFisico = textOr(json, {"producto_Fisico"}, no);
    a.vendidoIndividual = textOr(json, {"vendido_Individual"}, no);
    a.costoEnvio = readLenientDouble(json, {"costo_Envio"});
    a.costoComision = readLenientDouble(json, {"costo_Comision"});
    a.costoUnidad = readLenientDouble(json, {"costo_Unidad"});
    a.metodoEnvio = readString(json, {"metodo_Envio"});
    a.tipoPublicacion = readString(json, {"tipo_Publicacion"});
    a.claveVariante = readString(json, {"clave_Variante"});
    a.claveCategoria = readString(json, {"clave_Categoria"});
    // Each list is read by handing readListMember the element type's own fromJson, so a change to
    // an element's keys belongs in that record, not here.
    a.imagenes = readListMember(json, {"imagenes"}, Imagen::fromJson);
    a.fechaRegistro = readLenientDate(json, {"fecha_Registro", "FECHA_REGISTRO"});
    a.fechaActualizacion = readLenientDate(json, {"fecha_Actualizacion", "FECHA_ACTUALIZACION"});
    a.articuloVariantes = readListMember(json, {"articulo_Variantes"}, ArticuloVariante::fromJson);
    a.existenciaPublicaciones = readListMember(json, {"existenciaPublicaciones"}, ExistenciaPublicacion::fromJson);
    a.preciosPublicacion = readListMember(json, {"preciosPublicacion"}, PrecioPublicacion::fromJson);
    a.clavesArticulo = readListMember(json, {"clavesArticulo"}, ClavePublicacion::fromJson);
    a.impuestosArticulos = readListMember(json, {"impuestos_Articulos"}, ImpuestoArticulo::fromJson);
    a.categorias = readListMember(json, {"categorias"}, Categoria::fromJson);
    a.etiquetas = readListMember(json, {"etiquetas"}, Etiqueta::fromJson);
    return a;
}

// Local state such as `esNuevo`, `precioAnterior` or `articulosPaquete` has no entry here, so an
// article that goes through JSON comes back without it.
Json Articulo::toJson() const {
    // Unset optionals enter this table as nulls and are filtered out, so the receiver sees a
    // missing key instead of a null. Key case is not uniform: the last four lists start in lower
    // case and the other keys with a capital, so keep each spelling exactly.
    return withoutNulls({
        {"Id", jsonInt(id)},
        {"Empresa_Id", jsonInt(empresaId)},
        {"Sucursal_Id", jsonInt(sucursalId)},
        {"Clave_Prod_Serv", jsonText(claveProdServ)},
        {"No_Identificacion", jsonText(noIdentificacion)},
        {"Clave_Unidad", jsonText(claveUnidad)},
        {"Descripcion", jsonText(descripcion)},
        {"Precio_Base", jsonReal(precioBase)},
        {"Estatus", jsonText(estatus)},
        {"Clave", jsonText(clave)},
        {"Peso", jsonReal(peso)},
        {"Articulop_Id", jsonText(articulopId)},
        {"Sku", jsonText(sku)},
        {"Nombre", jsonText(nombre)},
        {"Url", jsonText(url)},
        {"Es_Paquete", jsonText(esPaquete)},
        {"Tiene_Variante", jsonText(tieneVariante)},
        {"Existencias", jsonReal(existencias)},
        {"Envio_Gratis", jsonText(envioGratis)},
        {"Es_Full", jsonText(esFull)},
        {"ActStockAut", jsonText(actStockAut)},
        {"Producto_Fisico", jsonText(productoFisico)},
        {"Vendido_Individual", jsonText(vendidoIndividual)},
        {"Costo_Envio", jsonReal(costoEnvio)},
        {"Costo_Comision", jsonReal(costoComision)},
        {"Costo_Unidad", jsonReal(costoUnidad)},
        {"Metodo_Envio", jsonText(metodoEnvio)},
        {"Tipo_Publicacion", jsonText(tipoPublicacion)},
        {"Clave_Variante", jsonText(claveVariante)},
        {"Clave_Categoria", jsonText(claveCategoria)},
        {"Fecha_Registro", jsonDate(fechaRegistro)},
        {"Articulo_Variantes", jsonRecords(articuloVariantes)},
        {"ExistenciaPublicaciones", jsonRecords(existenciaPublicaciones)},
        {"ClavesArticulo", jsonRecords(clavesArticulo)},
        {"PreciosPublicacion", jsonRecords(preciosPublicacion)},
        {"Fecha_Actualizacion", jsonDate(fechaActualizacion)},
        {"imagenes", jsonRecords(imagenes)},
        {"impuestos_Articulos", jsonRecords(impuestosArticulos)},
        {"categorias", jsonRecords(categorias)},
        {"etiquetas", jsonRecords(etiquetas)},
    });
}

// Starts from a full copy, so members that Changes does not offer, local state included, carry
// over unless they are reset at the end.
Articulo Articulo::copyWith(const Changes &changes) const {
    Articulo copy = *this;
    // Each test asks whether the change is set, not what it holds. An empty list replaces the old
    // list, and a previous stock of 0.0 replaces 5.0. Since an unset change means "keep", this
    // method can't clear one of these members to absent.
    if (changes.categorias)
        copy.categorias = changes.categorias;
    if (changes.etiquetas)
        copy.etiquetas = changes.etiquetas;
    if (changes.existenciasAnterior)
        copy.existenciasAnterior = changes.existenciasAnterior;
    if (changes.imagenes)
        copy.imagenes = changes.imagenes;
    if (changes.precioAnterior)
        copy.precioAnterior = changes.precioAnterior;
    // These three are dropped unconditionally, and Changes has no member to supply them. A package
    // component with `cantidadPaquete` 3 loses that quantity in the copy, so a caller that needs
    // it must set it again afterwards.
    copy.cantidadPaquete.reset();
    copy.precioActual.reset();
    copy.existenciasActual.reset();
    return copy;
}

Articulo articuloFromJson(const QString &text) {
    return Articulo::fromJson(parseJsonObject(text));
}

// Goes through toJson, so the text carries the keys in their written spelling and none of the
// local state.
QString articuloToJson(const Articulo &articulo) {
    return encodeJson(articulo.toJson());
}

// Takes an already decoded array. Elements go through the same reader as a single article, so both
// share keys and defaults.
std::vector<Articulo> articulosListFromJson(const Json &array) {
    return readObjectList(array, Articulo::fromJson);
}

} // namespace corvane
