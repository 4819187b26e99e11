#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

namespace corvane::bench {

// With CORVANE_BENCH_PERF_FIFO naming the control FIFO of a `perf record --control=fifo:<path>
// -D -1` run, the profile covers the measured pass alone (not the set-up nor the floor).
inline void perfControl(const char *what) {
    const QByteArray fifo = qgetenv("CORVANE_BENCH_PERF_FIFO");
    if (fifo.isEmpty())
        return;
    if (FILE *control = std::fopen(fifo.constData(), "w")) {
        std::fprintf(control, "%s\n", what);
        std::fclose(control);
    }
}

} // namespace corvane::bench
