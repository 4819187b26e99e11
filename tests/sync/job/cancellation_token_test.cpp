/*
 * Checks that a cancellation token stays quiet until it is cancelled and then throws its own
 * reason at each check, and that exceptions turn into the expected log text. Every test builds its
 * own token or exception and runs without an event loop, so nothing is shared and the order of the
 * tests does not matter.
 */
#include "sync/job/cancellation_token.h"
#include "sync/job/cancelled_sync_exception.h"
#include "sync/job/exception_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane {
namespace {

TEST(CancellationTokenTest, FreshTokenPassesAndACancelledOneRaisesItsReasonForEver) {
    CancellationToken token(QStringLiteral("Sync cancelada por el usuario"));
    EXPECT_FALSE(token.isCancelled());
    EXPECT_NO_THROW(token.throwIfCancelled());

    token.cancel();
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
    // Two rounds, because throwing must not use up the cancelled state: a later check has to stop
    // the work as well.
    for (int i = 0; i < 2; ++i) {
        try {
            token.throwIfCancelled();
            FAIL() << "no exception";
        } catch (const CancelledSyncException &e) {
            EXPECT_EQ(e.reason(), QStringLiteral("Sync cancelada por el usuario"));
        }
    }
    EXPECT_EQ(token.reason(), QStringLiteral("Sync cancelada por el usuario"));
}

TEST(CancellationTokenTest, TheExceptionIsCaughtByCatchAllsButItsTextNamesTheTypeNotTheReason) {
    CancellationToken token(QStringLiteral("Tarea cancelada"));
    token.cancel();
    bool caughtAsException = false;
    try {
        token.throwIfCancelled();
    } catch (const std::exception &e) {
        caughtAsException = true;
        // The reason is not part of what(), so a handler for std::exception cannot show it; code
        // that needs it has to catch CancelledSyncException and call reason().
        EXPECT_STREQ(e.what(), "CancelledSyncException");
        EXPECT_EQ(exceptionText(e), QStringLiteral("CancelledSyncException"));
    }
    EXPECT_TRUE(caughtAsException);
}

TEST(ExceptionTextTest, MessagesGetTheExceptionPrefixOnce) {
    EXPECT_EQ(exceptionText(std::make_exception_ptr(std::runtime_error("La venta 7 no tiene detalles"))),
              QStringLiteral("Exception: La venta 7 no tiene detalles"));
    EXPECT_EQ(exceptionText(std::make_exception_ptr(std::runtime_error("Exception: ya lo tiene"))),
              QStringLiteral("Exception: ya lo tiene"));
    EXPECT_EQ(exceptionMessage(std::make_exception_ptr(std::runtime_error("sin prefijo"))),
              QStringLiteral("sin prefijo"));
    // A thrown int has no what() to read, so a fixed text stands in.
    EXPECT_EQ(exceptionText(std::make_exception_ptr(42)), QStringLiteral("Error desconocido"));
    EXPECT_EQ(exceptionText(std::exception_ptr()), QString());
}

} // namespace
} // namespace corvane
