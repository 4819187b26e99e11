#include "core/json/base_model.h"
#include "core/json/json.h"
#include "core/net/http_redaction.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvane;

namespace {

std::string nested(int depth, char open, char close, const std::string &inner = "1") {
    std::string text;
    text.reserve(size_t(depth) * 2 + inner.size());
    for (int i = 0; i < depth; ++i) {
        text += open;
        if (open == '{')
            text += "\"a\":";
    }
    text += inner;
    text.append(size_t(depth), close);
    return text;
}

// An answer of about 10 KB nested 3,000 deep: enough to overflow a stack through recursion.
std::string deepAnswer() {
    std::string text = nested(3000, '[', ']');
    EXPECT_GE(text.size(), 6000u);
    EXPECT_LE(text.size(), 12000u);
    return text;
}

} // namespace

TEST(JsonDepth, RemoteTextsDeeperThanTheBoundAreRefusedAtParseTime) {
    struct Case {
        const char *name;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"3000 listas", deepAnswer(), false},
        {"3000 objetos", nested(3000, '{', '}'), false},
        {"256 listas", nested(kMaxJsonDepth, '[', ']'), true},
        {"257 listas", nested(kMaxJsonDepth + 1, '[', ']'), false},
        {"256 objetos", nested(kMaxJsonDepth, '{', '}'), true},
        {"corchetes dentro de textos", "[\"" + std::string(3000, '[') + "\\\"[[[\"]", true},
        {"malformado y profundo", std::string(5000, '['), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tryParseJson(c.text).has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_NO_THROW(parseJson(c.text));
            continue;
        }
        try {
            parseJson(c.text);
            ADD_FAILURE() << "expected JsonReadError";
        } catch (const JsonReadError &e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("JSON demasiado anidado"))) << e.what();
        }
    }
}

TEST(JsonDepth, RecursiveReadersNeverWalkADeepAnswer) {
    const QString deep = QString::fromStdString(deepAnswer());
    // Redaction of a logged body: not JSON it can accept, so the text form is redacted instead.
    const QString redacted = HttpRedaction::redactText(deep + QStringLiteral(" token=abc"));
    EXPECT_TRUE(redacted.endsWith(QStringLiteral("token=***")));
    // A JSON member holding JSON text is decoded only within the bound.
    const Json holder = Json(deepAnswer());
    EXPECT_EQ(BaseModel::maybeDecode(holder), holder);
    EXPECT_THROW(stringListFromJsonString(deep), JsonReadError);

    // A value built deeper than the bound is shown masked below it, never walked further.
    Json value = Json::array();
    Json *cursor = &value;
    for (int i = 0; i < kMaxJsonDepth + 10; ++i) {
        cursor->push_back(Json::array());
        cursor = &cursor->back();
    }
    const std::string shown = dumpJson(HttpRedaction::redactJson(value));
    EXPECT_NE(shown.find("\"***\""), std::string::npos);
}
