// The account path of the login screen: login, registration and the stored-session check.
#include "platform_fixture.h"

#include "platform/auth_service.h"

#include <QTcpServer>

using namespace corvane;
using namespace corvane::test;

namespace {

// Each test runs AuthService calls against the fixture's platform server, then checks the returned
// result and the requests that server recorded.
class AuthTest : public PlatformTest {};

} // namespace

TEST_F(AuthTest, LoginSendsTheTypedCredentialsWithoutAnyEarlierToken) {
    // With a token already stored, the missing Authorization header below shows that login leaves
    // it out on purpose, not for want of one.
    SessionToken::store(tokenExpiringIn(3600)); // an earlier session's token
    const AuthLoginResult r = run(AuthService::login(kUser, kPassword));
    ASSERT_TRUE(r.ok()) << r.error.value_or(QString()).toStdString();
    EXPECT_FALSE(r.data->value("token", std::string()).empty());
    EXPECT_EQ(r.data->value("usuarioId", 0), 7);

    // value(0) yields a default request if none was sent, and that would pass the Authorization
    // check. The Content-Type and body checks are what prove the login went out.
    const RecordedRequest sent = platform.requestsTo("POST", "Login/Login").value(0);
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.json(), Json({{"usuario", toStd(kUser)}, {"clave", toStd(kPassword)}}));

    // The platform now nests its login answer under "data"; the caller must still receive the
    // object that holds the token.
    platform.setLoginWrappedInData(true);
    const AuthLoginResult wrapped = run(AuthService::login(kUser, kPassword));
    ASSERT_TRUE(wrapped.ok());
    EXPECT_TRUE(wrapped.data->contains("token")); // the inner object
}

TEST_F(AuthTest, FailedLoginAlwaysGivesANonEmptySpanishError) {
    struct Case {
        const char *name;
        // Empty means no injected fault: the platform itself refuses a wrong password.
        std::optional<PlatformFault> fault;
        // The expected start of the error, not always all of it. The last two cases leave out the
        // parser's own wording.
        QString error;
    };
    // Errors that carry messages become one bracketed line each, so MENSAJES A and B give
    // "[A]\n[B]\n". Without messages the text falls back to the status code. A JSON list fails
    // even with status 200, because a login answer has to be an object.
    const QList<Case> cases = {
        {"credenciales", std::nullopt, QStringLiteral("[Usuario o contraseña incorrectos]\n")},
        {"validación", PlatformFault::status(400, Json::parse(R"({"title":"v","errors":{"Clave":["Requerida"]}})")),
         QStringLiteral("[Clave - Requerida]\n")},
        {"500 con mensajes", PlatformFault::status(500, Json::parse(R"({"MENSAJES":["A","B"]})")),
         QStringLiteral("[A]\n[B]\n")},
        {"401 sin mensajes", PlatformFault::status(401, Json::parse(R"({"APLICATIVO":"API"})")),
         QStringLiteral("No se pudo iniciar sesión: el servidor respondió con el código 401")},
        {"500 sin mensajes", PlatformFault::status(500, Json::object()),
         QStringLiteral("No se pudo iniciar sesión: el servidor respondió con el código 500")},
        {"página HTML", PlatformFault::html500(), QStringLiteral("[error - Exception: HTML response or empty data]\n")},
        {"lista JSON", PlatformFault::status(200, Json::array()), QStringLiteral("[error - Exception: ")},
        {"cuerpo vacío", PlatformFault::status(400), QStringLiteral("[error - Exception: ")},
    };
    for (const Case &c : cases) {
        if (c.fault)
            platform.fail("POST", "Login/Login", *c.fault);
        // Faulted cases send the correct password, so the fault alone can cause the failure.
        const AuthLoginResult r = run(AuthService::login(kUser, c.fault ? kPassword : QStringLiteral("mala")));
        ASSERT_TRUE(r.error.has_value()) << c.name;
        EXPECT_FALSE(r.data.has_value()) << c.name;
        EXPECT_FALSE(r.error->isEmpty()) << c.name;
        EXPECT_TRUE(r.error->startsWith(c.error)) << c.name << ": " << r.error->toStdString();
        EXPECT_FALSE(r.error->contains(kPassword)) << c.name;
    }
}

