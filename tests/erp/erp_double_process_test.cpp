#include "erp/api_velnor.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;

// The loopback ERP runs as a process of its own: it prints where it listens, and the client
// logs in and reads the catalogue from it.
TEST(ErpDoubleProcess, ServesTheClientFromAnotherProcess) {
    QProcess process;
    process.setProgram(QStringLiteral(CORVANE_ERP_DOUBLE_EXE));
    process.setArguments({QStringLiteral("--email"), QStringLiteral("caja@example.com"), QStringLiteral("--password"),
                          QStringLiteral("otra-clave"), QStringLiteral("--branch"), QStringLiteral("4")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    QString apiBase;
    QString loginBase;
    while (apiBase.isEmpty() || loginBase.isEmpty()) {
        if (!process.canReadLine() && !process.waitForReadyRead(10000))
            break;
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("API_BASE ")))
                apiBase = line.mid(9);
            else if (line.startsWith(QStringLiteral("LOGIN_BASE ")))
                loginBase = line.mid(11);
        }
    }
    ASSERT_FALSE(apiBase.isEmpty());
    ASSERT_FALSE(loginBase.isEmpty());

    VelnorConsole::setSinkForTests([](const QString &) {});
    VelnorEndpoints endpoints;
    endpoints.apiBase = apiBase;
    endpoints.loginBase = loginBase;
    const auto entry = [](const char *name, const char *value) {
        Config c;
        c.name = QString::fromLatin1(name);
        c.value = QString::fromLatin1(value);
        return c;
    };
    APIVelnor api(QList<Config>{entry("EMAIL", "caja@example.com"), entry("PASSWORD", "otra-clave"),
                                entry("BRANCH_ID", "4"), entry("ACCESS_TOKEN", ""),
                                entry("LISTA_PRECIO_ERP", "7d3c2a10-4b5e-4f60-9a71-0000000000a1")},
                  {}, endpoints);
    const std::optional<QString> token = QCoro::waitFor(api.validarToken());
    EXPECT_TRUE(token && !token->isEmpty());
    const std::vector<Articulo> articulos = QCoro::waitFor(api.getArticulos(25, 0));
    EXPECT_EQ(articulos.size(), 5u);
    VelnorConsole::setSinkForTests({});

    process.kill();
    process.waitForFinished(5000);
}
