/*
 * Pins down how loosely typed JSON values become integers, doubles, booleans, dates and string
 * lists. The tables pair JSON text with the expected value; j() parses the text, so R"("42")" is a
 * JSON string and "42" a JSON number. An unusable value gives nullopt, or false for booleans,
 * whereas dates outside the range and malformed lists throw JsonReadError.
 */
#include "core/json/base_model.h"
#include "core/json/date_time_text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane;

namespace {

Json j(std::string_view text) {
    return parseJson(text);
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

TEST(BaseModelToInt, TableOfCases) {
    struct Case {
        const char *json;
        std::optional<qint64> expected;
    };
    // Numbers are cut towards zero, so 12.9 gives 12 and -12.9 gives -12, while 12.5 as text is
    // refused. Text may have outer spaces, a sign and a hex prefix: "-0x10" is -16. Beyond 64
    // signed bits the answer is nullopt, not a wrapped value: 9223372036854775807 passes and one
    // more fails.
    const Case cases[] = {
        {"null", std::nullopt},
        {"42", 42},
        {"-7", -7},
        {"12.9", 12},
        {"-12.9", -12},
        {"12.5", 12},
        {"true", std::nullopt},
        {"false", std::nullopt},
        {R"("42")", 42},
        {R"("  42  ")", 42},
        {R"("+5")", 5},
        {R"("-5")", -5},
        {R"("0x1F")", 31},
        {R"("0X1f")", 31},
        {R"("-0x10")", -16},
        {R"("0x")", std::nullopt},
        {R"("12.5")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("abc")", std::nullopt},
        {R"("1 2")", std::nullopt},
        {R"("12abc")", std::nullopt},
        {R"("9223372036854775807")", std::numeric_limits<qint64>::max()},
        {R"("-9223372036854775808")", std::numeric_limits<qint64>::min()},
        {R"("9223372036854775808")", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"1e300", std::nullopt},
        {"[1]", std::nullopt},
        {R"({"a":1})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BaseModel::toInt(j(c.json)), c.expected) << c.json;
}

TEST(BaseModelToDouble, TableOfCases) {
    struct Case {
        const char *json;
        std::optional<double> expected;
    };
    // Unlike toInt, this refuses hex text and accepts fractions in text, with a point as the
    // decimal mark: "12,5" fails. Texts for nan and inf, and the overflowing 1e999, give nullopt
    // instead of a non-finite number.
    const Case cases[] = {
        {"null", std::nullopt},
        {"3", 3.0},
        {"-3", -3.0},
        {"2.25", 2.25},
        {"true", std::nullopt},
        {R"("12.5")", 12.5},
        {R"("12")", 12.0},
        {R"("1e3")", 1000.0},
        {R"(" -0.5 ")", -0.5},
        {R"(".5")", 0.5},
        {R"("abc")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("12,5")", std::nullopt},
        {R"("nan")", std::nullopt},
        {R"("inf")", std::nullopt},
        {R"("1e999")", std::nullopt},
        {R"("0x10")", std::nullopt},
        {"[1.5]", std::nullopt},
        {R"({"a":1})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BaseModel::toDouble(j(c.json)), c.expected) << c.json;
}

TEST(BaseModelToBool, TableOfCases) {
    struct Case {
        const char *json;
        bool expected;
    };
    // Numbers count as true unless zero, including -1 and 0.1. Text must equal an accepted word in
    // any letter case, without trimming: "SI" is true, but " true" and the accented "sí" are
    // false. An array or object is false even when it holds true.
    const Case cases[] = {
        {"null", false},   {"true", true},        {"false", false},      {"2", true},
        {"0", false},      {"-1", true},          {"0.0", false},        {"0.1", true},
        {R"("S")", false}, {R"("N")", false},     {R"("si")", true},     {R"("SI")", true},
        {R"("Si")", true}, {R"("sí")", false},    {R"("Yes")", true},    {R"("TRUE")", true},
        {R"("1")", true},  {R"(" true")", false}, {R"("true ")", false}, {R"("0")", false},
        {R"("")", false},  {R"("no")", false},    {"[true]", false},     {R"({"a":true})", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BaseModel::toBool(j(c.json)), c.expected) << c.json;
}

TEST(BaseModelMaybeDecode, TableOfCases) {
    struct Case {
        const char *json;
        const char *expected;
    };
    // A string that holds JSON is replaced by the value inside it. Other text, including the empty
    // one, comes back unchanged, as do values that are not strings. Key order survives: b stays
    // before a.
    const Case cases[] = {
        {"null", "null"},
        {"5", "5"},
        {R"("5")", "5"},
        {R"("\"abc\"")", R"("abc")"},
        {R"("null")", "null"},
        {R"("[1,\"a\"]")", R"([1,"a"])"},
        {R"("{\"b\":1,\"a\":2}")", R"({"b":1,"a":2})"},
        {R"("2024-01-01T00:00:00Z")", R"("2024-01-01T00:00:00Z")"},
        {R"("abc")", R"("abc")"},
        {R"("")", R"("")"},
        {"[1,2]", "[1,2]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dumpJson(BaseModel::maybeDecode(j(c.json))), c.expected) << c.json;
}

TEST(BaseModelToDate, EpochNumbersAndTexts) {
    struct Case {
        const char *json;
        std::optional<QDateTime> expected;
    };
    // A whole number up to 1000000000000 is read as seconds, a larger one as milliseconds:
    // 86400000 is 1000 days, giving 1972-09-27, while 1000000000001 is 2001-09-09 01:46:40.001.
    // Negative numbers stay seconds even when large, so -8640000000000 is multiplied by 1000.
    // Numeric text follows the number rule, and an offset is converted: 10:20:30+02:00 becomes
    // 08:20:30 UTC.
    const Case cases[] = {
        {"null", std::nullopt},
        {"0", utc(1970, 1, 1)},
        {"86400", utc(1970, 1, 2)},
        {"86400000", utc(1972, 9, 27)},
        {"1000000000000", QDateTime::fromMSecsSinceEpoch(1000000000000LL * 1000, Qt::UTC)},
        {"1000000000001", utc(2001, 9, 9, 1, 46, 40, 1)},
        {"-86400", utc(1969, 12, 31)},
        {R"("86400")", utc(1970, 1, 2)},
        {R"("null")", std::nullopt},
        {R"("2024-03-05T10:20:30Z")", utc(2024, 3, 5, 10, 20, 30)},
        {R"("\"2024-03-05T10:20:30.123Z\"")", utc(2024, 3, 5, 10, 20, 30, 123)},
        {R"("2024-03-05T10:20:30+02:00")", utc(2024, 3, 5, 8, 20, 30)},
        {R"("no es fecha")", std::nullopt},
        {R"("")", std::nullopt},
        {"12.5", std::nullopt},
        {"true", std::nullopt},
        {"[86400]", std::nullopt},
        {R"({"a":1})", std::nullopt},
        {"8640000000000000", QDateTime::fromMSecsSinceEpoch(8640000000000000LL, Qt::UTC)},
        {"-8640000000000", QDateTime::fromMSecsSinceEpoch(-8640000000000000LL, Qt::UTC)},
    };
    for (const Case &c : cases) {
        const auto got = BaseModel::toDate(j(c.json));
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.json;
        if (got) {
            EXPECT_EQ(*got, *c.expected) << c.json << " -> " << got->toString(Qt::ISODateWithMs).toStdString();
            // QDateTime equality compares instants, so the UTC marking needs its own check.
            EXPECT_EQ(got->timeSpec(), c.expected->timeSpec()) << c.json;
        }
    }
}

TEST(BaseModelToDate, TextWithoutZoneIsLocal) {
    const auto got = BaseModel::toDate(Json("2024-03-05T10:20:30"));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(*got, QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::LocalTime));
}

TEST(BaseModelToDate, DateValueIsKept) {
    const QDateTime value = utc(2020, 1, 2, 3, 4, 5);
    EXPECT_EQ(BaseModel::toDate(value), value);
    EXPECT_EQ(BaseModel::toDate(QDateTime()), std::nullopt);
}

TEST(BaseModelToDate, EpochOutsideRangeIsASpanishError) {
    // The limit is 8640000000000000 ms either side of 1970. Since negatives are seconds,
    // -8640000000001 passes it once multiplied by 1000. The extreme 64-bit values must end in the
    // same error instead of overflowing.
    for (const char *json : {"8640000000000001", "-8640000000001", "9223372036854775807", "18446744073709551615",
                             "-9223372036854775808", R"("8640000000000001")"}) {
        try {
            BaseModel::toDate(j(json));
            ADD_FAILURE() << "expected JsonReadError for " << json;
        } catch (const JsonReadError &e) {
            EXPECT_TRUE(e.text().startsWith("Fecha fuera de rango")) << e.what();
        }
    }
}

TEST(BaseModelRoundTrip, EpochSecondsWrittenBackAsUtcText) {
    EXPECT_EQ(DateTimeText::write(*BaseModel::toDate(Json(86400))), "1970-01-02T00:00:00.000Z");
}

TEST(StringList, FromJson) {
    // A null inside the array becomes the text "null", but a null in place of the array gives an
    // empty list.
    EXPECT_EQ(stringListFromJson(j(R"([1,"a",null,true,1.5,"ñ"])")),
              QStringList({"1", "a", "null", "true", "1.5", "ñ"}));
    EXPECT_EQ(stringListFromJson(j("[]")), QStringList());
    EXPECT_EQ(stringListFromJson(j("null")), QStringList());
    EXPECT_THROW(stringListFromJson(j(R"("a")")), JsonReadError);
}

TEST(StringList, FromJsonString) {
    EXPECT_EQ(stringListFromJsonString(R"([1,"a"])"), QStringList({"1", "a"}));
    EXPECT_EQ(stringListFromJsonString("[]"), QStringList());
    // Here null is refused, though stringListFromJson takes it as an empty list: the text has to
    // hold an array.
    for (const char *bad : {"", "[1,", "{\"a\":1}", "\"a\"", "5", "null"}) {
        try {
            stringListFromJsonString(QString::fromUtf8(bad));
            ADD_FAILURE() << "expected JsonReadError for " << bad;
        } catch (const JsonReadError &e) {
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
}

TEST(StringList, ToJsonAndBack) {
    // Covers escaped quotes, non-ASCII letters written as they are, and an empty item that must
    // not be lost.
    const QStringList list{"a", "b \"c\"", "ñandú", ""};
    const QString text = stringListToJson(list);
    EXPECT_EQ(text, QString::fromUtf8(R"(["a","b \"c\"","ñandú",""])"));
    EXPECT_EQ(stringListFromJsonString(text), list);
    EXPECT_EQ(stringListToJson({}), "[]");
}
