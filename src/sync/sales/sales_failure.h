#pragma once

#include <QString>

#include <exception>

namespace corvane {

// The text form of a failure on the sales side: the ERP client's own text for its failures,
// Failure::text() for the cloud clients' failures, otherwise "Exception: " and the message.
QString salesFailureText(const std::exception_ptr &failure);

} // namespace corvane
