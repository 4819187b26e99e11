#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::test {

// One declared variable of a GraphQL operation: "$items: Int!" gives name "items",
// type "Int!", base type "Int", nonNull true, list false.
struct GraphVariable {
    QString name;
    QString type;
    QString baseType;
    bool nonNull = false;
    bool list = false;
};

// What a test server needs of a GraphQL document: the operation's declared variables, the
// root fields of its selection set (names, not aliases) and every variable it uses. Enough
// of the language for the client's documents (no fragments, directives are skipped).
struct GraphDocument {
    QString operationType; // "query" (also for the shorthand "{ ... }"), "mutation"...
    QString operationName;
    QList<GraphVariable> variables;
    QStringList rootFields;
    QStringList usedVariables; // in order of first use, without "$"

    std::optional<GraphVariable> variable(const QString &name) const;

    // Throws std::runtime_error with a short reason for a document it cannot read.
    static GraphDocument parse(const QString &document);
};

} // namespace corvane::test
