#pragma once

#include <QString>

#include <exception>

namespace corvane {

// The text form of a failure caught by the article engine, as its log entries write it: the
// clients' own text forms (platform and ERP failures), "Exception: " and the message for any
// other failure with a message, the type's generic description for a cancellation.
QString syncFailureText(std::exception_ptr failure);

// True when the failure is the cancellation of the pass.
bool isCancellation(std::exception_ptr failure);

} // namespace corvane
