#pragma once

#include "erp/velnor_error.h"

#include <QString>

#include <optional>

namespace corvane {

// The (error text, result) pair of the ERP facade. `error` is "" (article operations) or
// absent (list operations) on success, and the failure's text form on failure. `errorKind`
// and `subQuery` say what failed, for decisions that must not be taken on a text.
template <typename T> struct ErpResult {
    std::optional<QString> error;
    T result{};
    ErpErrorKind errorKind = ErpErrorKind::none;
    // The failure came from a follow-up query (a tax of the article), not from the main query.
    bool subQuery = false;

    bool failed() const { return error.has_value() && !error->isEmpty(); }
    // The ERP itself refused the main query with GraphQL errors in its answer: the only
    // failure after which an article lookup may count the article as deleted in the ERP.
    bool erpRefusedQuery() const { return failed() && errorKind == ErpErrorKind::graphqlErrors && !subQuery; }
};

} // namespace corvane
