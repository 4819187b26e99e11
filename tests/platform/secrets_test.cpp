// No password or token reaches a console line, a diagnostic entry, a log entry or an error text.
#include "platform_fixture.h"

#include "platform/auth_service.h"

using namespace corvane;
using namespace corvane::test;

// Runs calls that succeed, calls that are refused and logins that fail, then compares every
// collected secret with every collected output.
TEST_F(PlatformTest, NoSecretInAnyOutput) {
    QStringList errorTexts;
    // Twenty seconds is inside the 30 second renewal margin that the token tests pin down, so a
    // token just issued is already due for renewal.
    platform.setTokenLifetime(std::chrono::seconds(20)); // every call renews: many tokens travel
    platform.addVenta(Json{{"id", 1}, {"no_Orden", "O-1"}}, QDateTime(QDate(2025, 3, 2), QTime(1, 0)));

    CorvaneApiService service;
    run(service.getTipoImpuesto());
    platform.fail("GET", "Articulos", PlatformFault::status(500, Json::parse(R"({"MENSAJES":["fallo interno"]})")));
    run(service.getArtByClave(QStringLiteral("A")));
    platform.fail("GET", "Ventas/GetListByFechaActualizacion", PlatformFault::status(401));
    run(service.getOrdenesRecibidas(QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                                    QDateTime(QDate(2025, 3, 8), QTime(0, 0)), 5));
    DocumentoFoliosOrigen link;
    link.corvaneId = 1;
    link.erpFolio = QStringLiteral("A-1");
    run(service.postFolioSistemaOrigen(link, QStringLiteral("O-1")));

    // Refused logins, the transport's and the account path's.
    Preferences::setPassword(OpenEncrypter().encripter(kPassword + QStringLiteral("x")));
    CorvaneApiService refused;
    try {
        run(refused.client()->login());
    } catch (const std::exception &e) {
        errorTexts << failureText(e);
    }
    errorTexts << run(AuthService::login(kUser, kPassword + QStringLiteral("x"))).error.value_or(QString());
    const AuthLoginResult ok = run(AuthService::login(kUser, kPassword));
    // Guards the dereference of ok.data below, which holds the token of this login.
    ASSERT_TRUE(ok.ok());

    // Holds both passwords in the clear, the enciphered text now in the preferences and the token
    // of the direct login.
    QStringList secrets{kPassword, kPassword + QStringLiteral("x"), Preferences::password(),
                        QString::fromStdString(ok.data->value("token", std::string()))};
    for (const RecordedRequest &r : platform.requests()) {
        const QByteArray auth = r.header("Authorization");
        // "Bearer " is 7 bytes, so "Bearer abc" yields "abc". A missing or bare header must add
        // nothing, because an empty string is contained in any text and would fail every check
        // below.
        if (auth.size() > 7)
            secrets << QString::fromUtf8(auth.mid(7));
    }
    secrets.removeDuplicates();
    // At most four entries come from the list above, so six proves that at least two further
    // tokens were seen in request headers. Counting before removing duplicates would prove
    // nothing.
    ASSERT_GE(secrets.size(), 6);

    QStringList outputs = printed + errorTexts;
    for (const DiagnosticEntry &d : diagnostics)
        outputs << d.message << d.failure;
    for (const LogEntry &e : AppLogger::instance().history())
        outputs << e.message << e.exception << e.title << e.key;
    // With no outputs the loops below would pass without comparing anything.
    ASSERT_FALSE(outputs.isEmpty());
    for (const QString &secret : secrets)
        for (const QString &out : outputs)
            EXPECT_FALSE(out.contains(secret)) << "secreto en: " << out.toStdString();
}
