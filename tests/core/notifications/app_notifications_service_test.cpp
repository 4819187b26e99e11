#include "core/notifications/app_notifications_service.h"

#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Records what the service hands to the notification facility.
struct Recording {
    int initialiseCalls = 0;
    ToastInitSettings settings;
    std::vector<Toast> shown;
    // These two switches are read at the moment of each call, so a test can change them between
    // calls to the same notifier.
    bool failInitialise = false;
    bool refuseToasts = false;
    bool hasTapHandler = false;
};

// The notifier is handed over to the service, so it keeps its results in a Recording owned by the
// fixture, where the test can still reach them. That record must outlive the notifier.
class RecordingNotifier : public ToastNotifier {
public:
    explicit RecordingNotifier(Recording *recording)
        : m_rec(recording) {}
    QCoro::Task<ToastResult> initialise(const ToastInitSettings &settings) override {
        // Counted before the failure check, so failed attempts are included in the number of
        // calls.
        ++m_rec->initialiseCalls;
        m_rec->settings = settings;
        if (m_rec->failInitialise)
            co_return ToastResult{false, QStringLiteral("sin servicio")};
        co_return ToastResult{true, {}};
    }
    QCoro::Task<ToastResult> show(const Toast &toast) override {
        // A refused toast is not recorded; shown holds just the accepted ones.
        if (m_rec->refuseToasts)
            co_return ToastResult{false, QStringLiteral("rechazado")};
        m_rec->shown.push_back(toast);
        co_return ToastResult{true, {}};
    }
    // Keeps just whether a usable handler was given; the handler itself is dropped and never
    // called here.
    void setTapHandler(std::function<void()> handler) override { m_rec->hasTapHandler = bool(handler); }

private:
    Recording *m_rec;
};

// Collects the program's console lines.
QStringList &consoleLines() {
    // Qt's message handler is a plain function that cannot capture the fixture, so the lines live
    // in a static list that SetUp clears for each test.
    static QStringList lines;
    return lines;
}
void collect(QtMsgType, const QMessageLogContext &, const QString &message) {
    consoleLines().append(message);
}

class AppNotificationsTest : public ::testing::Test {
protected:
    // The base folder is set first because the icon path is derived from it. The old records are
    // cleared before the handler goes in, so a test sees just its own messages.
    void SetUp() override {
        AppPaths::setBaseDirForTests(m_dir.path());
        AppNotificationsService::setNotifierForTests(std::make_unique<RecordingNotifier>(&m_rec));
        AppLogger::instance().clearHistory();
        consoleLines().clear();
        m_previousHandler = qInstallMessageHandler(collect);
    }
    // Qt's own handler returns first. The notifier is then replaced while m_rec still exists,
    // because it holds a pointer to it.
    void TearDown() override {
        qInstallMessageHandler(m_previousHandler);
        AppNotificationsService::setNotifierForTests(nullptr);
        AppPaths::setBaseDirForTests({});
    }
    // Makes the icon exist where the service will look for it, creating the parent folders first
    // since opening a file does not. Call it before init, which reports a missing icon. The
    // content does not matter to these tests.
    void createIcon() {
        const QString path = AppNotificationsService::iconPath();
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ico");
    }
    QStringList warnings() const {
        QStringList lines;
        for (const LogEntry &e : AppLogger::instance().history()) {
            // Filters by source and level, so that messages from other parts of the program do not
            // upset the exact comparisons.
            if (e.key == QLatin1String("AppNotificationsService") && e.level == LogLevel::warning)
                lines.append(e.message);
        }
        return lines;
    }

    test::TempDir m_dir;
    Recording m_rec;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(AppNotificationsTest, RegistersOnceWithTheProgramsSettings) {
    createIcon();
    QCoro::waitFor(AppNotificationsService::init());
    // The second call must notice that the service is already initialised; the count stays at 1.
    QCoro::waitFor(AppNotificationsService::init());
    EXPECT_EQ(m_rec.initialiseCalls, 1);
    EXPECT_TRUE(AppNotificationsService::isInitialised());
    EXPECT_TRUE(m_rec.hasTapHandler);
    EXPECT_EQ(m_rec.settings.appName, "Corvane ERP");
    EXPECT_EQ(m_rec.settings.defaultActionName, "Abrir Notificación");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(m_rec.settings.guid)
                    .hasMatch());
    // In a regular expression $ also matches before a final line break. The size rules that out:
    // 32 hexadecimal digits and 4 dashes make 36.
    EXPECT_EQ(m_rec.settings.guid.size(), 36);
    EXPECT_TRUE(QRegularExpression("^[a-z]+(\\.[A-Za-z]+)+$").match(m_rec.settings.appUserModelId).hasMatch());
    // The path is converted back to forward slashes so that the comparison also holds where the
    // service hands over backslashes.
    EXPECT_EQ(QDir::fromNativeSeparators(m_rec.settings.iconPath),
              m_dir.path() + "/data/app_assets/assets/images/corvane_favicon.ico");
    EXPECT_TRUE(consoleLines().filter("Icono").isEmpty());
}

