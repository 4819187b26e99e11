/*
 * Gives a test its own ERP double and keeps the process-wide settings it changes inside that test.
 * SetUp() redirects the endpoints and the console to the fixture, and TearDown() undoes the
 * redirections, scales and clock. Tests build clients with client() or from settings(), and use
 * attempt() for calls that may throw, since it turns a failure into a value that can be checked.
 */
#pragma once

#include "core/async/clock.h"
#include "core/async/pauses.h"
#include "core/async/time_limits.h"
#include "core/log/app_logger.h"
#include "core/settings/config.h"
#include "erp/api_velnor.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"
#include "support/erp_double.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {

// A loopback ERP, the client pointed at it, pauses shortened to nothing and every console
// line of the client captured.
class ErpTest : public ::testing::Test {
protected:
    static constexpr qint64 kEmpresa = 5;
    static constexpr qint64 kSucursal = 9;

    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, though TearDown() still runs.
        ASSERT_TRUE(erp.isListening());
        Pauses::setScaleForTests(0.0);
        TimeLimits::setScaleForTests(1.0);
        VelnorEndpoints endpoints;
        endpoints.apiBase = erp.apiBase();
        endpoints.loginBase = erp.loginBase();
        // client() passes no endpoints to APIVelnor, so its clients depend on this override to
        // reach the double.
        VelnorEndpoints::setForTests(endpoints);
        // The sink holds a pointer to the fixture, so TearDown() has to remove it before the
        // fixture is destroyed.
        VelnorConsole::setSinkForTests([this](const QString &line) { console.append(line); });
        AppLogger::instance().setConsoleEnabled(false);
        // The logger is shared by the whole process; without this, entries of an earlier test
        // would count in the next one.
        AppLogger::instance().clearHistory();
        // Must match the EMAIL, PASSWORD and BRANCH_ID rows of settings(), or a login with those
        // rows would not fit the account.
        erp.setAccount(kEmail, kPassword, 17);
    }

    void TearDown() override {
        VelnorConsole::setSinkForTests({});
        VelnorEndpoints::setForTests(std::nullopt);
        Pauses::setScaleForTests(1.0);
        TimeLimits::setScaleForTests(1.0);
        // SetUp() does not touch the clock; this covers tests that set it themselves.
        Clock::setForTests({});
        AppLogger::instance().setConsoleEnabled(true);
    }

    static Config entry(const QString &name, const QString &value) {
        Config c;
        c.id = 0;
        c.empresaId = kEmpresa;
        c.sucursalId = kSucursal;
        c.name = name;
        c.value = value;
        return c;
    }

    // The settings of a configured ERP account; `token` "" leaves ACCESS_TOKEN empty.
    QList<Config> settings(const QString &token = {}, const QString &priceList = ErpFixture::kListGeneral,
                           const QString &priceNumber = {}) const {
        return {entry(QStringLiteral("EMAIL"), kEmail),
                entry(QStringLiteral("PASSWORD"), kPassword),
                entry(QStringLiteral("BRANCH_ID"), QStringLiteral("17")),
                entry(QStringLiteral("ACCESS_TOKEN"), token),
                entry(QStringLiteral("UPDATE_TOKEN"), QStringLiteral("N")),
                entry(QStringLiteral("LISTA_PRECIO_ERP"), priceList),
                entry(QStringLiteral("NUMERO_PRECIO_ERP"), priceNumber)};
    }

    // A client with a valid stored token (no login on the first request).
    std::shared_ptr<APIVelnor> client(const QString &priceList = ErpFixture::kListGeneral,
                                      const QString &priceNumber = {}) {
        return std::make_shared<APIVelnor>(settings(erp.issueToken(), priceList, priceNumber));
    }

    // QCoro::waitFor never returns when the task throws: only tasks that cannot throw go there.
    template <typename T> static T run(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }

    // The value of a task that may throw, or its failure.
    template <typename T> struct Outcome {
        // After capture() one of the two is set: value on success, error on failure.
        std::optional<T> value;
        std::optional<VelnorException> error;
    };
    // capture() catches standard exceptions, so waitFor() is handed a task that completes.
    template <typename T> static Outcome<T> attempt(QCoro::Task<T> task) {
        return QCoro::waitFor(capture(std::move(task)));
    }
    template <typename T> static QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
        Outcome<T> out;
        try {
            T value = co_await std::move(task);
            out.value = std::move(value);
        } catch (const VelnorException &e) {
            // A VelnorException is kept as it is; other standard exceptions are wrapped as kind
            // other, with their message as the text.
            out.error = e;
        } catch (const std::exception &e) {
            out.error = VelnorException(ErpErrorKind::other, QString::fromUtf8(e.what()), false);
        }
        co_return out;
    }

    // Compares whole lines, so a test has to give the exact text, symbols included.
    bool consoleHas(const QString &line) const { return console.contains(line); }

    static inline const QString kEmail = QStringLiteral("tienda@example.com");
    static inline const QString kPassword = QStringLiteral("Secreta#2025");

    ErpDouble erp;
    QStringList console;
};

} // namespace corvane::test
