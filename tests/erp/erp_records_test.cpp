/*
 * Pins down how the ERP record types read JSON and write it back. The tests hand small literals to
 * parse() and a type's fromJson(), then check the fields, the JsonReadError or the dump of
 * toJson(). They separate three kinds of input that the types treat differently: a member that is
 * absent, one that can be converted, and one of the wrong kind. Only the stock test touches shared
 * state, the Clock, and it resets it itself.
 */
#include "core/async/clock.h"
#include "erp/models/agents_with_credit.h"
#include "erp/models/cash_register.h"
#include "erp/models/category.h"
#include "erp/models/department.h"
#include "erp/models/image_product.h"
#include "erp/models/payment_options.h"
#include "erp/models/price.h"
#include "erp/models/price_list.h"
#include "erp/models/product.h"
#include "erp/models/product_list.h"
#include "erp/models/product_mixer_details.h"
#include "erp/models/stock.h"
#include "erp/models/tag.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

Json parse(const char *text) {
    return parseJson(std::string_view(text));
}

} // namespace

// The keys are out of alphabetical order: a sorting map would give Na1, Nb2, a1, b2 and fail the
// index checks. Values may be text, whole numbers or null, and are held as doubles.
TEST(ErpProduct, PriceMapKeepsTheAnswersKeyOrderAndReadsLeniently) {
    const Product p = Product::fromJson(parse(R"({"uuid":"u","prices":{"b2":"70.5","Nb2":75,"a1":null,"Na1":116.0}})"));
    ASSERT_TRUE(p.prices);
    ASSERT_EQ(p.prices->entries.size(), 4u);
    EXPECT_EQ(p.prices->entries[0], std::make_pair(QStringLiteral("b2"), 70.5));
    EXPECT_EQ(p.prices->entries[1], std::make_pair(QStringLiteral("Nb2"), 75.0));
    EXPECT_EQ(p.prices->entries[2], std::make_pair(QStringLiteral("a1"), 0.0)); // null reads as 0.0
    EXPECT_EQ(p.prices->entries[3].first, QStringLiteral("Na1"));
    // The writer gives the map back in the same order.
    EXPECT_EQ(dumpJson(p.toJson()["prices"]), R"({"b2":70.5,"Nb2":75.0,"a1":0.0,"Na1":116.0})");

    const Product none = Product::fromJson(parse(R"({"uuid":"u"})"));
    // An absent map stays absent, so a caller can tell "no prices sent" from an empty map.
    EXPECT_FALSE(none.prices);
    EXPECT_TRUE(none.tags && none.tags->isEmpty()); // absent tags: an empty list
    EXPECT_FALSE(Product::blank().tags);            // the blank product has none
}

TEST(ErpProduct, LenientAndStrictMembers) {
    const Product p = Product::fromJson(
        parse(R"({"uuid":"u","bulk":1,"autoWeigh":"si","available":"3.5","type":2,"tags":[5,"x"],"weight":"n/a"})"));
    // The flags accept the number 1 and the text "si" as true, and available is converted from the
    // text "3.5".
    EXPECT_TRUE(p.bulk);
    EXPECT_TRUE(p.autoWeigh);
    EXPECT_EQ(p.available, 3.5);
    EXPECT_EQ(p.type, 2);
    // The members of the list are turned into text one by one: the number 5 becomes "5".
    EXPECT_EQ(p.tags, QStringList({"5", "x"}));
    EXPECT_FALSE(p.weight); // unparsable text: none

    // A present member of the wrong kind is a read error.
    for (const char *bad : {R"({"saleable":1})", R"({"uuid":7})", R"({"tags":"a"})", R"({"type":"2"})",
                            R"({"prices":[1]})", R"({"stockInfo":[]})", R"({"mixers":"x"})"})
        EXPECT_THROW(Product::fromJson(parse(bad)), JsonReadError) << bad;
}

// The outer "mixers" object holds two lists, the rules and the products. A null product, a bare
// number and an object without "product" become blank products, so four entries stay four and the
// positions do not shift.
TEST(ErpProduct, PackageDefinitionKeepsItsLengthWithBlankProducts) {
    const Product p = Product::fromJson(parse(R"({"uuid":"pk","type":2,"mixers":{
        "mixers":[{"productId":"c1","quantity":"2"},{"productId":"c2"}],
        "products":[{"product":{"uuid":"c1","sku":"S1"}},{"product":null},7,{"other":1}]}})"));
    ASSERT_TRUE(p.mixers);
    ASSERT_EQ(p.mixers->mixers.size(), 2u);
    EXPECT_EQ(p.mixers->mixers[0].quantity, 2);
    // A missing quantity stays empty and is not read as 0; the text "2" above is converted.
    EXPECT_FALSE(p.mixers->mixers[1].quantity);
    ASSERT_EQ(p.mixers->products.products.size(), 4u);
    EXPECT_EQ(p.mixers->products.products[0].uuid, QStringLiteral("c1"));
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(p.mixers->products.products[size_t(i)].uuid.isEmpty());
        // Missing tags tell a blank product from one read from JSON, which would have an empty tag
        // list.
        EXPECT_FALSE(p.mixers->products.products[size_t(i)].tags);
    }

    // Inside the definition a text in place of the list reads as no rules. A text in place of the
    // whole definition is a read error, as the product test above shows.
    const ComboMixer odd = ComboMixer::fromJson(parse(R"({"mixers":"none"})"));
    EXPECT_TRUE(odd.mixers.empty());
    EXPECT_TRUE(odd.products.products.empty());
    // A bare list is accepted as the products.
    EXPECT_EQ(Products::fromJson(parse(R"([{"product":{"uuid":"z"}}])")).products.size(), 1u);
}

