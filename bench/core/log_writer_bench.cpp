// Entries per second through the global logger into the daily file, with the history kept,
// and the cost of the pieces around it (line formatting, priming the live follower).
#include "core/log/app_logger.h"
#include "core/log/file_talker_observer.h"
#include "core/log/log_line.h"
#include "core/log/log_tailer.h"
#include "core/paths/app_paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace corvane;

void BM_LogEntryToFileWithHistory(benchmark::State &state) {
    QTemporaryDir dir;
    AppPaths::setBaseDirForTests(dir.path());
    AppLogger &logger = AppLogger::instance();
    logger.setConsoleEnabled(false);
    // Emptied first so that the history counter below reflects this run's entries alone; it is
    // read before the history is emptied again.
    logger.clearHistory();
    qint64 bytes = 0;
    {
        // The block ends the writer's life before the base directory is reset and the temporary
        // folder is removed.
        FileTalkerObserver writer;
        logger.setObserver(&writer);
        const QString message = QStringLiteral("Artículo actualizado en la plataforma: precio 129.90, existencia 14");
        const QString title = QStringLiteral("SincronizadorArticulos");
        const QString key = QStringLiteral("ART-000123");
        for (auto _ : state)
            logInfo(message, title, key);
        // Lines may still sit in the writer's buffer; without the flush the file size, and so the
        // byte rate, could come out short. The folder is new for each call, so the size covers
        // this call's lines only.
        writer.flush();
        bytes = QFile(writer.currentPath()).size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
    state.counters["history"] = double(logger.history().size());
    logger.clearHistory();
    AppPaths::setBaseDirForTests({});
}
BENCHMARK(BM_LogEntryToFileWithHistory);

// Error entries reach the disk one by one.
void BM_ErrorEntryFlushedAtOnce(benchmark::State &state) {
    QTemporaryDir dir;
    AppPaths::setBaseDirForTests(dir.path());
    AppLogger &logger = AppLogger::instance();
    logger.setConsoleEnabled(false);
    {
        FileTalkerObserver writer;
        logger.setObserver(&writer);
        for (auto _ : state)
            logError(QStringLiteral("No se pudo registrar la venta"), QStringLiteral("FirebirdService"),
                     QStringLiteral("FIREBIRD_INSERT_VENTA_ERROR"), QStringLiteral("lock conflict on no wait"));
    }
    state.SetItemsProcessed(state.iterations());
    logger.clearHistory();
    AppPaths::setBaseDirForTests({});
}
BENCHMARK(BM_ErrorEntryFlushedAtOnce);

void BM_FormatLine(benchmark::State &state) {
    LogEntry entry;
    entry.time = QDateTime::currentDateTime();
    entry.level = LogLevel::info;
    entry.key = QStringLiteral("DESKTOP_SYNC_SALES");
    entry.message = QStringLiteral("Ventas procesadas: 42");
    QByteArray out;
    for (auto _ : state) {
        // appendLogLine adds to the buffer, so without this the output would grow by one line per
        // iteration. Clearing a QByteArray also gives up its memory, so each round includes a
        // fresh allocation.
        out.clear();
        appendLogLine(out, entry, std::chrono::system_clock::now());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatLine);

// Opening the live log on a full 2 MiB window.
void BM_TailerPrime(benchmark::State &state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talker.log"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray line =
            "[2025-03-04T09:05:07.046512][INFO] [DESKTOP_SYNC_SALES] | 9:05:07 45ms | Ventas procesadas: 42\n";
        // 3 MiB exceeds the 2 MiB window, so priming has to start inside the file rather than at
        // its beginning. The enclosing block closes the file before the first tailer is created.
        while (f.size() < 3 * 1024 * 1024)
            f.write(line);
    }
    for (auto _ : state) {
        // Each iteration pays for creating, priming and disposing of its own tailer, so no lines
        // carry over from one to the next.
        LogTailer tailer([&] { return path; });
        tailer.start();
        benchmark::DoNotOptimize(tailer.lines().size());
        tailer.dispose();
    }
    // The rate counts one window per iteration, not the whole 3 MiB file.
    state.SetBytesProcessed(state.iterations() * LogTailer::primingWindowBytes);
}
BENCHMARK(BM_TailerPrime)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
