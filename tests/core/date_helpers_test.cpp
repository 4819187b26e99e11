/*
 * Checks the date text for display, with a two-digit year and minutes, and the compact yyyyMMdd
 * form.
 */
#include "core/helpers/date_helpers.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

TEST(DateHelpers, GetStringDate) {
    // The seconds are cut, not rounded: 14:07:59 stays 14:07.
    EXPECT_EQ(DateHelpers::getStringDate(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 59))), "05/03/24  14:07");
    // Shown in the date's own zone.
    EXPECT_EQ(DateHelpers::getStringDate(QDateTime(QDate(2009, 12, 31), QTime(0, 5), Qt::UTC)), "31/12/09  00:05");
    // An invalid date gives an empty text.
    EXPECT_EQ(DateHelpers::getStringDate(QDateTime()), QString());
}

TEST(DateHelpers, SimpleDate) {
    EXPECT_EQ(DateHelpers::simpleDate(QDate(2024, 3, 5)), "20240305");
    const QString today = DateHelpers::simpleDate();
    EXPECT_TRUE(today == QDate::currentDate().toString("yyyyMMdd") ||
                today == QDate::currentDate().addDays(-1).toString("yyyyMMdd")); // midnight race
}

} // namespace
