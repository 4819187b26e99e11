/*
 * Starts the loopback ERP as a child process and drives the client against it. DoubleProcess
 * launches the executable, reads two base addresses from its output and offers them as endpoints,
 * which the tests pass to APIVelnor once ready() is true. Its destructor kills the child, so the
 * scope of the object decides how long the ERP lives. Both tests silence the client's console sink
 * first and put it back at the end.
 */
#include "erp/api_velnor.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"

#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;

namespace {

// The loopback ERP as a process of its own, with the addresses it printed.
struct DoubleProcess {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    VelnorEndpoints endpoints;
    bool listening = false;

    explicit DoubleProcess(QStringList arguments) {
        process->setProgram(QStringLiteral(CORVANE_ERP_DOUBLE_EXE));
        process->setArguments(arguments);
        process->start();
        // On a failed start listening stays false, so a test has to check ready() before it uses
        // endpoints.
        if (!process->waitForStarted(10000))
            return;
        QString apiBase;
        QString loginBase;
        // The two addresses may come in either order and in separate chunks. A wait that brings no
        // data within 10 seconds, or that ends because the child has exited, leaves the loop.
        while (apiBase.isEmpty() || loginBase.isEmpty()) {
            if (!process->canReadLine() && !process->waitForReadyRead(10000))
                break;
            while (process->canReadLine()) {
                const QString line = QString::fromUtf8(process->readLine()).trimmed();
                // The prefix with its space has 9 characters here and 11 for LOGIN_BASE, so mid()
                // leaves just the address.
                if (line.startsWith(QStringLiteral("API_BASE ")))
                    apiBase = line.mid(9);
                else if (line.startsWith(QStringLiteral("LOGIN_BASE ")))
                    loginBase = line.mid(11);
            }
        }
        if (!apiBase.isEmpty() && !loginBase.isEmpty()) {
            endpoints.apiBase = apiBase;
            endpoints.loginBase = loginBase;
            listening = true;
        }
    }
    ~DoubleProcess() {
        // Waiting up to 5 seconds lets the child end before its QProcess is destroyed and before a
        // test starts the next double.
        process->kill();
        process->waitForFinished(5000);
    }
    bool ready() const { return listening; }
};

Config entry(const char *name, const QString &value) {
    Config c;
    c.name = QString::fromLatin1(name);
    c.value = value;
    return c;
}

QList<Config> rows(const QString &token) {
    return {entry("EMAIL", QStringLiteral("caja@example.com")), entry("PASSWORD", QStringLiteral("otra-clave")),
            entry("BRANCH_ID", QStringLiteral("4")), entry("ACCESS_TOKEN", token),
            entry("LISTA_PRECIO_ERP", QStringLiteral("7d3c2a10-4b5e-4f60-9a71-0000000000a1"))};
}

const QStringList kAccount = {QStringLiteral("--email"),    QStringLiteral("caja@example.com"),
                              QStringLiteral("--password"), QStringLiteral("otra-clave"),
                              QStringLiteral("--branch"),   QStringLiteral("4")};

} // namespace

// The client logs in to the double in another process and reads the catalogue from it.
TEST(ErpDoubleProcess, ServesTheClientFromAnotherProcess) {
    DoubleProcess erp(kAccount);
    ASSERT_TRUE(erp.ready());
    VelnorConsole::setSinkForTests([](const QString &) {});
    APIVelnor api(rows(QString()), {}, erp.endpoints);
    const std::optional<QString> token = test::await(api.validarToken());
    EXPECT_TRUE(token && !token->isEmpty());
    const std::vector<Articulo> articulos = test::await(api.getArticulos(25, 0));
    EXPECT_EQ(articulos.size(), 5u);
    VelnorConsole::setSinkForTests({});
}

// With a token file, a token stored before the double was restarted still opens the catalogue,
// as with the real ERP; without it, the restarted double refuses it.
TEST(ErpDoubleProcess, KeptTokensOutliveARestart) {
    test::TempDir dir;
    const QString file = dir.file(QStringLiteral("tokens.txt"));
    VelnorConsole::setSinkForTests([](const QString &) {});
    // Declared outside the block because the first double dies with the block; the token lives on
    // here and in the token file.
    QString token;
    {
        DoubleProcess erp(kAccount + QStringList{QStringLiteral("--tokens"), file});
        ASSERT_TRUE(erp.ready());
        APIVelnor api(rows(QString()), {}, erp.endpoints);
        token = test::await(api.validarToken()).value_or(QString());
        ASSERT_FALSE(token.isEmpty());
    }
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        DoubleProcess erp(keep ? kAccount + QStringList{QStringLiteral("--tokens"), file} : kAccount);
        ASSERT_TRUE(erp.ready());
        APIVelnor api(rows(token), {}, erp.endpoints);
        if (keep) {
            EXPECT_EQ(test::await(api.getArticulos(25, 0)).size(), 5u);
        } else {
            // The rows still hold the email and password, yet the refusal of the stored token is
            // expected to reach the caller as an exception.
            EXPECT_ANY_THROW(test::await(api.getArticulos(25, 0)));
        }
    }
    VelnorConsole::setSinkForTests({});
}
