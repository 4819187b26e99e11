#pragma once

#include "core/json/json.h"
#include "records/articulo_variante.h"
#include "records/categoria.h"
#include "records/clave_publicacion.h"
#include "records/etiqueta.h"
#include "records/existencia_publicacion.h"
#include "records/imagen.h"
#include "records/impuesto_articulo.h"
#include "records/precio_publicacion.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// The catalogue article as the platform, the ERP converter, the two stores and the engines
// exchange it. One-letter S/N texts are "S" for yes and "N" for no.
//
// The default member values are those of an article built from its required members
// (`clave`, `claveCategoria`, `empresaApiId`, `esPaquete`, `nombre`, `sku`,
// `sucursalApiId`, every one of which a builder should set): `descripcion` "" and `estatus`
// "A". The reader instead leaves both absent when the answer lacks them, and gives every
// list an empty (present) value.
struct Articulo {
    // The platform's article id in a platform answer; the local row id in a store record.
    std::optional<qint64> id{};
    // Platform company and branch that the local copy belongs to: read, never written.
    std::optional<qint64> empresaApiId{};
    std::optional<qint64> sucursalApiId{};
    // Company and branch as the platform gives and receives them.
    std::optional<qint64> empresaId{};
    std::optional<qint64> sucursalId{};
    std::optional<double> peso{};
    QString claveProdServ{};
    QString noIdentificacion{};
    std::optional<QString> claveUnidad{};
    std::optional<QString> descripcion = QString();
    std::optional<double> precioBase{};
    std::optional<QString> estatus = QStringLiteral("A");
    // The article's key in the ERP: the key by which articles, stock and price rows match.
    std::optional<QString> clave{};
    std::optional<QString> articulopId{};
    std::optional<QString> sku{};
    std::optional<QString> nombre{};
    std::optional<QString> url{};
    QString esPaquete = QStringLiteral("N");
    QString tieneVariante = QStringLiteral("N");
    double existencias = 0.0;
    QString envioGratis = QStringLiteral("N");
    QString esFull = QStringLiteral("N");
    QString actStockAut = QStringLiteral("N");
    QString productoFisico = QStringLiteral("N");
    QString vendidoIndividual = QStringLiteral("N");
    std::optional<double> costoEnvio{};
    std::optional<double> costoComision{};
    std::optional<double> costoUnidad{};
    std::optional<QString> metodoEnvio{};
    std::optional<QString> tipoPublicacion{};
    std::optional<QString> claveVariante{};
    std::optional<QString> claveCategoria{};
    std::optional<QDateTime> fechaRegistro{};
    std::optional<QDateTime> fechaActualizacion{};
    std::optional<std::vector<Imagen>> imagenes{};
    std::optional<std::vector<ArticuloVariante>> articuloVariantes{};
    std::optional<std::vector<ExistenciaPublicacion>> existenciaPublicaciones{};
    std::optional<std::vector<PrecioPublicacion>> preciosPublicacion{};
    std::optional<std::vector<ClavePublicacion>> clavesArticulo{};
    std::optional<std::vector<ImpuestoArticulo>> impuestosArticulos{};
    std::optional<std::vector<Categoria>> categorias{};
    std::optional<std::vector<Etiqueta>> etiquetas{};

    // Local state below: neither read nor written.

    // For a package (`esPaquete` "S"): the articles that make it up, each with its
    // `cantidadPaquete`.
    std::optional<std::vector<Articulo>> articulosPaquete{};
    // Quantity of this article inside its package (set by the ERP converter).
    std::optional<double> cantidadPaquete{};
    // Previous price and stock, from the stores' previous-value columns.
    std::optional<double> precioAnterior{};
    std::optional<double> existenciasAnterior{};
    // True while the article is not yet on the platform.
    bool esNuevo = false;
    std::optional<QString> claveDepartamento{};
    // Keys of the article's ERP tags.
    std::optional<QStringList> clavesEtiqueta{};
    // The stores' updated flag.
    std::optional<bool> actualizado{};
    // "S" when the article is chosen for partial synchronisation.
    QString syncParcial = QStringLiteral("N");
    // True when the article was withdrawn from the ERP.
    bool eliminado = false;
    // Price and stock just read from the ERP by the one-article comparison.
    std::optional<double> precioActual{};
    std::optional<double> existenciasActual{};

    // The members that copyWith can replace; an absent change keeps the member.
    struct Changes {
        std::optional<std::vector<Categoria>> categorias{};
        std::optional<std::vector<Etiqueta>> etiquetas{};
        std::optional<double> existenciasAnterior{};
        std::optional<std::vector<Imagen>> imagenes{};
        std::optional<double> precioAnterior{};
    };

    static Articulo fromJson(const Json &json);
    Json toJson() const;
    // A copy with the given members replaced; `cantidadPaquete`, `precioActual` and
    // `existenciasActual` are absent in the copy.
    Articulo copyWith(const Changes &changes) const;
};

// JSON text of one object; throws JsonReadError for text that is not one.
Articulo articuloFromJson(const QString &text);
QString articuloToJson(const Articulo &articulo);
std::vector<Articulo> articulosListFromJson(const Json &array);

} // namespace corvane
