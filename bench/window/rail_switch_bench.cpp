// Rail click to the new page painted: the shell at 1080 x 720 on a migrated local database,
// a click on the next rail entry, then the event loop until the new page has painted (aim:
// below 100 ms). Each switch makes a new page, so this is the cost of building a page with
// its frame and synchronisation bar.
#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/settings_rows.h"
#include "ui/shell/app_view.h"
#include "ui/shell/menu_view.h"
#include "ui/shell/side_bar.h"
#include "ui/shell/sidebar_entry.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

// Notes the first paint of the page it watches.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void BM_RailClickToPagePainted(benchmark::State &state) {
    QTemporaryDir profile;
    AppPaths::setBaseDirForTests(profile.path());
    AppContext context;
    QCoro::waitFor(context.stores().migrate());
    QCoro::waitFor(context.settings().refresh());
    AppView shell(context);
    shell.resize(1080, 720);
    shell.show();
    QCoreApplication::processEvents();
    int next = 0;
    for (auto _ : state) {
        SidebarEntry *entry = shell.sideRail()->pageEntries().at(next);
        next = (next + 1) % 3;
        PaintWatch watch;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        QPointer<QWidget> page = shell.menu()->page();
        page->installEventFilter(&watch);
        for (QWidget *child : page->findChildren<QWidget *>())
            child->installEventFilter(&watch);
        while (!watch.painted && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!watch.painted)
            state.SkipWithError("the new page never painted");
        QCoreApplication::processEvents();
    }
    QCoro::waitFor(context.shutdown());
    AppPaths::setBaseDirForTests({});
}
BENCHMARK(BM_RailClickToPagePainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("CORVANE_SECRET_PHRASE"))
        qputenv("CORVANE_SECRET_PHRASE", "bench-only phrase");
    QTemporaryDir settings;
    qputenv("CORVANE_SETTINGS_FILE", settings.filePath(QStringLiteral("settings.ini")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppLogger::instance().setConsoleEnabled(false);
    Preferences::init();
    Configuration::init();
    Pauses::setScaleForTests(0);
    AppTheme::instance().apply(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
