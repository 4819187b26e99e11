/*
 * Pins down which date texts are read, how values are written, and that a written value reads back
 * unchanged. A text without an offset becomes local time, while one with Z or a numeric offset
 * becomes the matching UTC value. The time spec is compared separately because QDateTime values
 * for the same instant are equal even when their specs differ.
 */
#include "core/json/date_time_text.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}
} // namespace

TEST(DateTimeTextParse, AcceptedForms) {
    struct Case {
        const char *text;
        QDateTime expected;
    };
    // Offsets are subtracted to reach UTC: 10:20:30-0530 is 15:50:30, and 01:00:00+05 falls on the
    // day before at 20:00. A fraction is padded on the right (.5 is 500 ms) and cut after three
    // digits (.999999 is 999 ms).
    const Case cases[] = {
        {"2024-03-05", local(2024, 3, 5)},
        {"20240305", local(2024, 3, 5)},
        {"2024-03-05T10:20", local(2024, 3, 5, 10, 20)},
        {"2024-03-05T10", local(2024, 3, 5, 10)},
        {"2024-03-05 10:20:30", local(2024, 3, 5, 10, 20, 30)},
        {"2024-03-05T102030", local(2024, 3, 5, 10, 20, 30)},
        {"2024-03-05T10:20:30.5", local(2024, 3, 5, 10, 20, 30, 500)},
        {"2024-03-05T10:20:30,25", local(2024, 3, 5, 10, 20, 30, 250)},
        {"2024-03-05T10:20:30.123456789", local(2024, 3, 5, 10, 20, 30, 123)},
        {"2024-03-05T10:20:30Z", utc(2024, 3, 5, 10, 20, 30)},
        {"2024-03-05T10:20:30z", utc(2024, 3, 5, 10, 20, 30)},
        {"2024-03-05 10:20:30 Z", utc(2024, 3, 5, 10, 20, 30)},
        {"2024-03-05T10:20:30.999999Z", utc(2024, 3, 5, 10, 20, 30, 999)},
        {"2024-03-05T10:20:30+02:00", utc(2024, 3, 5, 8, 20, 30)},
        {"2024-03-05T10:20:30-0530", utc(2024, 3, 5, 15, 50, 30)},
        {"2024-03-05T01:00:00+05", utc(2024, 3, 4, 20)},
        {"2024-03-05T10:20:30 -06:00", utc(2024, 3, 5, 16, 20, 30)},
        {"+012024-03-05T00:00:00Z", utc(12024, 3, 5)},
    };
    for (const Case &c : cases) {
        const auto got = DateTimeText::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(*got, c.expected) << c.text;
        EXPECT_EQ(got->timeSpec(), c.expected.timeSpec()) << c.text;
    }
}

TEST(DateTimeTextParse, RejectedForms) {
    // Out-of-range values are refused, not rolled over into the next month or day. Outer spaces
    // are not trimmed, and an offset needs a time before it.
    for (const char *text : {"", "abc", "2024", "2024-3-5", "2024-03-05T", "2024-03-05X10:20", "2024-13-01",
                             "2024-02-30", "2024-03-05T25:00:00", "2024-03-05T10:61", "2024-03-05T10:20:30+25:00",
                             "2024-03-05Z", " 2024-03-05", "2024-03-05 ", "2024-03-05T10:20:30.", "86400"})
        EXPECT_FALSE(DateTimeText::parse(QString::fromUtf8(text))) << text;
}

TEST(DateTimeTextWrite, Forms) {
    EXPECT_EQ(DateTimeText::write(utc(1970, 1, 2)), "1970-01-02T00:00:00.000Z");
    EXPECT_EQ(DateTimeText::write(utc(2024, 3, 5, 8, 9, 7, 45)), "2024-03-05T08:09:07.045Z");
    EXPECT_EQ(DateTimeText::write(local(2024, 3, 5, 8, 9, 7, 45)), "2024-03-05T08:09:07.045");
    // A value with an offset is written as its UTC instant.
    EXPECT_EQ(DateTimeText::write(QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::OffsetFromUTC, 7200)),
              "2024-03-05T08:00:00.000Z");
    // A year above 9999 gets a sign and six digits, a form parse also accepts.
    EXPECT_EQ(DateTimeText::write(utc(12024, 1, 1)), "+012024-01-01T00:00:00.000Z");
    EXPECT_EQ(DateTimeText::write(QDateTime()), "");
}

TEST(DateTimeTextWrite, ParsesBackToTheSameValue) {
    // The trailing Z is written only for the UTC value, and tells parse which spec to restore.
    for (const QDateTime &value : {utc(2001, 9, 9, 1, 46, 40, 1), local(2023, 12, 31, 23, 59, 59, 999)}) {
        const auto back = DateTimeText::parse(DateTimeText::write(value));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, value);
        EXPECT_EQ(back->timeSpec(), value.timeSpec());
    }
}
