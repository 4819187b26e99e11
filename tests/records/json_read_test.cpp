/*
 * Exercises the shared helpers that read members out of parsed JSON, convert lists and nested
 * records, and build and encode the output. The reads take a list of keys in order of preference
 * and report errors with the key or index at which they occurred. A small record, Punto, stands in
 * for the real ones wherever a helper needs a fromJson or toJson. The write tests check which
 * nulls are dropped and that numbers JSON cannot express stop the encoding.
 */
#include "records/json_read.h"

#include "record_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;
using corvane::test::readError;

namespace {

// The smallest record the list and object helpers can work with. Its one member is optional and
// has two spellings, so it can show a fallback key, an absent value and, through a wrong kind, an
// error from inside a record.
struct Punto {
    std::optional<qint64> x;
    static Punto fromJson(const Json &json) { return {readInt(json, {"x", "X"})}; }
    // Without a value for x the result is an empty object, not one with a null.
    Json toJson() const { return withoutNulls({{"x", jsonInt(x)}}); }
};

} // namespace

// A null counts like a missing key: the search goes on to the next spelling, and only when none
// holds a value is the result empty. With id 3 and ID 7 the answer is 3; with id null it is 7.
TEST(JsonRead, KeysAreTriedInOrderAndNullPassesOn) {
    struct Case {
        const char *json;
        std::optional<qint64> expected;
    } cases[] = {
        {R"({"id":3,"ID":7})", 3},        {R"({"id":null,"ID":7})", 7}, {R"({"ID":7})", 7},
        {R"({"id":null})", std::nullopt}, {R"({})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readInt(parseJson(std::string_view(c.json)), {"id", "ID"}), c.expected) << c.json;
}

// A member is found whatever the order of the reads, with reads of other objects in between
// and after the object changed.
TEST(JsonRead, MembersAreFoundInAnyOrderOfReads) {
    Json a = parseJson(std::string_view(R"({"uno":1,"dos":2,"tres":3,"cuatro":null,"cinco":5})"));
    const Json b = parseJson(std::string_view(R"({"cinco":50,"uno":10})"));
    // The sequence jumps forwards, backwards and between the two objects, and it includes keys
    // that are missing (dos in b, seis in a). A lookup that relied on where the previous read
    // ended would give a wrong answer somewhere along it.
    const std::pair<const Json *, const char *> reads[] = {
        {&a, "uno"},   {&a, "dos"}, {&a, "tres"},  {&a, "cinco"}, {&a, "dos"},    {&b, "uno"},  {&a, "tres"},
        {&b, "cinco"}, {&a, "uno"}, {&a, "cinco"}, {&b, "dos"},   {&a, "cuatro"}, {&a, "seis"}, {&a, "cinco"},
    };
    for (const auto &[object, key] : reads) {
        SCOPED_TRACE(key);
        const auto it = object->find(key);
        // The expected value is worked out with a plain find on the object, independently of
        // readInt, with null treated as absent.
        const std::optional<qint64> expected =
            it == object->end() || it->is_null() ? std::nullopt : std::optional<qint64>(it->get<qint64>());
        EXPECT_EQ(readInt(*object, {key}), expected);
    }
    // Both members were read successfully just before, so a remembered position would now be
    // stale: cinco must be absent, dos still found, and the newly added seis visible at once.
    a.erase("cinco");
    a.erase("tres");
    EXPECT_EQ(readInt(a, {"cinco"}), std::nullopt);
    EXPECT_EQ(readInt(a, {"dos"}), 2);
    a["seis"] = 6;
    EXPECT_EQ(readInt(a, {"seis"}), 6);
    EXPECT_EQ(readInt(a, {"uno"}), 1);
}

TEST(JsonRead, StrictReadsRefuseOtherKindsNamingKeyAndKind) {
    // Each member holds a near miss for the read applied to it, such as "7" or 7.0 for an integer
    // and 1 for a boolean. The value of big is the largest unsigned 64-bit number, which does not
    // fit the signed qint64.
    const Json j = parseJson(std::string_view(
        R"({"t":5,"i":"7","r":7.0,"n":"1.5","b":1,"big":18446744073709551615,"l":"x","neg":-4,"u":12})"));
    EXPECT_EQ(readError([&] { readString(j, {"t"}); }),
              "Valor inválido en 't': se esperaba texto, llegó número entero");
    EXPECT_EQ(readError([&] { readInt(j, {"i"}); }), "Valor inválido en 'i': se esperaba número entero, llegó texto");
    EXPECT_EQ(readError([&] { readInt(j, {"r"}); }),
              "Valor inválido en 'r': se esperaba número entero, llegó número real");
    EXPECT_EQ(readError([&] { readDouble(j, {"n"}); }), "Valor inválido en 'n': se esperaba número, llegó texto");
    EXPECT_EQ(readError([&] { readBool(j, {"b"}); }),
              "Valor inválido en 'b': se esperaba booleano, llegó número entero");
    // A number that is whole but too large gets its own message, because its kind is right and
    // just its range is wrong.
    EXPECT_EQ(readError([&] { readInt(j, {"big"}); }), "Valor inválido en 'big': número entero fuera de rango");
    // The key named is the one that held the value.
    EXPECT_EQ(readError([&] {
                  readInt(j, {"missing", "i"});
              }),
              "Valor inválido en 'i': se esperaba número entero, llegó texto");
    EXPECT_EQ(readInt(j, {"neg"}), -4);
    EXPECT_EQ(readInt(j, {"u"}), 12);
    // A whole number is accepted where a real is wanted, so 12 reads as 12.0; the opposite
    // direction, 7.0 as an integer, was refused above.
    EXPECT_EQ(readDouble(j, {"u"}), 12.0);
    EXPECT_EQ(readDouble(j, {"r"}), 7.0);
}

TEST(JsonRead, ObjectListReportsTheIndexOfABadElement) {
    // There are two kinds of failure. An element that is no object is reported by the list reader
    // itself, while an error raised inside a record's fromJson keeps its own message and gets "En
    // [1]: " put in front.
    EXPECT_EQ(readError([] { readObjectList(parseJson(std::string_view(R"([{"x":1},2])")), Punto::fromJson); }),
              "Valor inválido en [1]: se esperaba objeto, llegó número entero");
    EXPECT_EQ(readError([] { readObjectList(parseJson(std::string_view(R"([{"x":1},{"x":"a"}])")), Punto::fromJson); }),
              "En [1]: Valor inválido en 'x': se esperaba número entero, llegó texto");
    EXPECT_EQ(readError([] { readObjectList(parseJson(std::string_view(R"({"x":1})")), Punto::fromJson); }),
              "Se esperaba una lista JSON, llegó objeto");
    const Json member = parseJson(std::string_view(R"({"p":[{"x":1},[]],"q":"[{\"x\":1}]","r":{}})"));
    // A list under a key puts that key before the index, so the message shows both.
    EXPECT_EQ(readError([&] { readListMember(member, {"p"}, Punto::fromJson); }),
              "Valor inválido en 'p'[1]: se esperaba objeto, llegó lista");
    // A member that is text, an object or missing gives an empty list without an error. Strictness
    // begins with the elements of a real array.
    EXPECT_TRUE(readListMember(member, {"q"}, Punto::fromJson).empty());
    EXPECT_TRUE(readListMember(member, {"r"}, Punto::fromJson).empty());
    EXPECT_TRUE(readListMember(member, {"none"}, Punto::fromJson).empty());
    // The empty object still yields a record, with x unset, so list positions match those of the
    // input.
    const auto list = readObjectList(parseJson(std::string_view(R"([{"x":1},{"X":2},{}])")), Punto::fromJson);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].x, 2);
    EXPECT_EQ(list[2].x, std::nullopt);
}

// A missing member gives an empty optional, but one of another kind is refused, which is stricter
// than readListMember. An error inside the nested record is prefixed with the member's key.
TEST(JsonRead, NestedObjectMember) {
    const Json j = parseJson(std::string_view(R"({"a":{"x":4},"b":3,"c":{"x":true}})"));
    EXPECT_EQ(readObjectMember(j, {"a"}, Punto::fromJson)->x, 4);
    EXPECT_FALSE(readObjectMember(j, {"none"}, Punto::fromJson).has_value());
    EXPECT_EQ(readError([&] { readObjectMember(j, {"b"}, Punto::fromJson); }),
              "Valor inválido en 'b': se esperaba objeto, llegó número entero");
    EXPECT_EQ(readError([&] { readObjectMember(j, {"c"}, Punto::fromJson); }),
              "En 'c': Valor inválido en 'x': se esperaba número entero, llegó booleano");
}

TEST(JsonRead, TextThatIsNotTheExpectedShape) {
    // Only the beginning is compared, since what follows the prefix depends on the details of the
    // syntax error. Searching with rfind from position 0 matches at the start alone.
    EXPECT_EQ(readError([] { parseJsonObject("{\"a\":"); }).rfind("JSON mal formado", 0), 0u);
    EXPECT_EQ(readError([] { parseJsonObject("[1]"); }), "Se esperaba un objeto JSON, llegó lista");
    EXPECT_EQ(readError([] { parseJsonArray("{}"); }), "Se esperaba una lista JSON, llegó objeto");
    EXPECT_EQ(parseJsonArray(" [ ] ").size(), 0u);
}

TEST(JsonWrite, RealsKeepTheirPointAndNullsAreDropped) {
    // The second argument names the keys whose null is kept. So b, c and h disappear and k stays.
    // A null QString in d is still a value and is written as "", unlike the empty optional in c.
    const Json j = withoutNulls({{"a", jsonReal(3.0)},
                                 {"b", jsonInt(std::nullopt)},
                                 {"c", jsonText(std::optional<QString>())},
                                 {"d", jsonText(QString())},
                                 {"e", jsonBool(false)},
                                 {"f", jsonTextList(QStringList{"1", "x"})},
                                 {"g", jsonRecords(std::vector<Punto>{{1}, {}})},
                                 {"h", jsonRecords(std::optional<std::vector<Punto>>())},
                                 {"k", Json()}},
                                {"k"});
    EXPECT_EQ(encodeJson(j), R"({"a":3.0,"d":"","e":false,"f":["1","x"],"g":[{"x":1},{}],"k":null})");
}

// JSON has no form for NaN or infinity, so the encoder has to fail instead of writing something
// else.
TEST(JsonWrite, NonFiniteRealFailsTheEncoding) {
    const Json j = {{"lista", Json::array({Json{{"precio", std::numeric_limits<double>::quiet_NaN()}}})}};
    try {
        encodeJson(j);
        // Reached only when encodeJson did not throw.
        FAIL() << "expected JsonWriteError";
    } catch (const JsonWriteError &e) {
        // The path leads through the nesting from the outside: the member, the index in its array,
        // then the member of that element.
        EXPECT_EQ(e.text(), "No se puede escribir como JSON un número no finito en 'lista'[0]'precio'");
    }
}

TEST(JsonRead, ListMemberGivenAsJsonText) {
    const Json j = parseJson(std::string_view(R"({"p":"[{\"x\":1},{\"X\":2}]","q":"[]","r":"no json","s":"{\"x\":1}",)"
                                              R"("t":"[1]"})"));
    // By default text is not looked into, even when it holds a valid list; decoding has to be
    // requested with ListText::Decode.
    EXPECT_TRUE(readListMember(j, {"p"}, Punto::fromJson).empty());
    const auto decoded = readListMember(j, {"p"}, Punto::fromJson, ListText::Decode);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[1].x, 2);
    // An empty list, text that is no JSON and text holding an object all give an empty list
    // without an error, so the caller cannot tell them apart.
    EXPECT_TRUE(readListMember(j, {"q"}, Punto::fromJson, ListText::Decode).empty());
    EXPECT_TRUE(readListMember(j, {"r"}, Punto::fromJson, ListText::Decode).empty());
    EXPECT_TRUE(readListMember(j, {"s"}, Punto::fromJson, ListText::Decode).empty());
    // Once the text has decoded to an array, its elements are checked as strictly as those of a
    // real one.
    EXPECT_EQ(readError([&] { readListMember(j, {"t"}, Punto::fromJson, ListText::Decode); }),
              "Valor inválido en 't'[0]: se esperaba objeto, llegó número entero");
}
