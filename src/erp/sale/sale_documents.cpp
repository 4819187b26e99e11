/*
 * Builds the GraphQL query texts with which the sale side asks for an article, an agent, the unit
 * and tax lists, and a registered sale. No function here sends anything or keeps state. Three of
 * the texts are complete as returned, while productBySku still holds bracketed placeholders that
 * the caller must replace before GraphQL can parse it.
 */
#include "erp/sale/sale_documents.h"

#include "erp/velnor_documents.h"

namespace corvane::SaleDocuments {

namespace {

const QString kStockMembers = QStringLiteral(
    "available maxStock minStock stock lot series created lastEgressDatetime lastIngressDatetime lastSetDatetime "
    "localizations uuid warehouseId status localization1 localization2 localization3");

const QString kPriceMembers = QStringLiteral(
    "avgCostByUnit avgNetCostByUnit costByUnit margin1 margin10 margin2 margin3 margin4 margin5 margin6 margin7 "
    "margin8 margin9 netCostByUnit netPrice1 netPrice10 netPrice2 netPrice3 netPrice4 netPrice5 netPrice6 "
    "netPrice7 netPrice8 netPrice9 price1 price10 price2 price3 price4 price5 price6 price7 price8 price9 profit1 "
    "profit10 profit2 profit3 profit4 profit5 profit6 profit7 profit8 profit9 wholeSale1 wholeSale10 wholeSale2 "
    "wholeSale3 wholeSale4 wholeSale5 wholeSale6 wholeSale7 wholeSale8 wholeSale9 saleTaxes iso productUuid "
    "priceListUuid");

} // namespace

// The three member lists go in through a single arg call. A declaration piece and its argument
// piece must be filled or emptied together: [WAREHOUSE_UUID] declares what [$WAREHOUSE] uses, and
// GraphQL rejects an undeclared variable. An argument piece must start with a comma or a space, or
// it would run into the name $sku.
QString productBySku() {
    return QStringLiteral("query ($sku: String![PRICE_LIST_UUID][WAREHOUSE_UUID]) {\n"
                          "  productForSku(sku: $sku) {\n"
                          "    %1\n"
                          "  }\n"
                          "  stockForSku(sku: $sku[$WAREHOUSE]) {\n"
                          "    %2\n"
                          "  }\n"
                          "  pricesBySku(sku: $sku[$PRICE_LIST]) {\n"
                          "    %3\n"
                          "  }\n"
                          "}")
        .arg(VelnorDocuments::productMembers(), kStockMembers, kPriceMembers);
}

QString agent() {
    return QStringLiteral("query($id: UUID!) {\n"
                          "  agentId(id: $id, type: 1, status: 1) { alias emails imageUrl key name type uuid "
                          "priceNumber }\n"
                          "}");
}

// Both lists come back from one request, which needs no variables.
QString unitsAndTaxes() {
    return QStringLiteral("query {\n"
                          "  unitList { name claveSat shortName uuid }\n"
                          "  taxList { rate claveSat name type taxOnTaxId uuid automatic local taxOnTax tras order }\n"
                          "}");
}

// The root field name is also the key that SaleConsultRes reads, so the two must change together.
QString saleConsult() {
    return QStringLiteral("query($objectId: String!, $branchId: Long!) {\n"
                          "  generatedV2(objectId: $objectId, branchId: $branchId) {\n"
                          "    id branchId uuid type serie folio serieFolio timeZone cashRegisterUuid userAccount "
                          "userUuid userAlias total isoCurrency status decimals paymentId motivoCancelacion\n"
                          "  }\n"
                          "}");
}

} // namespace corvane::SaleDocuments
