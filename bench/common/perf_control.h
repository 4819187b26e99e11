#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

namespace corvane::bench {

// What a profile covers: the measured pass (the default), or with CORVANE_BENCH_PERF_PHASE=floor
// the HTTP floor's requests, to set the two side by side.
enum class PerfPhase { pass, floor };

// With CORVANE_BENCH_PERF_FIFO naming the control FIFO of a `perf record --control=fifo:<path>
// -D -1` run, the profile covers the chosen phase alone (never the set-up).
inline void perfControl(const char *what, PerfPhase phase = PerfPhase::pass) {
    const QByteArray fifo = qgetenv("CORVANE_BENCH_PERF_FIFO");
    if (fifo.isEmpty())
        return;
    const PerfPhase chosen = qgetenv("CORVANE_BENCH_PERF_PHASE") == "floor" ? PerfPhase::floor : PerfPhase::pass;
    if (phase != chosen)
        return;
    if (FILE *control = std::fopen(fifo.constData(), "w")) {
        std::fprintf(control, "%s\n", what);
        std::fclose(control);
    }
}

} // namespace corvane::bench
