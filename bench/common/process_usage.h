#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

namespace corvane::bench {

// Processor seconds of the process (RUSAGE_SELF) or of the calling thread (RUSAGE_THREAD),
// user and system.
inline double cpuSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User processor seconds of the whole process.
inline double userSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
}

// The process's peak resident memory so far, in MB.
inline double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Processor seconds of this process's threads whose name starts with `prefix`.
inline double threadsCpu(const QString &prefix) {
    const double tick = double(sysconf(_SC_CLK_TCK));
    double seconds = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!comm.open(QIODevice::ReadOnly) || !QString::fromUtf8(comm.readAll()).startsWith(prefix))
            continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(stat.readAll());
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (fields.size() > 12)
            seconds += (fields[11].toDouble() + fields[12].toDouble()) / tick; // utime, stime
    }
    return seconds;
}

// Processor seconds so far of the calling thread (the program's main thread), of the local
// store's worker thread and of the HTTP client's threads (Qt runs each HTTP connection's work on
// a thread of its own). Threads that end between two readings drop out of the difference: a
// slight underestimate at most.
struct ThreadShares {
    double main = 0.0;
    double store = 0.0;
    double http = 0.0;

    static ThreadShares now() {
        return {cpuSeconds(RUSAGE_THREAD), threadsCpu(QStringLiteral("SQLite")),
                threadsCpu(QStringLiteral("QNetworkAccess"))};
    }
    ThreadShares since(const ThreadShares &before) const {
        return {main - before.main, store - before.store, http - before.http};
    }
    // As counters in milliseconds per unit: "main_thread_ms_per_<unit>" and so on.
    void report(benchmark::State &state, const std::string &unit, double units) const {
        state.counters["main_thread_ms_per_" + unit] = main * 1000.0 / units;
        state.counters["store_thread_ms_per_" + unit] = store * 1000.0 / units;
        state.counters["http_threads_ms_per_" + unit] = http * 1000.0 / units;
    }
};

} // namespace corvane::bench
