/*
 * Holds the GraphQL query texts for the catalogue, price, tax, tag, register, payment and agent
 * reads, and builds a variables object with a single text. Member lists used by several queries
 * are kept once and inserted through arg. Queries with bracketed placeholders are templates: the
 * caller replaces each bracket with a declaration or argument piece, or with nothing, since a
 * leftover one is not valid GraphQL. Values belong in the variables object, not in the text.
 */
#include "erp/velnor_documents.h"

namespace corvane::VelnorDocuments {

namespace {

// Shared by the deleted list, both key queries and, through productMembers, the sale side's query
// by sku, so a change here alters all of them. The names stand without braces, so a member that
// needs its own selection cannot be added to this list by name alone.
const QString kProductMembers = QStringLiteral(
    "available avgPurchasePrice minProfitPercentage stock waste weight autoWeigh bulk controlled favorite hidden "
    "lot saleable series stockStatus subscriptionAmount subscriptionUnit customsDocDate created modified prices "
    "compatibles skus tags categoryUuid claveSat customsDocNumber customsName departmentUuid description details "
    "imageUrl propertyAccount salesUnitUuid sku userModifierId uuid type");

const QString kMixerMembers = QStringLiteral(
    "extraCost quantity extra included print maximum minimum selections totalIncluded id parentId productId "
    "tagName order");

// The stock members; the outer block of the products lists localization3 first.
const QString kStockMembersInner = QStringLiteral(
    "available maxStock minStock stock lot series created lastEgressDatetime lastIngressDatetime lastSetDatetime "
    "localizations uuid warehouseId status localization1 localization2 localization3");
const QString kStockMembersOuter = QStringLiteral(
    "available maxStock minStock stock lot series created lastEgressDatetime lastIngressDatetime lastSetDatetime "
    "localizations uuid warehouseId status localization3 localization1 localization2");

// The sale side's query by sku has its own copy of this list; a member added here does not reach
// it.
const QString kPriceMembers = QStringLiteral(
    "avgCostByUnit avgNetCostByUnit costByUnit margin1 margin10 margin2 margin3 margin4 margin5 margin6 margin7 "
    "margin8 margin9 netCostByUnit netPrice1 netPrice10 netPrice2 netPrice3 netPrice4 netPrice5 netPrice6 "
    "netPrice7 netPrice8 netPrice9 price1 price10 price2 price3 price4 price5 price6 price7 price8 price9 profit1 "
    "profit10 profit2 profit3 profit4 profit5 profit6 profit7 profit8 profit9 wholeSale1 wholeSale10 wholeSale2 "
    "wholeSale3 wholeSale4 wholeSale5 wholeSale6 wholeSale7 wholeSale8 wholeSale9 saleTaxes iso productUuid "
    "priceListUuid");

const QString kPriceListMembers = QStringLiteral(
    "descPrice predetermined searchId created modified name recalculateMode userModifierId parentId uuid");

// Both agent queries share this selection, so their pages have the same shape. hasNext and offset
// travel with the elements because the next page is asked for by offset.
const QString kAgentSelection =
    QStringLiteral("hasNext offset elements { alias emails imageUrl key name type uuid priceNumber }");

} // namespace

QString productMembers() {
    return kProductMembers;
}

// The filter brackets stand side by side with no separator, so the pieces put in must bring their
// own. The spelling [$DEPARTAMENT] is part of the template and must match the caller's
// replacement. bulk, type, categoryUuid and departmentUuid are asked for twice, which GraphQL
// merges into one member each.
QString productList() {
    return QStringLiteral(
        "query [$QUERY] {\n"
        "  productList(filter: {[$STOCK][$CATEGORIES][$STOCK_STATUS][$BULK][$FAVORITE][$MAXIMUM_STOCK]"
        "[$MINIMUM_STOCK][$DEPARTAMENT][$PRICE_LIST][$PRICE_NUMBER][$WAREHOUSE][$OFFSET][$DESCRIPTION]}) {\n"
        "    available maxStock minStock stock autoWeigh bulk lot saleable series stockStatus type expirationDate "
        "created imageDate modified prices categoryUuid departmentUuid description imageUrl salesUnitUuid sku uuid "
        "bulk type categoryUuid departmentUuid\n"
        "  }\n"
        "}");
}

// [$OFFSET] is the sole content of its parentheses and has to be filled: GraphQL does not accept
// an empty argument list.
QString deletedProductList() {
    return QStringLiteral("query [$QUERY] {\n"
                          "  deletedProductList([$OFFSET]) {\n"
                          "    %1\n"
                          "  }\n"
                          "}")
        .arg(kProductMembers);
}

// Articles and prices are two root fields of one request, and productUuid among the price members
// tells which article a price belongs to. The price list has two brackets, one per field;
// replacing [$PRICE_LIST] leaves [$PRICE_LIST2] alone because the closing bracket is part of the
// match, so both need handling.
QString productsByKeys() {
    return QStringLiteral("query ($uuids: [String!]![PRICE_LIST_UUID][WAREHOUSE_UUID]) {\n"
                          "  products(uuids: $uuids[$PRICE_LIST][$WAREHOUSE]) {\n"
                          "    %1\n"
                          "    mixers {\n"
                          "      mixers { %2 }\n"
                          "      products { product { uuid sku description details imageUrl stock prices type } }\n"
                          "    }\n"
                          "    stockInfo { %3 }\n"
                          "  }\n"
                          "  pricesForProducts(uuids: $uuids[$PRICE_LIST2]) {\n"
                          "    %4\n"
                          "  }\n"
                          "}")
        .arg(kProductMembers, kMixerMembers, kStockMembersOuter, kPriceMembers);
}

// Fuller than productsByKeys: the products inside the mixers carry the complete member list and
// their stock, and the images come along. It therefore needs both variables, $uuids as a list for
// articles and prices and $uuid as a single text for the images. %1 appears twice, and arg fills
// both places.
QString productByKey() {
    // Asked for every article of a pass: made once.
    static const QString text =
        QStringLiteral("query ($uuids: [String]!, $uuid: String![PRICE_LIST_UUID][WAREHOUSE_UUID]) {\n"
                       "  products(uuids: $uuids[$PRICE_LIST][$WAREHOUSE]) {\n"
                       "    %1\n"
                       "    mixers {\n"
                       "      mixers { %2 }\n"
                       "      products { product { %1 stockInfo { %3 } } }\n"
                       "    }\n"
                       "    stockInfo { %4 }\n"
                       "  }\n"
                       "  pricesForProducts(uuids: $uuids[$PRICE_LIST2]) {\n"
                       "    %5\n"
                       "  }\n"
                       "  listImages(uuid: $uuid) { url uuid managed selected }\n"
                       "}")
            .arg(kProductMembers, kMixerMembers, kStockMembersInner, kStockMembersOuter, kPriceMembers);
    // The returned QString shares its data until it is changed, so a caller filling the
    // placeholders in its copy leaves the kept template intact.
    return text;
}

QString listImages() {
    return QStringLiteral("query ListImages($uuid: String!) {\n"
                          "  listImages(uuid: $uuid) { url uuid managed selected }\n"
                          "}");
}

// Asks for the same members as taxList in the sale side's unitsAndTaxes, so one tax reads like an
// entry of that list.
QString tax() {
    return QStringLiteral("query Tax($uuid: UUID!) {\n"
                          "  tax(uuid: $uuid) { rate claveSat name type taxOnTaxId uuid automatic local taxOnTax "
                          "tras order }\n"
                          "}");
}

// One variable serves both fields; mixers takes a list of parents, hence the brackets around
// $parentId, which are GraphQL list syntax here and not a placeholder.
QString productDetails() {
    return QStringLiteral("query ($parentId: String!) {\n"
                          "  mixerDetails(parentId: $parentId) {\n"
                          "    products { product { available stock stockStatus prices description sku uuid type "
                          "salesUnitUuid } }\n"
                          "  }\n"
                          "  mixers(parents: [$parentId]) {\n"
                          "    mixers { quantity print selections id parentId productId }\n"
                          "  }\n"
                          "}");
}

QString predeterminedPriceList() {
    return QStringLiteral("query {\n  predeterminedPriceList { %1 }\n}").arg(kPriceListMembers);
}

QString tagList() {
    return QStringLiteral("query TagCategoryList {\n"
                          "  tagList { usageCount categoryId categoryName name parentId uuid value }\n"
                          "  tagCategoryList { name uuid type }\n"
                          "}");
}

QString categoryList() {
    return QStringLiteral("query CategoryList {\n  categoryList { name uuid }\n}");
}

QString category() {
    return QStringLiteral("query Category($uuid: UUID!) {\n  category(uuid: $uuid) { name uuid }\n}");
}

// The categories come nested in their department, so no second request is needed to relate them.
QString departmentList() {
    return QStringLiteral("query DepartmentList {\n  departmentList { name order uuid categories { name uuid } }\n}");
}

QString cashRegisters() {
    return QStringLiteral("query {\n  cashRegisters { name uuid deletable inUse status }\n}");
}

QString paymentOptions() {
    return QStringLiteral("query {\n  paymentOptions { banked predetermined paymentOptionId status claveSat }\n}");
}

QString priceLists() {
    return QStringLiteral("query {\n  priceLists { %1 }\n}").arg(kPriceListMembers);
}

// Takes no variables, as there is no offset yet. The type and status filters must stay equal to
// those of agentsNextPage, or the offset would be applied to a different list.
QString agentsFirstPage() {
    return QStringLiteral("query {\n  agentsWithCredit(type: 1, status: 1, size: 100) { %1 }\n}").arg(kAgentSelection);
}

// $offset is non-null, so this text cannot serve for the first page. Later pages hold up to 20
// agents, against 100 in the first.
QString agentsNextPage() {
    return QStringLiteral("query ($offset: String!) {\n"
                          "  agentsWithCredit(type: 1, status: 1, size: 20, offset: $offset) { %1 }\n"
                          "}")
        .arg(kAgentSelection);
}

// The name is given without the dollar sign: "uuid" with the value a1 gives {"uuid":"a1"}. Quotes
// in the value need no escaping here, since it is stored as a JSON text and not pasted into the
// query. An empty value is still written, as an empty text.
Json oneVariable(const char *name, const QString &value) {
    Json variables = Json::object();
    variables[name] = value.toStdString();
    return variables;
}

} // namespace corvane::VelnorDocuments
