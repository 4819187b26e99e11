/*
 * Turns a caught exception into display text; the pointer form rethrows to recover the type, then
 * uses the reference form.
 */
#include "core/helpers/failure.h"

namespace corvane {

QString failureText(const std::exception &failure) {
    if (const auto *own = dynamic_cast<const Failure *>(&failure))
        return own->text();
    return QStringLiteral("Exception: ") + QString::fromUtf8(failure.what());
}

QString failureText(const std::exception_ptr &failure) {
    // Rethrowing a null pointer is undefined, hence the early empty text.
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return failureText(e);
    } catch (...) {
        return QStringLiteral("Exception: error desconocido");
    }
}

} // namespace corvane
