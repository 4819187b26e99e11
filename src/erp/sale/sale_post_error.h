#pragma once

#include "erp/velnor_error.h"

#include <QString>

namespace corvane {

// What is known of a sale's registration in the ERP after postVenta failed.
enum class SalePostOutcome {
    notSent, // nothing was posted (conversion failed, no token, amounts not finite)
    refused, // the ERP answered and refused the document (a 4xx answer other than 409)
    unknown  // the post may have been registered: no answer, a time-out, a 5xx, a 409, or an
             // answer of success whose folio could not be read
};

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
