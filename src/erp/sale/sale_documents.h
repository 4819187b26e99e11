#pragma once

#include <QString>

namespace corvane {

// The GraphQL documents of the sale side of the ERP client. Bracketed placeholders are
// replaced by declaration and argument pieces naming variables; values only ever travel in
// the variables map.
namespace SaleDocuments {

// Placeholders [PRICE_LIST_UUID], [WAREHOUSE_UUID], [$PRICE_LIST], [$WAREHOUSE].
QString productBySku();
QString agent();
QString unitsAndTaxes();
QString saleConsult();

} // namespace SaleDocuments

} // namespace corvane