TEST(ErpPrice, ReadsPricesAndWritesInPairs) {
    const Price p = Price::fromJson(
        parse(R"({"priceListUuid":"L","productUuid":"P","price1":"10","netPrice3":11.6,"saleTaxes":["t1",2]})"));
    EXPECT_EQ(p.price1, 10.0);
    // The first pair and the costs fall back to 0.0 when absent, while the later numbers stay
    // empty.
    EXPECT_EQ(p.netPrice1, 0.0);
    EXPECT_EQ(p.netPrice(3), 11.6);
    EXPECT_FALSE(p.netPrice(2));
    // An index without a value, 2 or 11 here, gives an empty result and does not throw.
    EXPECT_FALSE(p.netPrice(11));
    EXPECT_EQ(p.saleTaxes, QStringList({"t1", "2"}));
    // A later price is written only when it has a value, so netPrice3 appears without price3, and
    // pair 2 is left out. The iso and the costs are written even though the input lacked them.
    EXPECT_EQ(dumpJson(p.toJson()), R"({"priceListUuid":"L","productUuid":"P","iso":"","price1":10.0,)"
                                    R"("netPrice1":0.0,"netPrice3":11.6,"costByUnit":0.0,"netCostByUnit":0.0,)"
                                    R"("saleTaxes":["t1","2"]})");
    // Absent taxes are allowed; a single text in place of the list is refused.
    EXPECT_FALSE(Price::fromJson(parse(R"({})")).saleTaxes);
    EXPECT_THROW(Price::fromJson(parse(R"({"saleTaxes":"t1"})")), JsonReadError);
}

TEST(ErpStock, CreatedFallsBackToTheReadingTime) {
    const QDateTime now(QDate(2025, 6, 1), QTime(10, 0), Qt::LocalTime);
    // The fake clock answers in UTC for 10:00 local time, so the check on created also covers the
    // conversion back to local time.
    Clock::setForTests([now] { return now.toUTC(); });
    const Stock s = Stock::fromJson(parse(R"({"uuid":"s","available":"2"})"));
    // created was set while fromJson() ran, so the clock can go back before the checks.
    Clock::setForTests({});
    EXPECT_EQ(s.created, now);
    EXPECT_EQ(s.available, 2.0);
    // The date is written as local time with milliseconds and without an offset.
    EXPECT_EQ(s.toJson()["created"], "2025-06-01T10:00:00.000");
}

// The uuid has to be present and a text: both a missing one and the number 1 fail. An absent
// priceLists member gives an empty result, but an object in its place is an error.
TEST(ErpLists, PriceListNeedsKeyAndName) {
    EXPECT_THROW(PriceList::fromJson(parse(R"({"name":"General"})")), JsonReadError);
    EXPECT_THROW(PriceList::fromJson(parse(R"({"uuid":1,"name":"General"})")), JsonReadError);
    EXPECT_FALSE(PriceList::fromJson(parse(R"({"uuid":"u","name":"n"})")).predetermined);
    EXPECT_THROW(PredeterminedPriceList::fromJson(parse(R"({})")), JsonReadError);
    EXPECT_THROW(PriceLists::fromJson(parse(R"({"priceLists":{}})")), JsonReadError);
    EXPECT_TRUE(PriceLists::fromJson(parse(R"({})")).priceLists.empty());
}

TEST(ErpLists, ImageListWritesItsListAsText) {
    const ImageList l = ImageList::fromJson(
        parse(R"({"listImages":[{"uuid":"i1","url":"a","managed":true},{"uuid":"i2","url":"b"}]})"));
    // The list is written as a string that itself holds JSON, so it has to be parsed a second time
    // to count its two images.
    const Json written = l.toJson();
    ASSERT_TRUE(written["listImages"].is_string());
    EXPECT_EQ(parseJson(written["listImages"].get<std::string>()).size(), 2u);
    // On reading, a text that is no list gives an empty list and no error.
    EXPECT_TRUE(ImageList::fromJson(parse(R"({"listImages":"x"})")).listImages.empty());
}

