#include "sync/sales/sales_window.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

QDateTime at(const char *text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

TEST(SalesWindowTest, TheWindowIsCutIntoSevenDayChunksTheLastOneEndingAtTheEnd) {
    struct Case {
        const char *start;
        const char *end;
        std::vector<std::pair<const char *, const char *>> chunks;
    };
    const Case cases[] = {
        // 31 days: four of 7 days and one of 3.
        {"2025-03-01T12:00:00",
         "2025-04-01T12:00:00",
         {{"2025-03-01T12:00:00", "2025-03-08T12:00:00"},
          {"2025-03-08T12:00:00", "2025-03-15T12:00:00"},
          {"2025-03-15T12:00:00", "2025-03-22T12:00:00"},
          {"2025-03-22T12:00:00", "2025-03-29T12:00:00"},
          {"2025-03-29T12:00:00", "2025-04-01T12:00:00"}}},
        // Exactly 14 days: two chunks, the second ending at the end.
        {"2025-03-01T00:00:00",
         "2025-03-15T00:00:00",
         {{"2025-03-01T00:00:00", "2025-03-08T00:00:00"}, {"2025-03-08T00:00:00", "2025-03-15T00:00:00"}}},
        // 8 days (the background pass without an initial date): 7 and 1.
        {"2025-03-01T09:30:00",
         "2025-03-09T09:30:00",
         {{"2025-03-01T09:30:00", "2025-03-08T09:30:00"}, {"2025-03-08T09:30:00", "2025-03-09T09:30:00"}}},
        // A day and a half: one chunk to the end (the half day is not counted, the chunk still ends there).
        {"2025-03-01T00:00:00", "2025-03-02T12:00:00", {{"2025-03-01T00:00:00", "2025-03-02T12:00:00"}}},
        // Less than one whole day, or a start after the end: nothing.
        {"2025-03-01T00:00:00", "2025-03-01T23:59:59", {}},
        {"2025-03-05T00:00:00", "2025-03-01T00:00:00", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        const std::vector<SalesChunk> chunks = salesChunks(at(c.start), at(c.end));
        ASSERT_EQ(chunks.size(), c.chunks.size());
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].start, at(c.chunks[i].first));
            EXPECT_EQ(chunks[i].end, at(c.chunks[i].second));
        }
    }
}

} // namespace
} // namespace corvane
