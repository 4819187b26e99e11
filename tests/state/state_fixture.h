/*
 * Gives the state tests an application context that runs on a temporary folder and scoped
 * preferences, with engines that only write down what they were asked. A test sets its
 * preferences, calls context(), which builds the context and its message sink on first use, and
 * then reads the recorded calls, messages, console lines and log. The call record is shared
 * between fixture and wiring, so it can still be read after the context is closed. restart() gives
 * a loop over cases a new context, but leaves the files in the temporary folder.
 */
#pragma once

#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/paths/app_paths.h"
#include "recording_message_sink.h"
#include "state/app_context.h"
#include "state/engine_wiring.h"
#include "support/await_task.h"
#include "support/scoped_preferences.h"
#include "support/temp_dir.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in QString's own
// namespace, the global one. Failed comparisons then show readable text.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace corvane::test {

// What the start-up asked of the engines, instead of starting them.
class RecordingWiring : public EngineWiring {
public:
    // Held by shared pointer, so entries made during shutdown, such as "release", can be read
    // afterwards. The raw pointers own nothing and serve to compare addresses while the context
    // lives.
    struct Calls {
        QStringList log;
        FirebirdBD *firebird = nullptr;
        CorvaneErpBd *sqlite = nullptr;
    };
    explicit RecordingWiring(std::shared_ptr<Calls> calls)
        : m_calls(std::move(calls)) {}
    // Only the latest handover is kept in the pointers; the log shows how many there were and in
    // what order.
    void handStores(std::shared_ptr<FirebirdBD> firebird, std::shared_ptr<CorvaneErpBd> sqlite) override {
        m_calls->log.append(QStringLiteral("handStores"));
        m_calls->firebird = firebird.get();
        m_calls->sqlite = sqlite.get();
    }
    void startSalesPeriodic() override { m_calls->log.append(QStringLiteral("sales")); }
    void startArticlesPeriodic() override { m_calls->log.append(QStringLiteral("articles")); }
    void handArticleStores(std::shared_ptr<FirebirdBD> firebird, std::shared_ptr<CorvaneErpBd> sqlite) override {
        m_calls->log.append(QStringLiteral("articles:stores"));
        m_calls->firebird = firebird.get();
        m_calls->sqlite = sqlite.get();
    }
    void handSalesStores(std::shared_ptr<FirebirdBD> firebird, std::shared_ptr<CorvaneErpBd> sqlite) override {
        m_calls->log.append(QStringLiteral("sales:stores"));
        m_calls->firebird = firebird.get();
        m_calls->sqlite = sqlite.get();
    }
    void activateArticlesPeriodic() override { m_calls->log.append(QStringLiteral("articles:activate")); }
    // Completes without suspending, so a caller that awaits the stop goes on at once.
    QCoro::Task<void> stopArticlesPeriodic() override {
        m_calls->log.append(QStringLiteral("articles:stop"));
        co_return;
    }
    void restartArticles() override { m_calls->log.append(QStringLiteral("articles:restart")); }
    void stopSalesPeriodic() override { m_calls->log.append(QStringLiteral("sales:stop")); }
    QCoro::Task<void> release() override {
        m_calls->log.append(QStringLiteral("release"));
        co_return;
    }

private:
    std::shared_ptr<Calls> m_calls;
};

// A fresh preference store and program folder, an application context over them with a
// recording engine wiring and a recording message sink; console lines and log entries kept.
class StateTest : public ::testing::Test {
protected:
    // Does not build the context, so a derived SetUp can still write preferences. The folder, the
    // pause scale and the print sink are process-wide, which is why TearDown puts them back.
    void SetUp() override {
        AppPaths::setBaseDirForTests(m_dir.path());
        Pauses::setScaleForTests(0);
        DebugOutput::setPrintSinkForTests([this](const QString &line) { printed.append(line); });
        AppLogger::instance().setConsoleEnabled(false);
        AppLogger::instance().clearHistory();
    }
    // The context is closed first, while its folder and print sink are still in place. The sink
    // captures this fixture and must be removed before the fixture is destroyed.
    void TearDown() override {
        closeContext();
        DebugOutput::setPrintSinkForTests({});
        Pauses::setScaleForTests(1);
        AppPaths::setBaseDirForTests({});
    }

    // Does nothing without a context, so a test may close it early and TearDown can call this
    // again. Shutdown is awaited before anything is destroyed, and the sink goes before the
    // context whose message service it was built on.
    void closeContext() {
        if (m_context) {
            await(m_context->shutdown());
            m_sink.reset();
            m_context.reset();
        }
    }
    // Starts over with a new context, fresh preferences and empty logs.
    void restart() {
        closeContext();
        m_prefs.reset();
        m_prefs.emplace();
        AppLogger::instance().clearHistory();
        printed.clear();
        // Cleared last, because closing the old context has just added "release" to the log.
        calls->log.clear();
    }

    // Made on first use, so a test can set preferences first.
    AppContext &context() {
        if (!m_context) {
            m_context = std::make_unique<AppContext>(std::make_unique<RecordingWiring>(calls));
            m_sink = std::make_unique<RecordingMessageSink>(m_context->messages());
        }
        return *m_context;
    }
    // Empty until the context exists, since the sink is built together with it.
    QList<UserMessage> messages() const { return m_sink ? m_sink->messages : QList<UserMessage>{}; }

    QStringList logMessages() const {
        QStringList out;
        for (const LogEntry &e : AppLogger::instance().history())
            out.append(e.message);
        return out;
    }

    // In force from construction, before SetUp runs. As the first member it is destroyed last,
    // after the context that uses the preferences.
    std::optional<ScopedPreferences> m_prefs{std::in_place};
    TempDir m_dir;
    std::shared_ptr<RecordingWiring::Calls> calls = std::make_shared<RecordingWiring::Calls>();
    QStringList printed;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<RecordingMessageSink> m_sink;
};

} // namespace corvane::test
