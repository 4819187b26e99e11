// The live log viewer on a 2 MiB log: from opening to the first painted frame (aim: below
// 150 ms), the processor time of one poll that finds nothing new (aim: below 5 ms) and of one
// that brings 100 lines into a full view.
// Runs offscreen unless a display is given.
#include "core/log/file_talker_observer.h"
#include "core/log/log_tailer.h"
#include "core/paths/app_paths.h"
#include "state/snackbar_service.h"
#include "ui/logs/live_log_dialog.h"
#include "ui/logs/log_view_model.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

namespace {

using namespace corvane;

constexpr qint64 kLogBytes = 2 * 1024 * 1024;

// 2 MiB of lines of the program's format, every third one of the sales engine, a few errors
// and warnings among them.
bool writeLog(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray out;
    for (int i = 0; out.size() < kLogBytes; ++i) {
        const char *level = i % 17 == 0 ? "ERROR" : i % 11 == 0 ? "WARNING" : "INFO";
        const char *key = i % 3 == 0 ? "[DESKTOP_SYNC_SALES]" : "[DESKTOP_SYNC_ARTICLE]";
        out += "[2026-03-09T09:05:07.046][" + QByteArray(level) + "] [SincronizadorCorvane] | 9:05:07 45ms | " + key +
               " Artículo actualizado en la plataforma: ART-" + QByteArray::number(100000 + i) +
               " precio 129.90, existencia 14\n";
    }
    out.truncate(kLogBytes);
    return file.write(out) == out.size();
}

// Today's application log (the viewer's default file) is the 2 MiB log.
struct Setup {
    QTemporaryDir dir;
    SnackbarService snackbar;
    Setup() {
        AppPaths::setBaseDirForTests(dir.path());
        AppTheme::instance().apply(false);
        DesignScale::instance().setWindowWidth(1080);
        if (!writeLog(currentDailyLogFile()))
            std::abort();
    }
    ~Setup() { AppPaths::setBaseDirForTests({}); }
};

std::optional<QString> filterOf(const benchmark::State &state) {
    if (state.range(0) == 0)
        return std::nullopt;
    return QStringLiteral("[DESKTOP_SYNC_SALES]");
}

void BM_OpenToFirstPaint(benchmark::State &state) {
    Setup setup;
    qsizetype shown = 0;
    for (auto _ : state) {
        LiveLogDialog dialog({QStringLiteral("Log"), filterOf(state), std::nullopt}, setup.snackbar);
        dialog.show();
        const QPixmap frame = dialog.grab(); // paints every part of the dialog once
        benchmark::DoNotOptimize(frame.cacheKey());
        shown = dialog.model().visibleLines().size();
        state.PauseTiming();
        dialog.hide();
        state.ResumeTiming();
    }
    state.counters["lines_shown"] = double(shown);
}
BENCHMARK(BM_OpenToFirstPaint)->Arg(0)->Arg(1)->ArgName("filter")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PollWithNothingNew(benchmark::State &state) {
    Setup setup;
    LiveLogDialog dialog({QStringLiteral("Log"), filterOf(state), std::nullopt}, setup.snackbar);
    dialog.show();
    for (auto _ : state)
        dialog.follower()->pollNow();
    state.counters["lines_shown"] = double(dialog.model().visibleLines().size());
}
BENCHMARK(BM_PollWithNothingNew)->Arg(0)->Arg(1)->ArgName("filter")->Unit(benchmark::kMicrosecond);

// A poll that brings 100 new lines into a full view: appended to it, the oldest 100 removed.
void BM_PollWithHundredNewLines(benchmark::State &state) {
    Setup setup;
    LiveLogDialog dialog({QStringLiteral("Log"), filterOf(state), std::nullopt}, setup.snackbar);
    dialog.show();
    QFile log(dialog.follower()->openPath());
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        std::abort();
    QByteArray lines;
    for (int i = 0; i < 100; ++i)
        lines += "[2026-03-09T09:05:07.046][INFO] [SincronizadorCorvane] | 9:05:07 45ms | [DESKTOP_SYNC_SALES] "
                 "Venta registrada en el ERP\n";
    for (auto _ : state) {
        state.PauseTiming();
        log.write(lines);
        log.flush();
        state.ResumeTiming();
        dialog.follower()->pollNow();
    }
    state.counters["lines_shown"] = double(dialog.model().visibleLines().size());
}
BENCHMARK(BM_PollWithHundredNewLines)->Arg(0)->ArgName("filter")->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
