#pragma once

#include "core/settings/config.h"
#include "erp/models/agent.h"
#include "erp/models/cash_register.h"
#include "erp/models/category.h"
#include "erp/models/department.h"
#include "erp/models/forma_pago_sat.h"
#include "erp/models/image_product.h"
#include "erp/models/payment_options.h"
#include "erp/models/price.h"
#include "erp/models/price_list.h"
#include "erp/models/product.h"
#include "erp/models/product_list.h"
#include "erp/models/tag.h"
#include "erp/models/tax.h"
#include "erp/sale/datos_extra_venta.h"
#include "erp/sale/sale.h"
#include "erp/sale/sale_conversion_state.h"
#include "erp/sale/sale_res.h"
#include "records/articulo.h"
#include "records/caja_cobro.h"
#include "records/catalogo.h"
#include "records/categoria.h"
#include "records/cliente_vm.h"
#include "records/documento_folios_origen.h"
#include "records/etiqueta.h"
#include "records/forma_pago.h"
#include "records/lista_precio.h"
#include "records/venta.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class APIVelnor;

// The ERP client's converter between the ERP's records and the program's. One per APIVelnor,
// made by the client's constructor with the client's own settings list (the same list object,
// so a renewed token is seen) and the client itself; it lives as long as the client.
//
// It holds the SAT payment-form table, the product cache of the sale conversion (a sale
// line's key to the non-empty look-up made for it, never emptied) and, for the sale side,
// values it loads once on first use.
class Conversor {
public:
    Conversor(std::shared_ptr<QList<Config>> configs, APIVelnor &client);
    Conversor(const Conversor &) = delete;
    Conversor &operator=(const Conversor &) = delete;

    const std::vector<FormaPagoSat> &formasPagoSat() const { return m_formasPagoSat; }
    QHash<QString, ProductList> &productCache() { return m_productCache; }
    const std::shared_ptr<QList<Config>> &configs() const { return m_configs; }
    APIVelnor &client() { return m_client; }

    // --- ERP products into articles -----------------------------------------------------

    // The base article of a product; with intensive details, one stock row from the product's
    // stock block (an empty list without one).
    Articulo newArticulo(const Product &product, bool intensiveDetails = false) const;
    // The product list and the deleted products: one article per product, in order, priced
    // from each product's price map.
    std::vector<Articulo> convertProductsToArticulos(const std::vector<Product> &products,
                                                     const std::optional<QString> &almacen = std::nullopt,
                                                     const std::optional<QString> &priceListId = std::nullopt) const;
    // One product with its price rows, images, package components and taxes (one tax query
    // per tax key of every price row when `withDetails`). None for none. A failing tax query
    // ends the conversion with its failure.
    QCoro::Task<std::optional<Articulo>> convertProductToArticulo(std::optional<Product> product,
                                                                  std::vector<Price> prices, QString priceListId,
                                                                  std::optional<std::vector<ImageProduct>> images = {},
                                                                  bool intensiveDetails = false,
                                                                  bool withDetails = true);
    PrecioPublicacion getPrecioPublicacion(const Articulo &articulo, const std::optional<QString> &priceListId,
                                           double precio) const;
    ExistenciaPublicacion getExistenciaPublicacion(const Articulo &articulo, const std::optional<QString> &almacen,
                                                   std::optional<double> existencia) const;
    static Imagen convertImageProductToImagen(const ImageProduct &image);
    static ImpuestoArticulo getImpuestoArticulo(const Tax &tax);

    // --- Price rules (also used by the sale conversion) -----------------------------------

    // The price of the configured price number from the product's row, else from its price map.
    std::optional<double> getPrecio(const Product &product, const std::vector<Price> &prices,
                                    const QString &priceListId) const;
    // The net price of the configured price number ("NUMERO_PRECIO_ERP", 1 to 10) or none.
    std::optional<double> getPrecioOnly(const std::optional<Price> &price) const;
    // The price from the product's price map: the chosen list's entry ("N" entry preferred),
    // else the first entry in the answer's own order (or its "N" twin); 0.0 without a map.
    static double getPrecioProduct(const Product &product, const std::optional<QString> &priceListId);

    // --- Reference lists --------------------------------------------------------------------

    std::vector<Etiqueta> convertTags(const std::optional<std::vector<Tag>> &tags) const;
    std::vector<Categoria> convertCategories(const std::vector<Category> &categories) const;
    Categoria convertCategoria(const Category &category) const;
    std::vector<Catalogo> convertDepartments(const std::vector<Department> &departments) const;
    std::vector<CajaCobro> convertCajasCobro(const std::vector<CashRegisters> &registers) const;
    std::vector<FormaPago> convertFormasPago(const std::vector<PaymentOptions> &options) const;
    std::optional<FormaPago> convertFormaPago(const PaymentOptions &option) const;
    std::vector<ListaPrecio> convertPricesToPrecios(const std::vector<PriceList> &lists) const;
    ListaPrecio convertPriceToPrecio(const PriceList &list) const;
    std::vector<ClienteVM> convertAgent(const std::vector<Agent> &agents) const;

    // --- Platform sales into ERP sale documents (erp/sale/conversor_sales.cpp) -------------

    // The ERP sale document of a platform sale. Throws VelnorException with the Spanish
    // message ("La venta <n> no tiene detalles", "... no tiene productos válidos en Velnor...",
    // a failed product look-up) or the failure of a read it needs.
    QCoro::Task<Sale> convertVentaToSale(Venta venta);
    // Short name of the product's sales unit; "PZA" without product, units or a match.
    static QString getUni(const std::optional<Product> &product, const std::optional<std::vector<Unit>> &units);
    // Two decimals, halves away from zero.
    static double roundTo(double x);
    // The components of a package as sale detail lines.
    QCoro::Task<std::vector<ProductDetailSale>> getDetailsByPaquete(QString uuid, std::vector<Unit> units);
    // The status word of a platform sale: "FACTURADA", "TERMINADA", "PENDIENTE", "CANCELADO",
    // else the stored status (or "PENDIENTE" without one).
    static QString getStatus(const Venta &venta);
    // The folio link of a registered sale (one element).
    static std::vector<DocumentoFoliosOrigen> convertSaleToDocumentoFolios(const Venta &venta, const SaleRes &res);
    SaleConversionState &saleState() { return m_saleState; }

private:
    // Company and branch of the first settings entry.
    std::optional<qint64> firstEmpresaId() const;
    std::optional<qint64> firstSucursalId() const;
    QString setting(const QString &name) const;

    std::shared_ptr<QList<Config>> m_configs;
    APIVelnor &m_client;
    std::vector<FormaPagoSat> m_formasPagoSat;
    QHash<QString, ProductList> m_productCache;
    SaleConversionState m_saleState;
};

} // namespace corvane
