#include "erp_state_fixture.h"

#include "core/async/time_limits.h"
#include "core/log/app_logger.h"
#include "core/preferences/configuration.h"
#include "state/articulo_sync_controller.h"
#include "support/platform_double.h"
#include "sync/articles/desktop_art_sync_service.h"
#include "sync/job/start_detached.h"
#include "sync/loopback_session.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace corvane::test {
namespace {

inline const QString kPlatformUser = QStringLiteral("tienda@corvane.example.com");
inline const QString kPlatformPassword = QStringLiteral("Secreta-Plataforma-1");

// The controller over the program's own article engine, signed in against the loopback
// platform and ERP, on the local SQLite store.
class ArticuloSyncControllerTest : public ErpStateTest {
protected:
    void SetUp() override {
        ErpStateTest::SetUp();
        ASSERT_TRUE(platform.isListening());
        TimeLimits::setScaleForTests(0.01);
        signInLoopback(platform, erp, m_dir.path(), {kPlatformUser, kPlatformPassword, kErpEmail, kErpPassword, 3, 5});
        VelnorConsole::setSinkForTests([this](const QString &line) { console.append(line); });
        Configuration::setUseSyncService(false);
        m_context = std::make_unique<AppContext>();
        m_sink = std::make_unique<RecordingMessageSink>(m_context->messages());
        AppContext &app = *m_context;
        app.engines().handStores(app.stores().sharedFirebird(), app.stores().sharedSqlite());
        storeAccount();
        store(QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral);
    }
    void TearDown() override {
        ErpStateTest::TearDown();
        TimeLimits::setScaleForTests(1);
    }

    ArticuloSyncController &controller() { return m_context->articleSync(); }

    // Runs `action` once, when the pass writes its first entry.
    void onPassStart(std::function<void()> action) {
        auto fired = std::make_shared<bool>(false);
        QObject::connect(&AppLogger::instance(), &AppLogger::entryAdded, m_caseContext.get(),
                         [action = std::move(action), fired](const LogEntry &e) {
                             if (!*fired && e.message == kPassStarted) {
                                 *fired = true;
                                 action();
                             }
                         });
    }

    static inline const QString kPassStarted = QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE ARTICULOS...");
    std::unique_ptr<QObject> m_caseContext;
    std::optional<QCoro::Task<>> m_stop;

    PlatformDouble platform;
};

// A manual pass ends in its outcome: completed, stopped by the user (even when the pass got
// through its work), cancelled, failed or unable to run. The status is left to the window; a
// pass that failed or did not run is never a success.
TEST_F(ArticuloSyncControllerTest, ManualPassOutcomes) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::optional<SyncOutcome> outcome; // none: an error
        QString error;
        std::optional<bool> status;
        QList<UserMessage> messages;
    };
    const QList<Case> cases = {
        {"completed", [] {}, SyncOutcome::success, {}, true, {}},
        {"stop asked while the pass ends its work",
         [this] { onPassStart([this] { controller().setStatus(std::nullopt); }); },
         SyncOutcome::cancelled,
         {},
         std::nullopt,
         {}},
        {"stopped from the page during the pass",
         [this] { onPassStart([this] { m_stop.emplace(controller().stop()); }); },
         SyncOutcome::cancelled,
         {},
         std::nullopt,
         {danger(ArticuloSyncController::kStopping)}},
        // The engine logs the ERP's failures page by page and runs its other steps, but a pass
        // that could read nothing from the ERP is a failure, never a completed one.
        {"the ERP answers errors",
         [this] { erp.addFault(QStringLiteral("*"), ErpFault::http(500)); },
         std::nullopt,
         QStringLiteral("Exception: Exception: No hay token de acceso del ERP; la consulta GraphQL no se envió"),
         true,
         {}},
        {"no signed-in user",
         [] { Preferences::setUserId(0); },
         std::nullopt,
         QStringLiteral("Usuario no autenticado"),
         true,
         {}},
        {"the store cannot be read",
         [this] { await(m_context->stores().sqlite().close()); },
         std::nullopt,
         QStringLiteral("?"),
         true,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        erp.clearFaults();
        Preferences::setUserId(7);
        m_caseContext = std::make_unique<QObject>();
        c.arrange();
        m_sink->messages.clear();
        controller().reset();
        controller().setStatus(false);
        QList<AsyncValueBase::Status> seen;
        const QMetaObject::Connection spy =
            QObject::connect(&controller().outcome(), &AsyncValueBase::changed, &controller(),
                             [&] { seen.append(controller().outcome().status()); });
        await(controller().sync());
        QObject::disconnect(spy);
        if (m_stop) {
            await(std::move(*m_stop));
            m_stop.reset();
        }
        EXPECT_EQ(seen.value(0), AsyncValueBase::Status::loading);
        EXPECT_EQ(controller().status(), c.status);
        if (c.outcome) {
            ASSERT_TRUE(controller().outcome().hasValue()) << controller().outcome().error().toStdString();
            EXPECT_EQ(*controller().outcome().value(), c.outcome);
        } else {
            ASSERT_TRUE(controller().outcome().hasError());
            if (c.error != QStringLiteral("?")) {
                EXPECT_EQ(controller().outcome().error(), c.error);
            }
            EXPECT_FALSE(controller().outcome().error().isEmpty());
        }
        EXPECT_EQ(messages(), c.messages);
        controller().reset();
        EXPECT_TRUE(controller().outcome().hasValue());
        EXPECT_EQ(*controller().outcome().value(), std::nullopt);
    }
}

} // namespace
} // namespace corvane::test
