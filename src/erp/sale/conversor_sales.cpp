// The sale side of the converter: platform sales into ERP sale documents.
#include "erp/conversor.h"

#include "erp/api_velnor.h"
#include "erp/sale/sale_line_amounts.h"
#include "erp/sale/sale_numbers.h"
#include "erp/velnor_console.h"

#include "core/async/clock.h"
#include "core/log/app_logger.h"
#include "core/settings/utils.h"
#include "records/json_read.h"

#include <QUuid>

namespace corvane {

namespace {

// The plain 36-character form with hyphens, without the braces Qt adds by default.
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The key a line is looked up by: its article key, else its article's key, else its number.
QString lineKey(const VentaDetalle &line) {
    // An empty text counts as missing at each step, so the search goes on to the next candidate.
    if (line.claveArticulo && !line.claveArticulo->isEmpty())
        return *line.claveArticulo;
    if (line.articulo && line.articulo->clave && !line.articulo->clave->isEmpty())
        return *line.articulo->clave;
    return line.noDetalle.value_or(QString());
}

// Used when the look-up by key finds no product. It shares the last resort with lineKey, the line
// number, but does not look at the line's own article key.
QString skuOf(const VentaDetalle &line) {
    if (line.articulo && line.articulo->sku && !line.articulo->sku->isEmpty())
        return *line.articulo->sku;
    return line.noDetalle.value_or(QString());
}

// The pointer form of dynamic_cast gives null for other exception types, which then get the
// "Exception: " prefix in front of their message.
QString failureText(const std::exception &e) {
    if (const auto *velnor = dynamic_cast<const VelnorException *>(&e))
        return velnor->text();
    return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
}

// Lets a wrapped failure keep its kind, so a timeout during a product look-up is still a timeout
// for the caller.
ErpErrorKind failureKind(const std::exception &e) {
    if (const auto *velnor = dynamic_cast<const VelnorException *>(&e))
        return velnor->kind();
    return ErpErrorKind::other;
}

// The diagnostic of a failed conversion (for an attached debugger, never the log).
void conversionDiagnostic(const Venta &venta, const QString &error) {
    QString ventaText;
    // Writing the sale can itself fail. That must not escape, because convertVentaToSale calls
    // this just before it rethrows the original failure, which would then be lost.
    try {
        ventaText = encodeJson(venta.toJson());
    } catch (const std::exception &e) {
        VelnorConsole::diagnostic(
            QString(), 1000, QStringLiteral("Error en buildSale | venta=No se pudo serializar la venta | ") + error,
            QString::fromUtf8(e.what()));
        return;
    }
    VelnorConsole::diagnostic(QStringLiteral("POST_GRAPH"), 1000,
                              QStringLiteral("Error en buildSale | venta=") + ventaText + QStringLiteral(" | ") + error,
                              error);
}

// Without a user the result is a blank employee, not an absent one. The converter stores it, so a
// failed user query is not repeated with the next sale.
Employee employeeOf(const std::optional<SelfUser> &user) {
    Employee e;
    if (user) {
        e.uuid = user->uuid;
        e.name = user->alias;
        e.email = user->accountMail;
        e.position = user->userTypeName;
        e.phoneNumbers = user->phoneNumbers;
    }
    return e;
}

} // namespace

// The short name of the first unit whose uuid matches the product's sales unit. PZA is the
// fallback for no product, no units and no match.
QString Conversor::getUni(const std::optional<Product> &product, const std::optional<std::vector<Unit>> &units) {
    if (!product || !units || units->empty())
        return QStringLiteral("PZA");
    for (const Unit &unit : *units)
        if (unit.uuid == product->salesUnitUuid)
            return unit.shortName;
    return QStringLiteral("PZA");
}

double Conversor::roundTo(double x) {
    return SaleNumbers::roundTo(x);
}

// Turns the one-letter codes into words, in either case: "c" gives CANCELADO. Other texts come
// back unchanged with their own case, an empty one stays empty, and just an absent status becomes
// PENDIENTE.
QString Conversor::getStatus(const Venta &venta) {
    const QString upper = venta.estatus.value_or(QString()).toUpper();
    if (upper == QLatin1String("F"))
        return QStringLiteral("FACTURADA");
    if (upper == QLatin1String("T"))
        return QStringLiteral("TERMINADA");
    if (upper == QLatin1String("P"))
        return QStringLiteral("PENDIENTE");
    if (upper == QLatin1String("C"))
        return QStringLiteral("CANCELADO");
    return venta.estatus.value_or(QStringLiteral("PENDIENTE"));
}

// Builds the single link between the platform's sale and its ERP document. Missing folios become
// empty texts and a missing sale id becomes 0; the date is the local time of this call, not one
// from the ERP.
std::vector<DocumentoFoliosOrigen> Conversor::convertSaleToDocumentoFolios(const Venta &venta, const SaleRes &res) {
    DocumentoFoliosOrigen link;
    link.cancelado = getStatus(venta) == QLatin1String("CANCELADO");
    link.documento = QStringLiteral("VENTA");
    link.erpFolio = res.serieFolio.value_or(QString());
    link.erpId = res.id;
    link.fechaRegistro = Clock::nowLocal();
    link.corvaneFolio = venta.folio.value_or(QString());
    link.corvaneId = venta.id.value_or(0);
    return {link};
}

// Lists the components of a package by joining the products of the answer with their rules.
// Products come first; rules whose product is not among them may be added afterwards.
QCoro::Task<std::vector<ProductDetailSale>> Conversor::getDetailsByPaquete(QString uuid, std::vector<Unit> units) {
    const ProductMixerDetails answer = co_await m_client.getProductDetails(uuid);
    std::vector<ProductDetailSale> components;
    if (!answer.mixerDetails || !answer.mixerDetails->products || answer.mixerDetails->products->empty())
        co_return components;
    std::vector<Mixer> rules;
    // The rules are taken from the first entry of the list; without one, the defaults below apply.
    if (answer.mixers && !answer.mixers->empty() && answer.mixers->front().mixers)
        rules = *answer.mixers->front().mixers;
    // getUni takes an optional; wrapping the list once here avoids copying it for each component.
    const std::optional<std::vector<Unit>> unitList = units;

    for (const ProductDetails &entry : *answer.mixerDetails->products) {
        if (!entry.product)
            continue;
        const Product &product = *entry.product;
        // The first rule that names the product wins, so a second rule for the same product has no
        // effect.
        const Mixer *rule = nullptr;
        for (const Mixer &m : rules) {
            if (m.productId && *m.productId == product.uuid) {
                rule = &m;
                break;
            }
        }
        ProductDetailSale d;
        d.uuid = product.uuid;
        d.sku = product.sku;
        d.description = product.description;
        // Without a rule a component counts as quantity 1, one selection, printed. A rule that
        // lacks one of the two numbers also gets 1 for it.
        d.quantity = rule && rule->quantity ? *rule->quantity : 1;
        d.selections = rule && rule->selections ? *rule->selections : 1;
        d.print = rule ? rule->print : true;
        d.unit = getUni(product, unitList);
        d.type = product.type;
        components.push_back(std::move(d));
    }

    // The test compares counts, not identities: three components with three rules end here, while
    // two components with three rules go on to look for the missing one.
    if (rules.empty() || components.size() >= rules.size())
        co_return components;
    for (const Mixer &rule : rules) {
        const QString productId = rule.productId.value_or(QString());
        bool known = false;
        // The search also covers entries added by this loop, so two rules for the same missing
        // product add one component.
        for (const ProductDetailSale &c : components)
            known = known || c.uuid == productId;
        if (known)
            continue;
        ProductDetailSale extra;
        extra.uuid = productId;
        // Quantity and selections are copied as they are and may stay absent, unlike the default
        // of 1 above. With no product at hand, sku and description stay unset.
        extra.quantity = rule.quantity;
        extra.selections = rule.selections;
        extra.print = rule.print;
        extra.unit = QStringLiteral("PZA");
        extra.type = 0;
        components.push_back(std::move(extra));
    }
    co_return components;
}

// Builds the ERP sale: first the shared data kept in m_saleState, then one line for each product
// found, then total, payment and employee. Failures are caught once at the end, reported to the
// diagnostic and rethrown with their original type, which postVenta relies on to tell them apart.
QCoro::Task<Sale> Conversor::convertVentaToSale(Venta venta) {
    std::exception_ptr failure;
    QString failureMessage;
    Sale sale;
    try {
        if (venta.ventaDetalles.empty())
            throw VelnorException(ErpErrorKind::other,
                                  QStringLiteral("La venta ") + venta.noOrden + QStringLiteral(" no tiene detalles"));
        // Stored after the query succeeds, so a failed one leaves the state empty and the next
        // sale asks again.
        if (!m_saleState.datosExtra) {
            DatosExtraVenta loaded = co_await m_client.getDatosExtraVenta();
            m_saleState.datosExtra = std::move(loaded);
        }
        const QString listSetting = setting(QStringLiteral("lista_precio_erp"));

        const QString agentId = setting(QStringLiteral("AGENT_ID"));
        if (!m_saleState.agent && !agentId.isEmpty()) {
            std::optional<Agent> agent;
            bool agentFailed = false;
            QString agentError;
            try {
                agent = co_await m_client.getAgent(agentId);
            } catch (const std::exception &e) {
                agentFailed = true;
                agentError = failureText(e);
            }
            if (agentFailed) {
                VelnorConsole::print(QStringLiteral("⚠️ Error obteniendo agente: ") + agentError);
                Agent standIn;
                standIn.name = QStringLiteral("Agente");
                standIn.uuid = agentId;
                agent = standIn;
            }
            m_saleState.agent = agent;
        }
        if (!m_saleState.employee) {
            const std::optional<SelfUser> user = co_await m_client.getSelfUser();
            m_saleState.employee = employeeOf(user);
        }
        const QString paymentId = setting(QStringLiteral("PAYMENT_ID"));
        // Computed once from all lines before the loop, so a line that is skipped later still
        // counts in the base.
        const double discountBase = SaleLineMath::discountBase(venta.ventaDetalles);
        const std::vector<Unit> units = m_saleState.datosExtra->unitList.value_or(std::vector<Unit>{});
        const std::optional<std::vector<Unit>> heldUnits = m_saleState.datosExtra->unitList;

        std::vector<ProductSale> lines;
        for (const VentaDetalle &line : venta.ventaDetalles) {
            const QString key = lineKey(line);
            ProductList list;
            // The cache outlives this call and holds just look-ups that found a product; one that
            // found nothing is asked again next time.
            if (m_productCache.contains(key)) {
                list = m_productCache.value(key);
            } else {
                // A failed look-up fails the whole conversion: leaving the line out would send
                // the ERP a sale with a product and an amount missing.
                std::optional<QString> lookupError;
                ErpErrorKind lookupKind = ErpErrorKind::other;
                try {
                    list = co_await m_client.getProductListByClave(key);
                    if (!list.products || list.products->empty()) {
                        const ProductForSku bySku = co_await m_client.getProductListBySKU(skuOf(line));
                        // Brings the SKU answer into the shape of the key answer, with zero or one
                        // entry in each list, so the code below need not know which look-up
                        // succeeded.
                        ProductList found;
                        found.products = std::vector<Product>{};
                        found.pricesForProducts = std::vector<Price>{};
                        if (bySku.productForSku)
                            found.products->push_back(*bySku.productForSku);
                        if (bySku.pricesBySku)
                            found.pricesForProducts->push_back(*bySku.pricesBySku);
                        list = std::move(found);
                    }
                    if (list.products && !list.products->empty())
                        m_productCache.insert(key, list);
                } catch (const std::exception &e) {
                    lookupError = failureText(e);
                    lookupKind = failureKind(e);
                }
                // Thrown after the handler with the kind kept and the product key added to the
                // text; the outer handler then treats it like other failures.
                if (lookupError) {
                    const QString message =
                        QStringLiteral("Error al obtener producto ") + key + QStringLiteral(": ") + *lookupError;
                    logError(message, QStringLiteral("Error conversor venta a Velnor"),
                             QStringLiteral("VELNOR_CONVERSOR_ERROR"), *lookupError);
                    throw VelnorException(lookupKind, message);
                }
            }
            // The look-up worked but the ERP has no such product: this line is dropped with a
            // notice and the total covers the lines that remain.
            if (!list.products || list.products->empty()) {
                VelnorConsole::print(QStringLiteral("⚠️ Producto ") + line.noDetalle.value_or(QString()) +
                                     QStringLiteral(" omitido (no existe en Velnor)"));
                continue;
            }

            const SaleLineAmounts amounts = SaleLineMath::lineAmounts(line, venta.descuentoImporte, discountBase);
            const Product &product = list.products->front();
            const std::vector<Price> rows = list.pricesForProducts.value_or(std::vector<Price>{});
            // A missing price becomes 0.0. This affects the base price alone; the price and amount
            // charged come from the sale line through lineAmounts.
            const double base = getPrecio(product, rows, listSetting).value_or(0.0);
            // Without price rows the purchase price is 0.0 and the taxes stay absent. With rows,
            // the first one decides, and an empty tax list is treated like a missing one.
            std::optional<double> purchase = 0.0;
            std::optional<QStringList> taxes;
            if (!rows.empty()) {
                purchase = getPrecioOnly(rows.front());
                if (rows.front().saleTaxes && !rows.front().saleTaxes->isEmpty())
                    taxes = rows.front().saleTaxes;
            }
            std::optional<std::vector<ProductDetailSale>> components;
            // Packages alone get a component list, and theirs is present even when no components
            // were found; other products leave it absent.
            if (product.type == 2) {
                std::vector<ProductDetailSale> detail = co_await getDetailsByPaquete(product.uuid, units);
                components = std::move(detail);
            }

            ProductSale out;
            out.uuid = product.uuid;
            out.sku = product.sku;
            out.type = product.type;
            out.description = product.description;
            out.unit = getUni(product, heldUnits);
            out.quantity = SaleNumbers::realText(line.cantidad.value_or(0.0));
            out.priceBaseTax = SaleNumbers::realText(base);
            out.priceTax = SaleNumbers::realText(amounts.unit);
            out.amountTax = SaleNumbers::realText(amounts.amount);
            out.purchasePriceTax = purchase;
            out.taxesIds = taxes;
            out.detail = std::move(components);
            lines.push_back(std::move(out));
        }

        double sum = 0.0;
        // The total is added up from the texts placed in the lines, so it agrees with the amounts
        // the ERP receives.
        for (const ProductSale &line : lines)
            sum += SaleNumbers::readNumber(line.amountTax);
        const double total = SaleNumbers::roundTo(sum);

        const QString description = venta.descripcion.value_or(QString());
        // For order 15 and folio A7 without a description this gives "Venta Orden: 15 - Folio:
        // A7". Emptiness is tested before trimming, so a description of blanks ends as an empty
        // comment.
        const QString comment =
            (description.isEmpty() ? QStringLiteral("Venta Orden: ") + venta.noOrden + QStringLiteral(" - Folio: ") +
                                         venta.folio.value_or(QString())
                                   : description)
                .trimmed();

        if (lines.empty())
            throw VelnorException(ErpErrorKind::other,
                                  QStringLiteral("La venta ") + venta.folio.value_or(QString()) +
                                      QStringLiteral(" no tiene productos válidos en Velnor. Todos los productos "
                                                     "fueron omitidos."));

        if (!m_saleState.cashRegisterUuid) {
            QString cashRegister = setting(QStringLiteral("CASH_REGISTER_ID"));
            if (cashRegister.isEmpty()) {
                VelnorConsole::print(QStringLiteral("⚠️ CASH_REGISTER_ID no configurado, usando UUID temporal"));
                // The temporary id is stored in the state below, so later sales converted with
                // that state carry the same one.
                cashRegister = newUuid();
            }
            m_saleState.cashRegisterUuid = cashRegister;
        }

        // A new id for each conversion: converting the same sale twice gives two different
        // documents.
        sale.uuid = newUuid();
        sale.type = QStringLiteral("SALE");
        sale.decimals = 2.0;
        sale.isoCurrency = QStringLiteral("MXN");
        sale.opMode = QStringLiteral("MX");
        sale.total = total;
        sale.serie = QString();
        sale.comment = comment;
        sale.timeZone = QStringLiteral("America/Mexico_City");
        sale.cashRegisterUuid = m_saleState.cashRegisterUuid;
        sale.products = std::move(lines);
        // One payment covers the whole total, under the configured payment id or CASH when none is
        // set.
        Payment payment;
        payment.paymentId = paymentId.isEmpty() ? QStringLiteral("CASH") : paymentId;
        payment.amount = SaleNumbers::fixed2(total);
        sale.payments = {payment};
        sale.employee = m_saleState.employee;
    } catch (const std::exception &e) {
        // Holds the exception itself, not a copy cut down to std::exception, so the rethrow below
        // keeps its real type.
        failure = std::current_exception();
        failureMessage = failureText(e);
    } catch (...) {
        failure = std::current_exception();
        failureMessage = QStringLiteral("Error desconocido");
    }
    if (failure) {
        conversionDiagnostic(venta, failureMessage);
        std::rethrow_exception(failure);
    }
    co_return sale;
}

} // namespace corvane
