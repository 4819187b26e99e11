#pragma once

#include "records/venta_detalle.h"

#include <optional>
#include <vector>

namespace corvane {

// The amounts of one sale line in the ERP document: the order discount spread over the
// lines that are not shipping, each step rounded to two decimals.
struct SaleLineAmounts {
    double share = 0.0;        // percent of the discount base this line carries
    double lineDiscount = 0.0; // its part of the order discount
    double unit = 0.0;         // unit price with tax after the discount
    double amount = 0.0;       // unit price times the quantity
};

namespace SaleLineMath {

// S: the sum over the lines that are not shipping of (precioTotal + impuestoTotal), written
// with exactly two decimals and read back; 0 when every line is shipping.
double discountBase(const std::vector<VentaDetalle> &lines);

// With D the order discount (none counts 0), pt and it the line's total and tax (none 0),
// q its quantity:
//   share        = r2(r2(pt + it) * 100 / S)   when D > 0 and not shipping, else 0
//   lineDiscount = r2(share / 100 * D)         when D > 0, else 0
//   unit         = r2((r2(pt + it) - lineDiscount) / (q or 1))
//   amount       = r2(unit * (q or 0))
// A positive discount over S = 0, or a quantity of 0, gives non-finite amounts: such a
// document can not be written as JSON and is never sent.
SaleLineAmounts lineAmounts(const VentaDetalle &line, std::optional<double> descuentoImporte, double discountBase);

} // namespace SaleLineMath

} // namespace corvane
