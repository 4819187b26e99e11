#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QString>

namespace corvane {

// The body of a GraphQL request: the compact JSON text {"query": document, "variables": variables},
// byte for byte what dumping that object gives. A pass sends the same few documents over and
// over, so the escaped text of the last documents is kept (per thread) instead of being made
// again for every request.
class GraphRequestBody {
public:
    static QByteArray of(const QString &document, const Json &variables);

    // How many escaped documents are kept; past that the kept ones are dropped.
    static constexpr qsizetype kKeptDocuments = 16;
};

} // namespace corvane