TEST_F(AuthTest, UnreachablePlatformSaysWhy) {
    QTcpServer probe;
    // Port 0 lets the system choose a free port. It has to be read before close(), since a closed
    // QTcpServer reports port 0.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    Preferences::setUrlApi(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
    probe.close();
    const AuthLoginResult r = run(AuthService::login(kUser, kPassword));
    ASSERT_TRUE(r.error.has_value());
    EXPECT_TRUE(r.error->startsWith(QStringLiteral("[error - Exception: No se pudo conectar con http://127.0.0.1:")))
        << r.error->toStdString();
    EXPECT_TRUE(r.error->endsWith(QStringLiteral("conexión rechazada]\n")));

    TimeLimits::setScaleForTests(0.002);
    // The address must return to the running platform first, or the call would be refused again
    // instead of timing out.
    Preferences::setUrlApi(platform.baseUrl());
    platform.fail("POST", "Login/Login", PlatformFault::neverUnhandled());
    const AuthLoginResult late = run(AuthService::login(kUser, kPassword));
    ASSERT_TRUE(late.error.has_value());
    EXPECT_TRUE(late.error->contains(QStringLiteral("Tiempo de espera agotado"))) << late.error->toStdString();
}

TEST_F(AuthTest, RegistrationPostsTheUserWithoutAuthorization) {
    SessionToken::store(tokenExpiringIn(3600));
    Usuario u;
    u.nombre = QStringLiteral("Ana Pérez");
    u.correo = QStringLiteral("ana@example.com");
    u.pwd = QStringLiteral("Clave-de-Ana-1");
    u.telefono = QStringLiteral("5550001111");
    const AuthRegisterResult r = run(AuthService::registerUser(u));
    ASSERT_TRUE(r.ok()) << r.error.value_or(QString()).toStdString();
    // The user was sent without an id, so this one comes from the platform's answer.
    EXPECT_TRUE(r.usuario->id.has_value());
    EXPECT_EQ(r.usuario->correo, u.correo);

    const RecordedRequest sent = platform.requestsTo("POST", "Usuarios").value(0);
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_EQ(sent.json(), u.toJson());

    // The same address a second time is refused, and the error names the field and the reason
    // while no user is returned.
    const AuthRegisterResult again = run(AuthService::registerUser(u));
    EXPECT_EQ(again.error, std::optional<QString>(QStringLiteral("[Correo - El correo ya está registrado]\n")));
    EXPECT_FALSE(again.usuario.has_value());

    // The new account logs in.
    EXPECT_TRUE(run(AuthService::login(QStringLiteral("ana@example.com"), QStringLiteral("Clave-de-Ana-1"))).ok());
}

TEST_F(AuthTest, StoredSessionCheck) {
    // An empty token must be turned down locally. This step comes first because it requires that
    // no request has been recorded yet.
    Preferences::setToken(QString());
    EXPECT_FALSE(run(AuthService::searchToken()));
    EXPECT_TRUE(platform.requests().isEmpty());

    const QString token = tokenExpiringIn(3600);
    SessionToken::store(token);
    EXPECT_TRUE(run(AuthService::searchToken()));
    const RecordedRequest sent = platform.requestsTo("GET", "Usuarios").value(0);
    // The caller passes neither value; the check adds both to the query itself.
    EXPECT_EQ(sent.rawQuery, "id=7&empresa_id=3");
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_TRUE(sent.body.isEmpty());

    // Three of these five answers have status 200, so the check can't rely on the status and must
    // also judge the body.
    for (const PlatformFault &fault :
         {PlatformFault::html500(), PlatformFault::text(200, "<html>ok</html>"), PlatformFault::status(200),
          PlatformFault::status(200, Json::array()), PlatformFault::status(500, Json::object())}) {
        platform.fail("GET", "Usuarios", fault);
        EXPECT_FALSE(run(AuthService::searchToken()));
    }
    // The stored token still has most of its hour left, so the refusal can only come from the
    // platform.
    platform.revokeTokens();
    EXPECT_FALSE(run(AuthService::validToken()));
    EXPECT_EQ(platform.loginCount(), 0); // the check never logs in
}
