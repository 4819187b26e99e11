/*
 * Builds the text shown for a caught failure. The pointer overload rethrows its argument to learn
 * the type and hands std::exception kinds to the reference overload, and exceptionMessage strips
 * the prefix they may add.
 */
#include "sync/job/exception_text.h"

#include "sync/job/cancelled_sync_exception.h"

namespace corvane {

namespace {
const QString kPrefix = QStringLiteral("Exception: ");
}

QString exceptionText(const std::exception &error) {
    if (dynamic_cast<const CancelledSyncException *>(&error))
        return QString::fromUtf8(error.what());
    const QString message = QString::fromUtf8(error.what());
    // A message that already starts with the prefix is kept, so "Exception: x" never grows a
    // second one.
    return message.startsWith(kPrefix) ? message : kPrefix + message;
}

QString exceptionText(std::exception_ptr error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return exceptionText(e);
    } catch (...) {
        return QStringLiteral("Error desconocido");
    }
}

QString exceptionMessage(std::exception_ptr error) {
    const QString text = exceptionText(error);
    return text.startsWith(kPrefix) ? text.mid(kPrefix.size()) : text;
}

} // namespace corvane
