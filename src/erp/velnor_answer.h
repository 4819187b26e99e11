#pragma once

#include "core/json/json.h"
#include "core/net/http_response.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace corvane {

// The reading of the ERP's answers that both transports do before any caller sees them, kept
// apart from the transports so it can be tested and fuzzed on its own.
class VelnorAnswer {
public:
    // REST: the data-member unwrapping. A body that is not JSON stays as it is; one nested
    // deeper than the JSON bound throws VelnorException (badAnswer).
    static QString unwrapData(const QByteArray &body);
    // GraphQL: the data object of an answer; throws VelnorException for every failure the
    // answer carries, after the console lines of a GraphQL error.
    static Json graphData(const QUrl &endpoint, const HttpResponse &response);
};

} // namespace corvane
