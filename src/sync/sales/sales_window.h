#pragma once

#include <QDateTime>

#include <vector>

namespace corvane {

// One request window of a sales pass.
struct SalesChunk {
    QDateTime start;
    QDateTime end;
};

// The window cut into 7-day chunks (days of exactly 24 hours): days = whole days in
// (end - start), truncated; count = days / 7 rounded up; chunk i runs from start + 7i days to
// start + 7(i + 1) days, the last one to `end`. Less than one whole day gives no chunk.
std::vector<SalesChunk> salesChunks(const QDateTime &start, const QDateTime &end);

} // namespace corvane
