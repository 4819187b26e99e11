/*
 * Checks that written JSON keeps insertion order and the point of whole reals, and that cut-off
 * text raises JsonReadError.
 */
#include "core/json/json.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(Json, KeepsKeyOrderAndRealPoint) {
    Json j;
    j["z"] = 1;
    j["a"] = 2.0;
    EXPECT_EQ(dumpJson(j), R"({"z":1,"a":2.0})");
}

TEST(Json, MalformedTextGivesSpanishError) {
    try {
        parseJson(std::string_view("{\"a\":"));
        FAIL() << "expected JsonReadError";
    } catch (const JsonReadError &e) {
        EXPECT_TRUE(e.text().startsWith("JSON mal formado"));
    }
}
