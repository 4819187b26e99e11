/*
 * Drives the ERP clients through a login, token renewals, queries and three injected failures,
 * then scans the captured console and application log for the password, its hash and the tokens
 * gathered on the way. The final scan only knows strings placed in the secrets list, so tokens
 * have to be added as they are issued.
 */
#include "core/settings/configuracion.h"
#include "erp/api_velnor_service.h"
#include "erp_test_fixture.h"

using namespace corvane;
using namespace corvane::test;

namespace {

class VelnorSecrets : public ErpTest {
protected:
    // Every text a person could read: the client's console lines and diagnostics, and the
    // application log's entries.
    QStringList everything() const {
        QStringList out = console;
        for (const LogEntry &e : AppLogger::instance().history())
            out << e.message << e.title << e.key << e.exception;
        return out;
    }
};

} // namespace

TEST_F(VelnorSecrets, NoPasswordTokenOrCauthReachesALine) {
    const QString hash = APIVelnor::passwordHash(kPassword);
    QStringList secrets{kPassword, hash};

    // A login, a renewal, queries, and failures whose bodies echo secrets back.
    erp.setTokenLifetime(std::chrono::seconds(10)); // always inside the 30 s margin: renewed each time
    auto s = std::make_unique<ApiVelnorService>(settings(), QList<Configuracion>{});
    run(s->getEtiquetas());
    secrets << erp.lastIssuedToken();
    run(s->getArticuloByClave(ErpFixture::kPlain));
    secrets << erp.lastIssuedToken();

    const QByteArray echo = dumpJsonBytes(Json{{"message", "rechazado"},
                                               {"password", hash.toStdString()},
                                               {"token", erp.lastIssuedToken().toStdString()},
                                               {"cauth", erp.lastIssuedToken().toStdString()}});
    // The fault hits one login only. The next query can then log in again and reach the
    // categoryList fault set below.
    erp.addFault(QStringLiteral("login"), ErpFault::http(500, echo).times(1));
    const auto failedLogin = run(s->getCategorias());
    EXPECT_TRUE(failedLogin.failed());

    // This message quotes the token issued before the call. The call itself renews, so the newer
    // token is collected afterwards.
    erp.addFault(QStringLiteral("categoryList"),
                 ErpFault::graphql({QStringLiteral("Token ") + erp.lastIssuedToken() + QStringLiteral(" vencido")}));
    const auto refused = run(s->getCategorias());
    EXPECT_TRUE(refused.failed());
    secrets << erp.lastIssuedToken();

    erp.addFault(QStringLiteral("account"), ErpFault::http(401, echo).times(1));
    APIVelnor api(settings());
    const VelnorLoginResult login = run(api.login(kEmail, hash, 17));
    EXPECT_FALSE(login.ok());
    EXPECT_FALSE(login.error.contains(hash));

    // An empty console would pass the scan below without proving anything.
    ASSERT_FALSE(console.isEmpty());
    EXPECT_TRUE(console.join(QLatin1Char('\n')).contains(QStringLiteral("***"))); // the echoes were masked
    // QString::contains() is true for an empty string, so empty secrets are skipped.
    for (const QString &line : everything())
        for (const QString &secret : secrets)
            EXPECT_FALSE(!secret.isEmpty() && line.contains(secret)) << line.toStdString();
}
