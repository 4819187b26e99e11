/*
 * Pins the arithmetic and the JSON forms that a sale is built from, without an ERP or a client.
 * The number tests fix how values round to cents and how they are written, and the line tests
 * build on that to spread a discount over the lines of a sale. The record tests then check the two
 * directions separately: what readers accept, default or refuse, and which empty members writers
 * drop or keep. The tests share no state, so their order does not matter.
 */
#include "erp/sale/datos_extra_venta.h"
#include "erp/sale/response_error.h"
#include "erp/sale/sale.h"
#include "erp/sale/sale_consult.h"
#include "erp/sale/sale_line_amounts.h"
#include "erp/sale/sale_numbers.h"
#include "erp/sale/sale_res.h"
#include "erp/sale/self_user.h"

#include "records/json_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace corvane {
namespace {

// Below 2^50 a double still holds the added 0.125, so the value is an exact tie that must round to
// .13. From i = 2815 (1.126e15) doubles are 0.25 apart, the eighth is lost and the expected cents
// are .00.
double x1e(int i) {
    return double(i) * 4e11 + 0.125; // large amounts, up to the fallback of the exact path
}

// The pair 0.125 and -0.125 is exact in binary, so it shows the tie rule itself: both move away
// from zero. Results are compared with ==, so roundTo must return the very double that the literal
// on the right denotes.
TEST(SaleNumbersTest, TwoDecimalRoundingGoesHalfAwayFromZero) {
    struct Case {
        double in;
        double out;
    };
    for (const Case &c :
         {Case{0.125, 0.13}, Case{-0.125, -0.13}, Case{12.345, 12.35}, Case{2.5, 2.5}, Case{66.666666, 66.67},
          Case{33.333333, 33.33}, Case{20.001, 20.0}, Case{9.999, 10.0}, Case{0.005, 0.01}, Case{0.0, 0.0}})
        EXPECT_EQ(SaleNumbers::roundTo(c.in), c.out) << c.in;
}

// Ties such as 0.375 go up because the double holds them exactly, while 1.005 goes down because
// the stored value lies below the half. Scaling by 100 first could turn 1.005 into a false tie, so
// the text must come from the stored value.
TEST(SaleNumbersTest, FixedTwoDecimalsRoundTheExactBinaryValue) {
    struct Case {
        double in;
        const char *out;
    };
    for (const Case &c : {Case{12.5, "12.50"}, Case{0.125, "0.13"}, Case{0.375, "0.38"}, Case{-0.125, "-0.13"},
                          Case{1.005, "1.00"}, // stored as 1.00499999999999989...
                          Case{2.675, "2.67"}, // stored as 2.67499999999999982...
                          Case{120.0, "120.00"}, Case{9.999, "10.00"}, Case{99.995, "100.00"}, Case{0.0, "0.00"},
                          Case{1234567.891, "1234567.89"}, Case{1e-300, "0.00"}})
        EXPECT_EQ(SaleNumbers::fixed2(c.in), QString::fromLatin1(c.out)) << c.in;
}

// The exact decimal expansion of the double, rounded half up on the magnitude.
QString referenceFixed2(double x) {
    // The largest double has 309 integer digits; with the point, 1100 decimals and the terminator
    // that makes 1411 characters, so 1500 is enough.
    std::vector<char> buffer(1500);
    // A double has at most 1074 decimals, so 1100 print it in full and snprintf has nothing left
    // to round. The sign is put back at the end.
    std::snprintf(buffer.data(), buffer.size(), "%.1100f", std::fabs(x));
    std::string digits(buffer.data());
    const std::size_t point = digits.find('.');
    std::string number = digits.substr(0, point) + digits.substr(point + 1, 2);
    // The third decimal alone decides: with the digits exact, 5 or more there means at least half
    // a cent. 1.005 prints as 1.00499..., so its 4 leaves 1.00.
    if (digits[point + 3] >= '5') {
        int i = int(number.size()) - 1;
        // Carries the extra cent through trailing nines. For 9.999 the digits 999 become 000, i
        // drops below zero and a leading 1 gives 1000, which the next step splits into 10.00.
        while (i >= 0 && number[std::size_t(i)] == '9')
            number[std::size_t(i--)] = '0';
        if (i < 0)
            number.insert(number.begin(), '1');
        else
            ++number[std::size_t(i)];
    }
    std::string text = number.substr(0, number.size() - 2) + "." + number.substr(number.size() - 2);
    // Negative zero is not less than zero, so it gets no sign. The caller does pass it: -ties is
    // -0.0 for i = 0, and the expected text is 0.00.
    if (x < 0)
        text.insert(text.begin(), '-');
    return QString::fromStdString(text);
}

TEST(SaleNumbersTest, FixedTwoDecimalsAgreeWithTheExactExpansion) {
    // The fixed seed repeats the same amounts in each run with the same library, so a failure can
    // be reproduced.
    std::mt19937_64 random(20250331);
    std::uniform_real_distribution<double> amounts(-100000.0, 100000.0);
    for (int i = 0; i < 5000; ++i) {
        // i = 3 gives 0.375, an exact tie. i = 4 gives 0.505, which binary cannot hold, so the
        // stored bits decide on which side of the half it falls.
        const double ties = double(i) / 8.0 + 0.005 * double(i % 3); // k/8 and near-half cents
        const double thousandths = double(i) / 1000.0;
        for (double x : {amounts(random), ties, -ties, thousandths, x1e(i)})
            ASSERT_EQ(SaleNumbers::fixed2(x), referenceFixed2(x)) << x;
    }
}

TEST(SaleNumbersTest, RealTextsAreShortestWithAFractionalPart) {
    EXPECT_EQ(SaleNumbers::realText(2.0), QStringLiteral("2.0"));
    EXPECT_EQ(SaleNumbers::realText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(SaleNumbers::realText(0.1), QStringLiteral("0.1"));
    // The sum is a different double from 0.3 and needs 17 digits to be read back unchanged;
    // shortest means no digit beyond what that requires.
    EXPECT_EQ(SaleNumbers::realText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(SaleNumbers::realText(66.67), QStringLiteral("66.67"));
    EXPECT_EQ(SaleNumbers::realText(std::numeric_limits<double>::infinity()), QStringLiteral("Infinity"));
    EXPECT_EQ(SaleNumbers::realText(std::nan("")), QStringLiteral("NaN"));
}

// pt and it are totals of the line, the price before tax and the tax. An empty optional leaves the
// member unset, which the amounts treat differently from zero.
VentaDetalle line(std::optional<double> pt, std::optional<double> it, std::optional<double> q, bool envio = false) {
    VentaDetalle d;
    d.precioTotal = pt;
    d.impuestoTotal = it;
    d.cantidad = q;
    d.isArtEnvio = envio;
    return d;
}

TEST(SaleLineMathTest, TheDiscountIsSpreadOverTheLinesThatAreNotShipping) {
    const std::vector<VentaDetalle> lines{line(86.21, 13.79, 1), line(43.10, 6.90, 1), line(99.0, 0.0, 1, true)};
    // 86.21 + 13.79 + 43.10 + 6.90 = 150. The shipping line's 99 stays out, otherwise the other
    // lines would not absorb the whole discount.
    const double base = SaleLineMath::discountBase(lines);
    EXPECT_EQ(base, 150.0);
    // The share is the line's percentage of the base: 100 of 150 is 66.67. Of a discount of 30
    // that is 20.001, rounded to 20.0, and 33.33 percent is 9.999, rounded to 10.0, so the two
    // lines together give back exactly 30.
    const SaleLineAmounts a = SaleLineMath::lineAmounts(lines[0], 30.0, base);
    const SaleLineAmounts b = SaleLineMath::lineAmounts(lines[1], 30.0, base);
    const SaleLineAmounts envio = SaleLineMath::lineAmounts(lines[2], 30.0, base);
    EXPECT_EQ(a.share, 66.67);
    EXPECT_EQ(b.share, 33.33);
    EXPECT_EQ(a.lineDiscount, 20.0);
    EXPECT_EQ(b.lineDiscount, 10.0);
    EXPECT_EQ(a.unit, 80.0);
    EXPECT_EQ(b.amount, 40.0);
    EXPECT_EQ(envio.share, 0.0);
    EXPECT_EQ(envio.lineDiscount, 0.0);
    EXPECT_EQ(envio.unit, 99.0);
}

TEST(SaleLineMathTest, QuantitiesDivideAndMultiplyAndZeroesGiveNonFiniteAmounts) {
    // The amount is the rounded unit times the quantity: 10 / 3 gives 3.33, and 3.33 * 3 gives
    // 9.99 rather than the original 10.
    const SaleLineAmounts three = SaleLineMath::lineAmounts(line(10.0, 0.0, 3), std::nullopt, 10.0);
    EXPECT_EQ(three.unit, 3.33);
    EXPECT_EQ(three.amount, 9.99);
    // A missing quantity counts as 1 when the unit price is divided out and as 0 when the amount
    // is multiplied, hence a unit of 50 with an amount of 0.
    const SaleLineAmounts none = SaleLineMath::lineAmounts(line(40.0, 10.0, std::nullopt), std::nullopt, 50.0);
    EXPECT_EQ(none.unit, 50.0);
    EXPECT_EQ(none.amount, 0.0);
    EXPECT_FALSE(std::isfinite(SaleLineMath::lineAmounts(line(10.0, 0.0, 0), std::nullopt, 10.0).amount));
    // A positive discount while every line is shipping: S is 0 and only shipping lines exist,
    // so nothing divides by it; a non-shipping line over S = 0 does.
    EXPECT_FALSE(std::isfinite(SaleLineMath::lineAmounts(line(0.0, 0.0, 1), 5.0, 0.0).unit));
}

TEST(ResponseErrorTest, OneErrorTextFromTheBody) {
    struct Case {
        const char *body;
        std::optional<QString> error;
    };
    // The first page entry that is not blank wins and is trimmed. With no text at all the code
    // supplies one: a name if it has one, as 422 does, else its digits, as 418 does. A code of 0
    // or one that is not a number gives no error.
    const Case cases[] = {
        {R"({"code":422,"message":" ","description":"","page":[" ","  Falta el cliente  "]})",
         QStringLiteral("Falta el cliente")},
        {R"({"code":422,"message":"","description":"","page":[]})", QStringLiteral("UnprocessableEntity")},
        {R"({"code":0})", std::nullopt},
        {R"({"code":"404"})", QStringLiteral("NotFound")},
        {R"({"code":418})", QStringLiteral("418")},
        {R"({"code":500,"page":"[]","description":" Sin conexión "})", QStringLiteral("Sin conexión")},
        {R"({"code":400,"message":"Solicitud inválida"})", QStringLiteral("Solicitud inválida")},
        {R"({"code":"abc","message":null})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resErrorFromJson(QString::fromUtf8(c.body)).getError(), c.error) << c.body;
    // page may arrive as the text of a list, like "[]" above, but other text throws, and so does a
    // body that is not an object.
    EXPECT_THROW(resErrorFromJson(QStringLiteral(R"({"page":"nada"})")), JsonReadError);
    EXPECT_THROW(resErrorFromJson(QStringLiteral("[1]")), JsonReadError);
    // Members that were absent are written back as empty strings, and the number in page comes
    // back as text.
    EXPECT_EQ(dumpJson(resErrorFromJson(QStringLiteral(R"({"code":401,"page":[1,"a"]})")).toJson()),
              R"({"code":401,"message":"","description":"","page":["1","a"]})");
}

TEST(SaleRecordsTest, WritersDropOrKeepEmptyMembersAsTheWireWants) {
    ProductSale plain;
    plain.uuid = QStringLiteral("u");
    plain.quantity = QStringLiteral("1.0");
    const Json written = plain.toJson();
    // Unset optional members of a product are left out, whereas Employee below writes each unset
    // member as null.
    EXPECT_FALSE(written.contains("taxesIds"));
    EXPECT_FALSE(written.contains("detail"));
    EXPECT_FALSE(written.contains("purchasePriceTax"));
    EXPECT_EQ(dumpJson(Payment{QStringLiteral("CASH"), QStringLiteral("10.00")}.toJson()),
              R"({"paymentId":"CASH","amount":"10.00"})");
    EXPECT_EQ(dumpJson(Employee{}.toJson()),
              R"({"uuid":null,"name":null,"email":null,"position":null,"phoneNumbers":null})");
    Sale sale;
    sale.total = 150;
    sale.decimals = 2;
    // Whole numbers keep a fractional part, so 150 is written as 150.0, and empty lists stay in
    // the document as [].
    EXPECT_EQ(saleToJson(sale), QStringLiteral(R"({"decimals":2.0,"total":150.0,"products":[],"payments":[]})"));
    sale.total = std::numeric_limits<double>::infinity();
    // JSON has no form for infinity, so a non-finite amount, such as a quantity of 0 produces,
    // stops here instead of reaching the wire.
    EXPECT_THROW(saleToJson(sale), JsonWriteError);
    EXPECT_EQ(saleCancelToJson(SaleCancel{QStringLiteral("d1"), QString()}),
              QStringLiteral(R"({"uuid":"d1","cashRegisterUuid":""})"));
}

TEST(SaleRecordsTest, AnswersReadWithTheirDefaultsAndKinds) {
    // This reader converts between kinds: the number 77 becomes text and the text "17" a number. A
    // null decimals is treated like an absent one and takes the default 2.
    const SaleConsult consult = SaleConsult::fromJson(parseJson(std::string_view(
        R"({"id":77,"branchId":"17","uuid":"d-1","total":"150.5","status":"CANCELED","decimals":null})")));
    EXPECT_EQ(consult.id, QStringLiteral("77"));
    EXPECT_EQ(consult.branchId, 17);
    EXPECT_EQ(consult.type, QStringLiteral("SALE"));
    EXPECT_EQ(consult.timeZone, QStringLiteral("America/Mexico_City"));
    EXPECT_EQ(consult.isoCurrency, QStringLiteral("MXN"));
    EXPECT_EQ(consult.decimals, 2.0);
    EXPECT_EQ(consult.total, 150.5);
    EXPECT_TRUE(consult.isCancelled());
    // A branch that is not a number leaves the member empty instead of failing the whole answer.
    EXPECT_FALSE(SaleConsult::fromJson(parseJson(std::string_view(R"({"branchId":"sucursal"})"))).branchId);
    EXPECT_FALSE(SaleConsultRes::fromJson(parseJson(std::string_view(R"({"generatedV2":null})"))).generatedV2);
    EXPECT_THROW(SaleConsultRes::fromJson(parseJson(std::string_view(R"({"generatedV2":"x"})"))), JsonReadError);

    const SaleRes res = saleResFromJson(QStringLiteral(R"({"id":"DOC-1","status":"OK"})"));
    EXPECT_EQ(res.id, QStringLiteral("DOC-1"));
    EXPECT_FALSE(res.serieFolio);
    // Unlike SaleConsult, this reader does not convert a numeric id; it throws.
    EXPECT_THROW(saleResFromJson(QStringLiteral(R"({"id":5})")), JsonReadError);
    EXPECT_THROW(saleResFromJson(QStringLiteral("no es json")), JsonReadError);

    const SelfUser user = selfUserFromJson(QStringLiteral(
        R"({"uuid":"u1","firstName":"Ana","alias":"Ana L.","status":1,"accountMail":"a@b.mx","admin":false,)"
        R"("phoneNumbers":[{"phoneType":"MOBILE","phoneCode":"52","phoneNumber":"55"}]})"));
    EXPECT_EQ(user.alias, QStringLiteral("Ana L."));
    ASSERT_TRUE(user.phoneNumbers);
    EXPECT_EQ(user.phoneNumbers->front().phoneNumber, QStringLiteral("55"));
    // The written form is not the one that was read: firstName goes out as first_name, an absent
    // last name as null, and the mail, the admin flag and the phones are left out.
    EXPECT_EQ(dumpJson(user.toJson()),
              R"({"uuid":"u1","first_name":"Ana","last_name":null,"alias":"Ana L.","status":1})");
    EXPECT_THROW(selfUserFromJson(QStringLiteral(R"({"admin":"si"})")), JsonReadError);
    EXPECT_THROW(selfUserFromJson(QStringLiteral(R"({"status":"1"})")), JsonReadError);

    // A taxList of the wrong kind is read as absent, so the units beside it stay usable.
    const DatosExtraVenta extra = DatosExtraVenta::fromJson(
        parseJson(std::string_view(R"({"unitList":[{"uuid":"un-1","shortName":"PZA"}],"taxList":"no"})")));
    ASSERT_TRUE(extra.unitList);
    EXPECT_EQ(extra.unitList->front().shortName, QStringLiteral("PZA"));
    EXPECT_EQ(extra.unitList->front().name, QString());
    EXPECT_FALSE(extra.taxList);
}

} // namespace
} // namespace corvane
