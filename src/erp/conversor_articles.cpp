/*
 * Turns ERP products into articles along two paths that both start from newArticulo. The list path
 * prices each product from its own price map and sends no request. The single-product path prefers
 * the given price rows, calls itself for package components and awaits the client for taxes. The
 * row helpers read the half-built article, so its key, company and branch must be set before they
 * run. A price is looked for in the product's price row first, then in its price map, and ends at
 * 0.0.
 */
#include "erp/api_velnor.h"
#include "erp/conversor.h"

namespace corvane {

namespace {

const QString kSkuKeyName = QStringLiteral("SKU");

} // namespace

Articulo Conversor::newArticulo(const Product &product, bool intensiveDetails) const {
    Articulo a;
    a.empresaApiId = firstEmpresaId();
    a.empresaId = firstEmpresaId();
    a.sucursalApiId = firstSucursalId();
    a.sucursalId = firstSucursalId();
    a.clave = product.uuid;
    a.sku = product.sku;
    a.nombre = product.description;
    a.descripcion = product.details;
    a.claveCategoria = product.categoryUuid;
    a.claveDepartamento = product.departmentUuid;
    a.clavesEtiqueta = product.tags;
    // A product flagged autoWeigh gets no weight, even when the ERP gives one.
    a.peso = product.autoWeigh ? std::nullopt : product.weight;
    a.esPaquete = product.type == 2 ? QStringLiteral("S") : QStringLiteral("N");
    a.estatus = QStringLiteral("A");
    a.tieneVariante = QStringLiteral("N");
    a.envioGratis = QStringLiteral("N");
    a.esFull = QStringLiteral("N");
    a.productoFisico = QStringLiteral("N");
    a.vendidoIndividual = QStringLiteral("N");
    a.syncParcial = QStringLiteral("N");
    a.actStockAut = QStringLiteral("S");
    a.claveProdServ = QString();
    a.noIdentificacion = QString();
    a.claveUnidad = QString();
    a.tipoPublicacion = QString();
    a.claveVariante = QString();
    a.existencias = 0.0;
    a.costoEnvio = 0.0;
    a.costoComision = 0.0;
    a.esNuevo = false;
    a.eliminado = false;
    // With details but no stock block the article gets an empty list; without details the field is
    // not touched here.
    if (intensiveDetails) {
        std::vector<ExistenciaPublicacion> rows;
        if (product.stockInfo) {
            ExistenciaPublicacion row;
            row.empresaApiId = a.empresaApiId;
            row.sucursalApiId = a.sucursalApiId;
            row.claveArticulo = product.uuid;
            row.existencia = product.stockInfo->available;
            rows.push_back(row);
        }
        a.existenciaPublicaciones = std::move(rows);
    }
    return a;
}

std::vector<Articulo> Conversor::convertProductsToArticulos(const std::vector<Product> &products,
                                                            const std::optional<QString> &almacen,
                                                            const std::optional<QString> &priceListId) const {
    std::vector<Articulo> articulos;
    articulos.reserve(products.size());
    for (const Product &product : products) {
        // With details off no stock row is added, so getExistenciaPublicacion finds nothing to
        // compare with and the row below takes the product's available amount.
        Articulo a = newArticulo(product, false);
        a.existencias = product.available.value_or(0.0);
        const double precio = getPrecioProduct(product, priceListId);
        a.precioBase = precio;
        a.costoUnidad = precio;
        a.preciosPublicacion = std::vector<PrecioPublicacion>{getPrecioPublicacion(a, priceListId, precio)};
        a.existenciaPublicaciones =
            std::vector<ExistenciaPublicacion>{getExistenciaPublicacion(a, almacen, a.existencias)};
        a.clavesArticulo = std::vector<ClavePublicacion>{ClavePublicacion{kSkuKeyName, product.sku}};
        articulos.push_back(std::move(a));
    }
    return articulos;
}

// The arguments are taken by value because the coroutine frame must keep them across the awaits; a
// reference could outlive the caller's object.
QCoro::Task<std::optional<Articulo>>
Conversor::convertProductToArticulo(std::optional<Product> product, std::vector<Price> prices, QString priceListId,
                                    std::optional<std::vector<ImageProduct>> images, bool intensiveDetails,
                                    bool withDetails) {
    if (!product)
        co_return std::nullopt;
    Articulo a = newArticulo(*product, intensiveDetails);
    a.existencias = product->available.value_or(0.0);
    a.precioBase = getPrecio(*product, prices, priceListId);
    a.costoUnidad = getPrecio(*product, prices, priceListId);
    // This replaces the row newArticulo may have made, yet that row still decides the amount: with
    // 5 available and 3 in the stock block, the new row holds 3 while existencias stays 5. Without
    // intensive details it holds 5.
    a.existenciaPublicaciones =
        std::vector<ExistenciaPublicacion>{getExistenciaPublicacion(a, QStringLiteral("0"), a.existencias)};
    a.preciosPublicacion =
        std::vector<PrecioPublicacion>{getPrecioPublicacion(a, priceListId, a.costoUnidad.value_or(0.0))};
    a.clavesArticulo = std::vector<ClavePublicacion>{ClavePublicacion{kSkuKeyName, product->sku}};

    if (withDetails && product->mixers && !product->mixers->products.products.empty()) {
        const ComboMixer combo = *product->mixers;
        std::vector<Articulo> components;
        // Components use the package's own price rows and list, get no images, and are converted
        // with intensive details so that their stock block is read. A component that is itself a
        // package is expanded the same way.
        for (const Product &component : combo.products.products) {
            std::optional<Articulo> converted =
                co_await convertProductToArticulo(component, prices, priceListId, std::nullopt, true, true);
            if (!converted)
                continue;
            // The first rule naming the component decides its quantity. Without such a rule, or
            // when that rule has no quantity, one piece is counted.
            double quantity = 1.0;
            for (const Mixer &rule : combo.mixers) {
                if (rule.productId && *rule.productId == component.uuid) {
                    if (rule.quantity)
                        quantity = double(*rule.quantity);
                    break;
                }
            }
            // A component's stock is taken from its row, not from the available amount: 5
            // available and 3 in the stock block give 3 here.
            const auto &rows = converted->existenciaPublicaciones;
            converted->existencias = (rows && !rows->empty()) ? rows->front().existencia.value_or(0.0) : 0.0;
            converted->cantidadPaquete = quantity;
            components.push_back(std::move(*converted));
        }
        a.articulosPaquete = std::move(components);
    }

    if (images && !images->empty()) {
        std::vector<Imagen> imagenes;
        for (const ImageProduct &image : *images)
            imagenes.push_back(convertImageProductToImagen(image));
        a.imagenes = std::move(imagenes);
    }

    // Without price rows the tax list is not assigned at all; with rows but without details it is
    // assigned empty, and no query is sent.
    if (!prices.empty()) {
        std::vector<ImpuestoArticulo> impuestos;
        if (withDetails) {
            for (const Price &row : prices) {
                if (!row.saleTaxes || row.saleTaxes->isEmpty())
                    continue;
                for (const QString &taxKey : *row.saleTaxes) {
                    // Queries are awaited one at a time, so the taxes keep the order of rows and
                    // keys. A key named by two rows gives two entries.
                    ImpuestoArticulo impuesto = co_await m_client.getImpuesto(taxKey);
                    impuestos.push_back(std::move(impuesto));
                }
            }
        }
        a.impuestosArticulos = std::move(impuestos);
    }
    co_return a;
}

PrecioPublicacion Conversor::getPrecioPublicacion(const Articulo &articulo, const std::optional<QString> &priceListId,
                                                  double precio) const {
    PrecioPublicacion p;
    p.empresaApiId = articulo.empresaApiId;
    p.sucursalApiId = articulo.sucursalApiId;
    p.claveListaPrecio = priceListId.value_or(QString());
    p.claveArticulo = articulo.clave.value_or(QString());
    p.precio = precio;
    return p;
}

ExistenciaPublicacion Conversor::getExistenciaPublicacion(const Articulo &articulo,
                                                          const std::optional<QString> &almacen,
                                                          std::optional<double> existencia) const {
    const std::optional<ExistenciaPublicacion> first =
        (articulo.existenciaPublicaciones && !articulo.existenciaPublicaciones->empty())
            ? std::optional<ExistenciaPublicacion>(articulo.existenciaPublicaciones->front())
            : std::nullopt;
    // An amount already on the article wins over the argument as soon as one row differs from it,
    // and then the first row's amount is used. A first row without an amount also differs from 5,
    // and gives 0.0. When the argument is none, no comparison is made and the result has no
    // amount.
    bool differ = false;
    if (existencia && first) {
        for (const ExistenciaPublicacion &row : *articulo.existenciaPublicaciones)
            if (row.existencia != existencia)
                differ = true;
    }
    ExistenciaPublicacion e;
    e.claveAlmacen = almacen.value_or(QString());
    e.claveArticulo = articulo.clave.value_or(QString());
    e.existencia = differ ? first->existencia.value_or(0.0) : existencia;
    e.empresaApiId = articulo.empresaApiId;
    e.sucursalApiId = articulo.sucursalApiId;
    // Without a warehouse the origin falls back to the BRANCH_ID setting, while claveAlmacen above
    // stays empty.
    e.claveAlmacenOrigen = (almacen && !almacen->isEmpty()) ? *almacen : setting(QStringLiteral("BRANCH_ID"));
    return e;
}

Imagen Conversor::convertImageProductToImagen(const ImageProduct &image) {
    Imagen i;
    i.claveImagen = image.uuid;
    i.urlImagen = image.url;
    return i;
}

ImpuestoArticulo Conversor::getImpuestoArticulo(const Tax &tax) {
    ImpuestoArticulo i;
    i.clave = tax.claveSat;
    i.nombreImpuesto = tax.name;
    // The rate is a fraction and the article holds a percentage: 0.16 becomes 16.
    i.porcentaje = tax.rate * 100.0;
    i.tipoFactor = tax.type;
    return i;
}

std::optional<double> Conversor::getPrecio(const Product &product, const std::vector<Price> &prices,
                                           const QString &priceListId) const {
    std::optional<Price> row;
    // The product's first acceptable row wins. When no price list is given, rows that name a list
    // are passed over.
    for (const Price &p : prices) {
        if (p.productUuid != product.uuid)
            continue;
        if (priceListId.isEmpty() && !p.priceListUuid.isEmpty())
            continue;
        row = p;
        break;
    }
    // Only a missing price leads on to the price map; a row price of 0.0 counts as found and is
    // returned.
    const std::optional<double> price = getPrecioOnly(row);
    if (price)
        return price;
    return getPrecioProduct(product, priceListId);
}

std::optional<double> Conversor::getPrecioOnly(const std::optional<Price> &price) const {
    if (!price)
        return std::nullopt;
    bool ok = false;
    // A setting that does not read as a whole number gives none, which sends getPrecio on to the
    // price map.
    const int number = setting(QStringLiteral("NUMERO_PRECIO_ERP")).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return price->netPrice(number);
}

double Conversor::getPrecioProduct(const Product &product, const std::optional<QString> &priceListId) {
    if (!product.prices || product.prices->isEmpty())
        return 0.0;
    const PriceMap &map = *product.prices;
    if (priceListId && !priceListId->isEmpty()) {
        // Map entries are looked up by the fifth dash-separated part of the list key. For
        // "1-2-3-4-ab" the entry "Nab" is tried first, then "ab". A key with fewer than five
        // parts, or an empty fifth one, goes on to the first entry below.
        const QStringList parts = priceListId->split(QLatin1Char('-'));
        if (parts.size() > 4) {
            const QString part = parts.at(4);
            if (!part.isEmpty()) {
                if (const double *v = map.find(QStringLiteral("N") + part))
                    return *v;
                if (const double *v = map.find(part))
                    return *v;
            }
        }
    }
    // The empty map was ruled out at the top, so a front entry exists. If the first entry is "7"
    // with 10.0 and "N7" holds 8.5, the result is 8.5; without "N7" it is 10.0. A first key that
    // already starts with N is returned as it is.
    const auto &[firstKey, firstValue] = map.entries.front();
    if (!firstKey.isEmpty() && firstKey.startsWith(QLatin1Char('N')))
        return firstValue;
    if (const double *v = map.find(QStringLiteral("N") + firstKey))
        return *v;
    return firstValue;
}

} // namespace corvane
