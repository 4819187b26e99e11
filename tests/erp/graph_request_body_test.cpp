#include "erp/graph_request_body.h"

#include <QList>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

QByteArray dumped(const QString &document, const Json &variables) {
    return dumpJsonBytes(Json{{"query", document.toStdString()}, {"variables", variables}});
}

} // namespace

// The body is byte for byte the dump of {"query", "variables"}, for documents that need escaping
// and for a document asked for again (its escaped text kept) or after many others.
TEST(GraphRequestBody, IsTheDumpOfQueryAndVariables) {
    const QList<QString> documents = {
        QStringLiteral("query ($uuid: String!) {\n  tax(uuid: $uuid) { uuid rate }\n}"),
        QStringLiteral("{ a(b: \"comillas\", c: \"\\\\barra\") }\t\r\n"),
        QStringLiteral("{ ñandú(x: \"Té €\") } 😀"),
        QString(QChar(0x01)) + QStringLiteral("control") + QChar(0x1f) + QChar(0x7f),
        QString(),
    };
    const QList<Json> variables = {
        Json::object(),
        Json{{"uuids", Json::array({"a", "b"})}, {"uuid", "a"}, {"offset", 100}, {"precio", 2.5}},
        Json{{"texto", "línea\n\"dos\""}, {"nada", nullptr}, {"anidado", Json{{"b", true}}}},
    };
    for (int round = 0; round < 2; ++round) {
        for (const QString &document : documents) {
            for (const Json &vars : variables)
                EXPECT_EQ(GraphRequestBody::of(document, vars), dumped(document, vars)) << document.toStdString();
        }
    }
    for (int i = 0; i < 3 * GraphRequestBody::kKeptDocuments; ++i) {
        const QString document = QStringLiteral("{ campo%1 }").arg(i % (2 * GraphRequestBody::kKeptDocuments));
        EXPECT_EQ(GraphRequestBody::of(document, variables[1]), dumped(document, variables[1]));
    }
}
