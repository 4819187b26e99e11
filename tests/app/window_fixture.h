/*
 * Gives window tests a private profile, a platform double and an application context, plus waitFor
 * for results that arrive through the event loop. SetUp redirects process-wide settings to the
 * test, and TearDown closes the context before putting those settings back. The context is built
 * on first use, so a test can change preferences beforehand.
 */
#pragma once

#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/paths/app_paths.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/snackbar_service.h"
#include "support/await_task.h"
#include "support/platform_double.h"
#include "support/scoped_preferences.h"
#include "support/temp_dir.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

// Lives in the global namespace, like QString, so that GoogleTest finds it by argument lookup and
// prints readable text on failure.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace corvane::test {

// Runs the event loop until `done` holds, at most `limitMs` (a safety net, not a measure).
inline bool waitFor(const std::function<bool()> &done, int limitMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // qWait also delivers deferred deletions, which processEvents leaves queued; waits for a
        // deleteLater() widget to vanish depend on it.
        QTest::qWait(5);
    }
    return true;
}

// A fresh profile (preferences, program folder) with pauses at zero, a platform double and
// an application context; screens are made by the tests.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths::setBaseDirForTests(m_dir.path());
        Pauses::setScaleForTests(0);
        // The sink captures this fixture, so TearDown must clear it before the object goes.
        DebugOutput::setPrintSinkForTests([this](const QString &line) { printed.append(line); });
        AppLogger::instance().setConsoleEnabled(false);
        AppLogger::instance().clearHistory();
        ASSERT_TRUE(platform.isListening());
        platform.addUser({QStringLiteral("tienda@example.com"), QStringLiteral("Clave-1"), 7, 3, 5,
                          QStringLiteral("ADMIN"), QStringLiteral("tienda@example.com")});
        Preferences::setUrlApi(platform.baseUrl());
        AppTheme::instance().apply(false);
    }
    void TearDown() override {
        if (m_context) {
            await(m_context->shutdown());
            m_context.reset();
        }
        DebugOutput::setPrintSinkForTests({});
        Pauses::setScaleForTests(1);
        AppPaths::setBaseDirForTests({});
    }
    AppContext &context() {
        if (!m_context)
            m_context = std::make_unique<AppContext>();
        return *m_context;
    }

    ScopedPreferences m_prefs;
    TempDir m_dir;
    PlatformDouble platform;
    QStringList printed;
    // Declared last and so destroyed first, while the platform, folder and preferences still
    // exist.
    std::unique_ptr<AppContext> m_context;
};

} // namespace corvane::test
