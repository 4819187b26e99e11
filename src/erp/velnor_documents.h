#pragma once

#include "core/json/json.h"

#include <QString>

namespace corvane {

// The GraphQL documents of the ERP client. Where a document varies it holds bracketed
// placeholders that are replaced by declaration and argument pieces naming variables; values
// themselves only ever travel in the variables map.
namespace VelnorDocuments {

// A variables map with one text (build it outside the awaiting expression).
Json oneVariable(const char *name, const QString &value);

// The 38 product members that open the deleted-products and by-key selections.
QString productMembers();

// Placeholders [$QUERY], [$STOCK], [$CATEGORIES], [$STOCK_STATUS], [$BULK], [$FAVORITE],
// [$MAXIMUM_STOCK], [$MINIMUM_STOCK], [$DEPARTAMENT], [$PRICE_LIST], [$PRICE_NUMBER],
// [$WAREHOUSE], [$OFFSET], [$DESCRIPTION].
QString productList();
// Placeholders [$QUERY], [$OFFSET].
QString deletedProductList();
// Placeholders [PRICE_LIST_UUID], [WAREHOUSE_UUID], [$PRICE_LIST], [$WAREHOUSE], [$PRICE_LIST2].
QString productsByKeys();
// Placeholders as productsByKeys.
QString productByKey();
QString listImages();
QString tax();
QString productDetails();
QString predeterminedPriceList();

QString tagList();
QString categoryList();
QString category();
QString departmentList();
QString cashRegisters();
QString paymentOptions();
QString priceLists();
QString agentsFirstPage();
QString agentsNextPage();

} // namespace VelnorDocuments

} // namespace corvane
