/*
 * Checks the parser that splits GraphQL text into operation, declared variables, root fields and
 * used variables, and that throws std::runtime_error on text it cannot read.
 */
#include "support/graphql_document.h"

#include <gtest/gtest.h>

using namespace corvane::test;

TEST(GraphDocument, ReadsDeclarationsRootFieldsAndUsedVariables) {
    const GraphDocument d = GraphDocument::parse(
        QStringLiteral("query Named($uuids: [String!]!, $n: Int = 3, $flag: Boolean) {\n"
                       "  alias: products(uuids: $uuids, filter: {n: $n, list: [$n, \"$no\"]}) { uuid mixers { id } }\n"
                       "  # a comment with $nothing\n"
                       "  other @include(if: $flag) { x }\n"
                       "}"));
    EXPECT_EQ(d.operationType, QStringLiteral("query"));
    EXPECT_EQ(d.operationName, QStringLiteral("Named"));
    ASSERT_EQ(d.variables.size(), 3);
    EXPECT_EQ(d.variables[0].type, QStringLiteral("[String!]!"));
    EXPECT_TRUE(d.variables[0].list);
    EXPECT_TRUE(d.variables[0].nonNull);
    EXPECT_EQ(d.variables[0].baseType, QStringLiteral("String"));
    EXPECT_FALSE(d.variables[2].nonNull);
    // The field name counts and not its alias, and nested fields such as uuid or x are left out.
    EXPECT_EQ(d.rootFields, QStringList({"products", "other"}));
    // $n is used twice but listed once. $no sits in a string and $nothing in a comment, so neither
    // is a use.
    EXPECT_EQ(d.usedVariables, QStringList({"uuids", "n", "flag"}));

    const GraphDocument shorthand = GraphDocument::parse(QStringLiteral("{ tagList { uuid } }"));
    EXPECT_EQ(shorthand.rootFields, QStringList{QStringLiteral("tagList")});
    EXPECT_TRUE(shorthand.variables.isEmpty());

    // In turn: an unclosed brace, a declaration without its colon, a second unnamed operation and
    // an unclosed string.
    for (const char *bad : {"query { a ", "query ($x Int) { a }", "{ a } { b }", "query { a(b: \"x) }"})
        EXPECT_THROW(GraphDocument::parse(QString::fromUtf8(bad)), std::runtime_error) << bad;
}