TEST(ErpLists, StrictnessOfTheReferenceRecords) {
    // Not a list: an empty tag list, but a failing category, department, register or option list.
    EXPECT_FALSE(TagList::fromJson(parse(R"({"tagList":{}})")).tagList);
    EXPECT_THROW(CategoryList::fromJson(parse(R"({"categoryList":{}})")), JsonReadError);
    EXPECT_THROW(DepartmentList::fromJson(parse(R"({"departmentList":"x"})")), JsonReadError);
    EXPECT_THROW(CashRegistersList::fromJson(parse(R"({"cashRegisters":1})")), JsonReadError);
    EXPECT_THROW(PaymentOptionsList::fromJson(parse(R"({"paymentOptions":{}})")), JsonReadError);
    // A tag member that is a number fails the whole answer.
    EXPECT_THROW(TagList::fromJson(parse(R"({"tagList":[{"usageCount":3}]})")), JsonReadError);
    // Department order is lenient, its categories are read as catalogue categories.
    const Department d = Department::fromJson(parse(R"({"uuid":"d","order":"4","categories":[{"nombre":"x"}]})"));
    // The order "4" is converted from text, and a category without a uuid does not make the
    // department fail.
    EXPECT_EQ(d.order, 4);
    ASSERT_EQ(d.categories.size(), 1u);
    // A null name is left out of the written category and does not appear as null.
    EXPECT_EQ(dumpJson(Category{QStringLiteral("u"), QString()}.toJson()), R"({"uuid":"u"})");
    // Payment numbers are cut to whole numbers; a text is refused.
    const PaymentOptions o = PaymentOptions::fromJson(parse(R"({"status":1.9,"paymentOptionId":7})"));
    EXPECT_EQ(o.status, 1);
    EXPECT_THROW(PaymentOptions::fromJson(parse(R"({"status":"1"})")), JsonReadError);
}

TEST(ErpLists, AgentPages) {
    const AgentsWithCreditRes r = AgentsWithCreditRes::fromJson(
        parse(R"({"agentsWithCredit":{"hasNext":true,"offset":"0","elements":[{"key":"K","uuid":"U","type":1}]}})"));
    ASSERT_TRUE(r.agentsWithCredit);
    EXPECT_EQ(r.agentsWithCredit->hasNext, true);
    ASSERT_TRUE(r.agentsWithCredit->elements);
    EXPECT_EQ(r.agentsWithCredit->elements->front().key, QStringLiteral("K"));
    // Here, unlike in a category, missing members are written too: alias and name as empty texts,
    // priceNumber as null.
    EXPECT_EQ(dumpJson(r.agentsWithCredit->elements->front().toJson()),
              R"({"alias":"","key":"K","name":"","type":1,"uuid":"U","priceNumber":null})");
    EXPECT_EQ(dumpJson(AgentsWithCreditRes{}.toJson()), R"({"agentsWithCredit":null})");
    // A list where the page object belongs fails, and so does a text for hasNext.
    EXPECT_THROW(AgentsWithCreditRes::fromJson(parse(R"({"agentsWithCredit":[]})")), JsonReadError);
    EXPECT_THROW(AgentsWithCredit::fromJson(parse(R"({"hasNext":"yes"})")), JsonReadError);
}

TEST(ErpLists, PackageQueryAnswer) {
    const ProductMixerDetails d = ProductMixerDetails::fromJson(parse(R"({
        "mixerDetails":{"products":[{"product":{"uuid":"c1"}},{"product":null}]},
        "mixers":[{"mixers":[{"productId":"c1","quantity":2}]}]})"));
    ASSERT_TRUE(d.mixerDetails && d.mixerDetails->products);
    EXPECT_EQ(d.mixerDetails->products->size(), 2u);
    // An entry with a null product keeps its place but has no product, where the package
    // definition of a Product puts a blank one.
    EXPECT_FALSE((*d.mixerDetails->products)[1].product);
    ASSERT_TRUE(d.mixers);
    // The outer "mixers" is a list of definitions, each with a "mixers" list of its own, hence the
    // two steps.
    EXPECT_EQ((*d.mixers)[0].mixers->front().quantity, 2);
}

TEST(ErpLists, ProductListWithoutAnswer) {
    // The answer for "nothing found" has two lists that are present and empty, while productList
    // is absent and therefore not written.
    const ProductList empty = ProductList::emptyAnswer();
    EXPECT_TRUE(empty.products && empty.products->empty());
    EXPECT_TRUE(empty.pricesForProducts && empty.pricesForProducts->empty());
    EXPECT_FALSE(empty.productList);
    EXPECT_EQ(dumpJson(empty.toJson()), R"({"products":[],"pricesForProducts":[]})");
    const ProductList odd = ProductList::fromJson(parse(R"({"productList":{}})"));
    // An object in place of the list reads as a present but empty list.
    EXPECT_TRUE(odd.productList && odd.productList->empty());
}
