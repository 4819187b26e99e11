#pragma once

#include <QString>

#include <exception>

namespace corvane {

// The text of a caught failure as logs, results and error texts show it: "Exception: " and the
// message for a failure raised with a message (std::exception and its kin); the type's generic
// description for CancelledSyncException; "Error desconocido" for anything else.
QString exceptionText(const std::exception &error);
QString exceptionText(std::exception_ptr error);
// The same without the "Exception: " prefix (the bare message).
QString exceptionMessage(std::exception_ptr error);

} // namespace corvane
