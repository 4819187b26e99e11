#pragma once

#include "support/await_task.h"
#include "support/platform_double.h"
#include "support/scoped_preferences.h"

#include "platform/api_corvane.h"
#include "platform/corvane_api_service.h"
#include "platform/session_token.h"

#include "core/async/clock.h"
#include "core/async/pauses.h"
#include "core/async/time_limits.h"
#include "core/cipher/open_encrypter.h"
#include "core/json/date_time_text.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/preferences/preferences.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <exception>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace corvane::test {

inline const QString kUser = QStringLiteral("tienda@example.com");
inline const QString kPassword = QStringLiteral("Contraseña-Secreta-9");

// A signed-in session against a fresh platform double: the preferences hold the double's
// address, the user, the enciphered password, company 3 and branch 5. Pauses are zero; debug
// lines and diagnostic entries are captured; the application log keeps its history only.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.isListening());
        Pauses::setScaleForTests(0);
        TimeLimits::setScaleForTests(1);
        DebugOutput::setPrintSinkForTests([this](const QString &line) { printed.append(line); });
        DebugOutput::setDiagnosticSinkForTests([this](const DiagnosticEntry &e) { diagnostics.append(e); });
        AppLogger::instance().setConsoleEnabled(false);
        AppLogger::instance().clearHistory();

        platform.addUser({kUser, kPassword, 7, 3, 5, QStringLiteral("ADMIN"), kUser});
        Preferences::setUrlApi(platform.baseUrl());
        Preferences::setUsername(kUser);
        Preferences::setPassword(OpenEncrypter().encripter(kPassword));
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        Preferences::setUserId(7);
    }

    void TearDown() override {
        DebugOutput::setPrintSinkForTests({});
        DebugOutput::setDiagnosticSinkForTests({});
        Pauses::setObserverForTests({});
        Pauses::setScaleForTests(1);
        TimeLimits::setScaleForTests(1);
        Clock::setForTests({});
    }

    // Waits for a task, rethrowing what it threw.
    template <typename T> T run(QCoro::Task<T> &&task) { return test::await(std::move(task)); }

    // Session settings of a raw client, as the service builds them.
    CorvaneApiConfig config(const QString &token = {}) const {
        CorvaneApiConfig c;
        c.urlApi = platform.baseUrl();
        c.username = kUser;
        c.password = OpenEncrypter().encripter(kPassword);
        c.token = token;
        c.empresaId = 3;
        c.sucursalId = 5;
        return c;
    }

    // A token the double accepts, expiring `seconds` from now.
    QString tokenExpiringIn(qint64 seconds) { return platform.issueToken(kUser, Clock::nowUtc().addSecs(seconds)); }

    QList<LogEntry> logged(LogLevel level) const {
        QList<LogEntry> out;
        for (const LogEntry &e : AppLogger::instance().history())
            if (e.level == level)
                out.append(e);
        return out;
    }

    int printedStartingWith(const QString &prefix) const {
        int n = 0;
        for (const QString &line : printed)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

    ScopedPreferences prefs;
    PlatformDouble platform;
    QStringList printed;
    QList<DiagnosticEntry> diagnostics;
};

} // namespace corvane::test
