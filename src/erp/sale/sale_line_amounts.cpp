/*
 * Spreads an order discount over the sale lines: discountBase runs first over the whole list, then
 * lineAmounts takes its result for one line at a time.
 */
#include "erp/sale/sale_line_amounts.h"

#include "erp/sale/sale_numbers.h"

namespace corvane::SaleLineMath {

using SaleNumbers::roundTo;

double discountBase(const std::vector<VentaDetalle> &lines) {
    double sum = 0.0;
    for (const VentaDetalle &line : lines) {
        if (line.isArtEnvio)
            continue;
        sum += line.precioTotal.value_or(0.0) + line.impuestoTotal.value_or(0.0);
    }
    return SaleNumbers::readNumber(SaleNumbers::fixed2(sum));
}

SaleLineAmounts lineAmounts(const VentaDetalle &line, std::optional<double> descuentoImporte, double discountBase) {
    SaleLineAmounts a;
    const double discount = descuentoImporte.value_or(0.0);
    const double withTax = roundTo(line.precioTotal.value_or(0.0) + line.impuestoTotal.value_or(0.0));
    if (discount > 0 && !line.isArtEnvio)
        a.share = roundTo(withTax * 100.0 / discountBase);
    if (discount > 0)
        a.lineDiscount = roundTo(a.share / 100.0 * discount);
    const std::optional<double> quantity = line.cantidad;
    // With base 174.00 and discount 10, a line of 116 in quantity 4 has share 66.67, discount
    // 6.67, unit 27.33 and amount 109.32, not 109.33.
    a.unit = roundTo((withTax - a.lineDiscount) / quantity.value_or(1.0));
    a.amount = roundTo(a.unit * quantity.value_or(0.0));
    return a;
}

} // namespace corvane::SaleLineMath
