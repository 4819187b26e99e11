/*
 * Splits a time span into adjoining chunks, each starting where the one before it ends.
 */
#include "sync/sales/sales_window.h"

namespace corvane {

std::vector<SalesChunk> salesChunks(const QDateTime &start, const QDateTime &end) {
    constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    std::vector<SalesChunk> chunks;
    if (!start.isValid() || !end.isValid())
        return chunks;
    const qint64 days = start.msecsTo(end) / kDayMs; // truncated toward zero
    if (days <= 0)
        return chunks;
    // 15.5 days give days = 15 and count = 21 / 7 = 3. 7.5 days give count = 1, and that chunk
    // lasts the full 7.5 days.
    const qint64 count = (days + 6) / 7;
    for (qint64 i = 0; i < count; ++i) {
        SalesChunk chunk;
        chunk.start = start.addMSecs(i * 7 * kDayMs);
        chunk.end = i == count - 1 ? end : start.addMSecs((i + 1) * 7 * kDayMs);
        chunks.push_back(chunk);
    }
    return chunks;
}

} // namespace corvane
