#include "erp_state_fixture.h"

#include "core/async/time_limits.h"
#include "core/log/app_logger.h"
#include "core/preferences/configuration.h"
#include "state/article_sync_reporter.h"
#include "state/articulo_sync_controller.h"
#include "state/sync_bar_actions.h"
#include "support/platform_double.h"
#include "sync/job/start_detached.h"
#include "sync/loopback_session.h"

#include <QEventLoop>

namespace corvane::test {
namespace {

// The manual article pass from its start to the message the window shows, over the program's
// own engines, signed in against the loopback platform and ERP, on the local SQLite store.
class ArticleSyncReporterTest : public ErpStateTest {
protected:
    void SetUp() override {
        ErpStateTest::SetUp();
        ASSERT_TRUE(platform.isListening());
        TimeLimits::setScaleForTests(0.01);
        signInLoopback(platform, erp, m_dir.path(),
                       {QStringLiteral("tienda@corvane.example.com"), QStringLiteral("Secreta-Plataforma-1"), kErpEmail,
                        kErpPassword, 3, 5});
        Configuration::setUseSyncService(false);
        m_context = std::make_unique<AppContext>();
        m_sink = std::make_unique<RecordingMessageSink>(m_context->messages());
        AppContext &app = *m_context;
        app.engines().handStores(app.stores().sharedFirebird(), app.stores().sharedSqlite());
        storeAccount();
        store(QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral);
        store(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S"));
        await(app.settings().refresh());
    }
    void TearDown() override {
        ErpStateTest::TearDown();
        TimeLimits::setScaleForTests(1);
    }
    ArticuloSyncController &controller() { return m_context->articleSync(); }

    // Waits until the controller is emptied again: the reporter's last step.
    void awaitReset() {
        AsyncValue<std::optional<SyncOutcome>> &outcome = controller().outcome();
        auto emptied = [&] { return outcome.hasValue() && !*outcome.value() && controller().status() == false; };
        QEventLoop loop;
        QObject::connect(
            &outcome, &AsyncValueBase::changed, &loop,
            [&] {
                if (emptied())
                    loop.quit();
            },
            Qt::QueuedConnection);
        if (!emptied())
            loop.exec();
    }

    PlatformDouble platform;
};

UserMessage alert(const QString &text) {
    return UserMessage{text, true, 2, SnackBarType::alert};
}

// Completed, cancelled from the bar's switch while the pass runs, and failed: each with its
// message; afterwards the status is idle and the controller empty, so another pass can start.
TEST_F(ArticleSyncReporterTest, PassOutcomeToTheUsersMessage) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QList<UserMessage> messages;
    };
    std::unique_ptr<SyncBarActions> bar;
    std::optional<QCoro::Task<>> toggle;
    std::unique_ptr<QObject> scope;
    const QList<Case> cases = {
        {"completed", [] {}, {success(ArticleSyncReporter::kCompleted)}},
        {"cancelled from the bar",
         [&] {
             bar = std::make_unique<SyncBarActions>(*m_context);
             // The switch is pressed once the pass has begun.
             QObject::connect(&AppLogger::instance(), &AppLogger::entryAdded, scope.get(), [&](const LogEntry &e) {
                 if (!toggle && e.message == QStringLiteral("INICIANDO SINCRONIZACIÓN DESKTOP DE ARTICULOS..."))
                     toggle.emplace(bar->toggleArticles());
             });
         },
         {alert(SyncBarActions::kArticlesStopped), alert(ArticleSyncReporter::kCancelled)}},
        {"failed: the store cannot be read",
         [&] { await(m_context->stores().sqlite().close()); },
         {alert(QStringLiteral("Error en sincronización: ?"))}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scope = std::make_unique<QObject>();
        ArticleSyncReporter reporter(controller(), m_context->messages());
        m_sink->messages.clear();
        c.arrange();
        await(controller().sync());
        if (toggle) {
            await(std::move(*toggle));
            toggle.reset();
        }
        awaitReset();
        EXPECT_EQ(controller().status(), std::optional<bool>(false));
        QList<UserMessage> seen = messages();
        ASSERT_EQ(seen.size(), c.messages.size());
        for (int i = 0; i < seen.size(); ++i) {
            if (c.messages.at(i).text.endsWith(QLatin1Char('?'))) {
                // The engine's own text follows the prefix.
                EXPECT_TRUE(seen.at(i).text.startsWith(ArticleSyncReporter::kFailed)) << seen.at(i).text.toStdString();
                EXPECT_GT(seen.at(i).text.size(), ArticleSyncReporter::kFailed.size());
                EXPECT_FALSE(seen.at(i).text.contains(QStringLiteral("completada")));
                EXPECT_EQ(seen.at(i).type, SnackBarType::alert);
            } else {
                EXPECT_EQ(seen.at(i), c.messages.at(i));
            }
        }
    }
}

} // namespace
} // namespace corvane::test
