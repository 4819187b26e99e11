// The platform double as a program of its own: it prints its port, takes a seed and faults
// through its control requests, and the client works against it.
#include "platform_fixture.h"

#include "platform/auth_service.h"

#include "core/net/http_client.h"

#include <QProcess>

using namespace corvane;
using namespace corvane::test;

// Starts the double as a separate program, learns its port from its output, and then uses it over
// HTTP alone. Control requests under __double seed a user and an article and script one fault; the
// service then reads its address from Preferences and works as it would against a real platform.
// The order matters: the port must be known before any request, and the seed must be in place
// before the first login. At the end the double's own record of requests is read back to check
// what the service sent.
TEST_F(PlatformTest, DoubleRunsAsItsOwnProcess) {
    TempDir dir;
    QProcess process;
    process.setProgram(QStringLiteral(CORVANE_PLATFORM_DOUBLE_EXE));
    process.setArguments({QStringLiteral("--port-file"), dir.file(QStringLiteral("puerto.txt"))});
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    QByteArray line;
    // Output can arrive in pieces, so it is gathered until a newline shows the line is whole. If a
    // wait of ten seconds brings nothing, the loop ends and the check on the prefix fails.
    while (!line.contains('\n') && process.waitForReadyRead(10000))
        line += process.readAllStandardOutput();
    ASSERT_TRUE(line.startsWith("PORT ")) << line.constData();
    // Skips the five characters of "PORT " and trims the line end. Text that is not a number gives
    // 0, which the next check refuses.
    const int port = line.mid(5).trimmed().toInt();
    ASSERT_GT(port, 0);
    QFile portFile(dir.file(QStringLiteral("puerto.txt")));
    // The file is opened once the line has been read, so the double must have written it by then.
    ASSERT_TRUE(portFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(portFile.readAll().trimmed().toInt(), port);

    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    HttpClient http;
    const auto post = [&](const QString &path, const Json &body) {
        HttpRequest r;
        r.method = "POST";
        r.url = QUrl(base + path);
        r.setJsonBody(body);
        return run(http.send(r));
    };
    EXPECT_EQ(post(QStringLiteral("__double/seed"),
                   Json{{"users", Json::array({Json{{"user", toStd(kUser)},
                                                    {"clave", toStd(kPassword)},
                                                    {"usuarioId", 7},
                                                    {"empresaId", 3},
                                                    {"sucursalId", 5}}})},
                        {"articulos", Json::array({Json{{"clave", "P-1"}, {"nombre", "Pinza"}}})}})
                  .statusCode,
              204);
    EXPECT_EQ(post(QStringLiteral("__double/fault"),
                   Json{{"method", "GET"}, {"path", "TiposImpuestos/GetList"}, {"kind", "html500"}})
                  .statusCode,
              204);

    Preferences::setUrlApi(base);
    // An empty token makes the service log in first, which is why the article lookup is the second
    // recorded request.
    Preferences::setToken(QString());
    CorvaneApiService service;
    const auto found = run(service.getArtByClave(QStringLiteral("P-1")));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->nombre, std::optional<QString>(QStringLiteral("Pinza")));
    // The service turns the failure into an empty list and an error entry in the log, where the
    // client by itself throws.
    EXPECT_TRUE(run(service.getTipoImpuesto()).empty()); // the scripted HTML 500
    EXPECT_EQ(logged(LogLevel::error).size(), 1);
    EXPECT_TRUE(run(AuthService::login(kUser, kPassword)).ok());

    HttpRequest list;
    list.url = QUrl(base + QStringLiteral("__double/requests"));
    const Json recorded = parseJson(run(http.send(list)).body);
    ASSERT_TRUE(recorded.is_array());
    // The control requests are not in the record, so the count is that of the service's own
    // traffic.
    EXPECT_EQ(recorded.size(), 4u); // login, article, tax types, login
    EXPECT_EQ(recorded[1].value("path", ""), "/Articulos");
    EXPECT_EQ(recorded[1].value("query", ""), "clave=P-1&sucursal_id=5&conDetalle=true");

    // The double is ended by force, with up to five seconds for it to go before its folder is
    // removed.
    process.kill();
    process.waitForFinished(5000);
}
