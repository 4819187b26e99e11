#pragma once

#include "erp/velnor_error.h"
#include "erp/velnor_rest_result.h"

#include <QString>

namespace corvane {

// What is known of a sale's registration in the ERP after postVenta failed.
enum class SalePostOutcome {
    notSent, // nothing was posted (conversion failed, no token, amounts not finite, no
             // connection could be made)
    refused, // the ERP answered and refused the document: any answer but a 2xx, except a 5xx
             // that is not in the ERP's own error form
    unknown  // the post may have been registered: no answer in time, the connection lost after
             // the request may have been written, a 2xx whose body cannot be read, or a 5xx
             // whose body is not the ERP's own error form
};

// What a failed answer of the sale post says of the document (the result of a 200 or 201 is
// read by postVenta itself).
SalePostOutcome saleOutcomeOf(const VelnorRestResult &result);

// The failure of postVenta: the failure's own kind and text (unchanged), plus what is known
// of the document's fate, so that a caller never registers a sale twice.
class SalePostException : public VelnorException {
public:
    SalePostException(const VelnorException &failure, SalePostOutcome outcome)
        : VelnorException(failure)
        , m_outcome(outcome) {}

    SalePostOutcome outcome() const { return m_outcome; }
    // Safe to try again later: the ERP certainly holds no document of this post.
    bool certainlyNotRegistered() const { return m_outcome != SalePostOutcome::unknown; }

private:
    SalePostOutcome m_outcome;
};

} // namespace corvane
