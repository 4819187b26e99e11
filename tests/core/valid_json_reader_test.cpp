#include "core/json/json.h"
#include "core/json/valid_json_reader.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

using namespace corvane;

namespace {

// Same kinds node by node and the same text. An integer zero may be unsigned on one side
// and signed on the other ("-0"): both read and write as 0.
bool sameTree(const Json &a, const Json &b) {
    if (a.is_number_integer() && b.is_number_integer() && a == 0 && b == 0)
        return true;
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        auto i = a.begin();
        auto j = b.begin();
        for (; i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !sameTree(i.value(), j.value()))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (!sameTree(a[k], b[k]))
                return false;
        return true;
    }
    return dumpJson(a) == dumpJson(b);
}

std::string nested(int depth) {
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

} // namespace

// Every text reads as nlohmann alone reads it: the same value, kinds and member order, or the
// same refusal with the same message. The fast reader takes only what nlohmann takes.
TEST(ValidJsonReader, ReadsEveryTextAsTheJsonReaderDoes) {
    struct Case {
        const char *name;
        std::string text;
        bool fast; // taken by the fast reader
    };
    const Case cases[] = {
        {"artículo",
         R"({"id":7,"clave":"A-1","precio_Base":129.9,"peso":"0.750","activo":true,"padre":null,)"
         R"("imagenes":[],"etiquetas":["tg-1","Navidad"],"existencias":{"W1":14,"W2":-3}})",
         true},
        {"reales con punto", R"([1.0,-0.0,2.5e3,1e-400,4.9e-324,2.2250738585072014e-308])", true},
        {"enteros", R"([0,-1,9223372036854775807,-9223372036854775808,18446744073709551615])", true},
        {"cero con signo", "-0", true},
        {"textos y escapes", R"(["\u00e1\u00f1","😀","\ud83d\ude00","\"\\\/\b\f\n\r\t","\u0000"])", true},
        {"UTF-8 en textos", "[\"Lápiz número 2\",\"日本\"]", true},
        {"clave repetida: primer lugar, último valor", R"({"a":1,"b":2,"a":{"c":3}})", true},
        {"valores sueltos", R"("solo")", true},
        {"espacios alrededor", " \r\n\t{ \"a\" : [ 1 , 2 ] } \n", true},
        {"256 niveles", nested(kMaxJsonDepth), true},
        {"entero de más de 64 bits", "18446744073709551616", false},
        {"negativo de más de 64 bits", "-9223372036854775809", false},
        {"real fuera de rango", "1e400", false},
        {"real fuera de rango dentro de un objeto", R"({"precio":-1e400})", false},
        {"marca de orden de bytes", "\xEF\xBB\xBF{\"a\":1}", false},
        {"257 niveles", nested(kMaxJsonDepth + 1), false},
        {"texto cortado", R"({"a":)", false},
        {"coma de más", "[1,]", false},
        {"dos valores", "{}{}", false},
        {"basura detrás", "{} x", false},
        {"vacío", "", false},
        {"sustituto suelto", R"("\ud800")", false},
        {"UTF-8 inválido", "\"\xC3\x28\"", false},
        {"control sin escapar", "\"a\tb\"", false},
        {"cero a la izquierda", "01", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Json> fast = readValidJson(c.text);
        EXPECT_EQ(fast.has_value(), c.fast);

        // nlohmann's own verdict; a number beyond the reals throws even without exceptions.
        Json reference;
        std::string refusal;
        try {
            reference = Json::parse(c.text);
        } catch (const Json::exception &e) {
            refusal = std::string("JSON mal formado: ") + e.what();
        }
        const bool tooDeep = jsonNestsDeeperThan(c.text, kMaxJsonDepth);
        const bool accepted = refusal.empty() && !tooDeep;
        const std::optional<Json> read = tryParseJson(c.text);
        ASSERT_EQ(read.has_value(), accepted);
        if (fast) {
            EXPECT_TRUE(accepted) << "taken by the fast reader alone";
            EXPECT_TRUE(sameTree(*fast, reference)) << dumpJson(*fast) << " / " << dumpJson(reference);
        }
        if (accepted) {
            EXPECT_TRUE(sameTree(*read, reference));
            EXPECT_TRUE(sameTree(parseJson(c.text), reference));
            continue;
        }
        const std::string expected = tooDeep ? std::string("JSON demasiado anidado") : refusal;
        try {
            (void)parseJson(c.text);
            ADD_FAILURE() << "expected JsonReadError";
        } catch (const JsonReadError &e) {
            // (The message is carried as Spanish text: bytes that are not UTF-8 are replaced.)
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(expected))) << e.what();
        }
    }
}

// A text larger than what a thread's parser keeps is read the same, by a parser of its own.
TEST(ValidJsonReader, ReadsALargeTextWhole) {
    Json page = Json::array();
    for (int i = 0; i < 4000; ++i)
        page.push_back(Json{{"clave", "K" + std::to_string(i)}, {"precio", 10.5 + i}, {"existencia", i}});
    const std::string text = dumpJson(page);
    ASSERT_GT(text.size(), std::size_t(128) << 10);
    const std::optional<Json> read = readValidJson(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(sameTree(*read, Json::parse(text)));
    // The thread's own parser still reads small texts afterwards.
    EXPECT_TRUE(sameTree(*readValidJson(R"({"a":[1,2.0,"x"]})"), Json::parse(R"({"a":[1,2.0,"x"]})")));
}