TEST_F(AppNotificationsTest, MissingIconIsReportedOnTheConsoleOnly) {
    QCoro::waitFor(AppNotificationsService::init());
    EXPECT_TRUE(AppNotificationsService::isInitialised());
    // Comparing the whole list also checks that the line appears exactly once.
    EXPECT_EQ(consoleLines().filter("Icono"),
              QStringList{"Icono de notificación NO encontrado: " + AppNotificationsService::iconPath()});
    // The path is passed on even though the file is missing, and initialising still succeeds: the
    // icon is not a condition for notifications.
    EXPECT_EQ(m_rec.settings.iconPath, AppNotificationsService::iconPath());
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(AppNotificationsTest, ExportToasts) {
    QCoro::waitFor(AppNotificationsService::init());
    EXPECT_TRUE(QCoro::waitFor(AppNotificationsService::showIndeterminateProgress()));
    EXPECT_TRUE(QCoro::waitFor(AppNotificationsService::showProgress("Progreso: 40%", 40)));
    EXPECT_TRUE(QCoro::waitFor(AppNotificationsService::completeProgress(std::nullopt, "Exportación terminada")));
    EXPECT_TRUE(QCoro::waitFor(AppNotificationsService::completeProgress(QString("120 artículos"), "Listo")));

    // Stops the test if a toast is missing, because the checks below index into the list.
    ASSERT_EQ(m_rec.shown.size(), 4u);
    // Progress and completion toasts share one id, so they refer to the same notification.
    for (const Toast &t : m_rec.shown)
        EXPECT_EQ(t.id, 1001);
    EXPECT_EQ(m_rec.shown[0].title, "Exportando artículos a Excel");
    EXPECT_EQ(m_rec.shown[0].body, "Preparando exportación...");
    // progress is optional; it must be asserted before it is dereferenced.
    ASSERT_TRUE(m_rec.shown[0].progress);
    EXPECT_TRUE(m_rec.shown[0].progress->indeterminate);
    EXPECT_EQ(m_rec.shown[0].progress->channelId, "sync_indeterminate_channel");

    EXPECT_EQ(m_rec.shown[1].title, "Exportando artículos a Excel");
    EXPECT_EQ(m_rec.shown[1].body, "Progreso: 40%");
    ASSERT_TRUE(m_rec.shown[1].progress);
    // A known percentage switches from the indeterminate form to a value out of 100, and to a
    // different channel.
    EXPECT_FALSE(m_rec.shown[1].progress->indeterminate);
    EXPECT_EQ(m_rec.shown[1].progress->value, 40);
    EXPECT_EQ(m_rec.shown[1].progress->maximum, 100);
    EXPECT_EQ(m_rec.shown[1].progress->channelId, "sync_progress_channel");

    EXPECT_EQ(m_rec.shown[2].title, "Exportación terminada");
    // The first argument of completeProgress is the body. Without one this fixed English text is
    // used, while "120 artículos" below is shown as given.
    EXPECT_EQ(m_rec.shown[2].body, "All items are up to date");
    // A finished export carries no progress bar.
    EXPECT_FALSE(m_rec.shown[2].progress);
    EXPECT_EQ(m_rec.shown[3].title, "Listo");
    EXPECT_EQ(m_rec.shown[3].body, "120 artículos");
}

TEST_F(AppNotificationsTest, FailingFacilityIsAWarningAndToastsDoNothing) {
    m_rec.failInitialise = true;
    QCoro::waitFor(AppNotificationsService::init()); // does not throw: the program starts anyway
    EXPECT_FALSE(AppNotificationsService::isInitialised());
    // The facility's own reason, "sin servicio", is added at the end of the warning.
    EXPECT_EQ(warnings(),
              QStringList{"No se pudieron activar las notificaciones; el programa sigue sin ellas. sin servicio"});
    EXPECT_FALSE(QCoro::waitFor(AppNotificationsService::showIndeterminateProgress()));
    EXPECT_FALSE(QCoro::waitFor(AppNotificationsService::showProgress("Progreso: 10%", 10)));
    EXPECT_FALSE(QCoro::waitFor(AppNotificationsService::completeProgress(std::nullopt, "Fin")));
    // The service itself holds the toasts back: refuseToasts is off, so one that reached the
    // notifier would have been recorded.
    EXPECT_TRUE(m_rec.shown.empty());

    // A later init tries again.
    m_rec.failInitialise = false;
    QCoro::waitFor(AppNotificationsService::init());
    // The failed attempt counts as the first call. A failed init must therefore leave the service
    // free to try again, unlike a successful one.
    EXPECT_EQ(m_rec.initialiseCalls, 2);
    EXPECT_TRUE(AppNotificationsService::isInitialised());
}

TEST_F(AppNotificationsTest, ToastsBeforeInitOrRefusedAreNoOps) {
    // The notifier would accept this toast, so the false comes from the service not being
    // initialised yet.
    EXPECT_FALSE(QCoro::waitFor(AppNotificationsService::showIndeterminateProgress()));
    EXPECT_TRUE(m_rec.shown.empty());

    QCoro::waitFor(AppNotificationsService::init());
    m_rec.refuseToasts = true;
    EXPECT_FALSE(QCoro::waitFor(AppNotificationsService::showProgress("Progreso: 50%", 50)));
    // The single warning belongs to the refused toast, naming its title and the reason; the
    // earlier call before init logged none.
    EXPECT_EQ(warnings(),
              QStringList{"No se pudo mostrar la notificación \"Exportando artículos a Excel\": rechazado"});
}

} // namespace
} // namespace corvane
