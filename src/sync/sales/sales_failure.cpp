/*
 * Turns a captured exception into text by rethrowing it and letting the handler for its type
 * choose the wording; types without a handler of their own go to exceptionText().
 */
#include "sync/sales/sales_failure.h"

#include "sync/job/exception_text.h"
#include "sync/sales/sales_store.h"

#include "core/helpers/failure.h"
#include "core/json/json.h"
#include "erp/velnor_error.h"

namespace corvane {

QString salesFailureText(const std::exception_ptr &failure) {
    // std::rethrow_exception needs a non-null pointer, so "no failure" gives an empty text first.
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const VelnorException &e) {
        return e.text();
    } catch (const Failure &e) {
        return e.text();
    } catch (const SalesStoreError &e) {
        return QStringLiteral("Exception: ") + e.message();
    } catch (const JsonReadError &e) {
        return QStringLiteral("Exception: ") + e.text();
    } catch (...) {
        return exceptionText(std::current_exception());
    }
}

} // namespace corvane
