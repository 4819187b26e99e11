/*
 * Checks how APIVelnor gets and renews its token. A login has two steps: the account post sends
 * email and password hash and yields a jwt, and the login post sends that jwt with the branch and
 * yields the token in the "cauth" header. validarToken decides whether the stored token still
 * serves and otherwise logs in from the settings; a renewed token is written to the shared
 * settings list and given to the TokenSaver. REST and GraphQL calls go through the same check, so
 * a failed login keeps them from being sent.
 */
#include "core/settings/utils.h"
#include "erp/api_velnor.h"
#include "erp/models/account.h"
#include "erp/models/login_velnor.h"
#include "erp_test_fixture.h"
#include "support/test_jwt.h"

#include <QCryptographicHash>

using namespace corvane;
using namespace corvane::test;

namespace {

class VelnorLogin : public ErpTest {};

// Lower-case hex SHA-512 of the UTF-8 text, computed here apart from APIVelnor::passwordHash so
// that the expected body does not depend on the code under test.
QString sha512(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha512).toHex());
}

} // namespace

// Pins the two request bodies as text, so field order counts too. The caller passes the password
// already hashed, and the blanks around the email must be gone from the body.
TEST_F(VelnorLogin, BothStepsSendTheirExactBodies) {
    APIVelnor api(settings());
    const VelnorLoginResult login =
        run(api.login(QStringLiteral("  ") + kEmail + QStringLiteral(" "), APIVelnor::passwordHash(kPassword), 17));
    ASSERT_TRUE(login.ok()) << login.error.toStdString();
    EXPECT_EQ(*login.token, erp.lastIssuedToken());
    EXPECT_TRUE(login.error.isEmpty());

    const auto account = erp.server().requestsTo("POST", QStringLiteral("/auth/login/v1/account"));
    const auto second = erp.server().requestsTo("POST", QStringLiteral("/auth/login/v1/login"));
    ASSERT_EQ(account.size(), 1);
    ASSERT_EQ(second.size(), 1);
    const QString device = VelnorEndpoints::kDefaultDeviceId;
    // The first step names a different browser in deviceAlias than the second, so the two texts
    // cannot share one constant.
    EXPECT_EQ(QString::fromUtf8(account[0].body),
              QStringLiteral(R"({"deviceType":"Web","deviceId":"%1","deviceAlias":"Mozilla/5.0 (Windows NT 10.0; )"
                             R"(Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/136.0.0.0 Safari/537.36",)"
                             R"("email":"%2","password":"%3"})")
                  .arg(device, kEmail, sha512(kPassword)));
    // The jwt differs from run to run, so it is taken from the request itself and put into the
    // expected text. That pins everything else in the body but not the jwt's value.
    const Json secondBody = second[0].json();
    EXPECT_EQ(QString::fromUtf8(second[0].body),
              QStringLiteral(R"({"deviceType":"Web","deviceId":"%1","deviceAlias":"Mozilla/5.0 (Windows NT 10.0; )"
                             R"(Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/141.0.0.0 Safari/537.36 )"
                             R"(Edg/141.0.0.0","fcmId":null,"branchId":17,"jwt":"%2"})")
                  .arg(device, QString::fromStdString(secondBody["jwt"].get<std::string>())));
    EXPECT_EQ(account[0].header("Content-Type"), "application/json");
    // The login steps carry no bearer token.
    EXPECT_FALSE(account[0].hasHeader("Authorization"));
    EXPECT_FALSE(second[0].hasHeader("Authorization"));
    // isValidDeviceId has to accept the default, which is the id sent in both bodies above.
    EXPECT_EQ(VelnorEndpoints::kDefaultDeviceId.size(), 128);
    EXPECT_TRUE(VelnorEndpoints::isValidDeviceId(VelnorEndpoints::kDefaultDeviceId));
}

// Each step has its own error text, which tells the caller whether the account or the branch step
// failed.
TEST_F(VelnorLogin, RefusedLoginGivesThePartsErrorTexts) {
    APIVelnor api(settings());
    // Wrong password: the first step fails and the second is never sent.
    const VelnorLoginResult wrong = run(api.login(kEmail, APIVelnor::passwordHash(QStringLiteral("otra")), 17));
    EXPECT_FALSE(wrong.ok());
    EXPECT_FALSE(wrong.token);
    EXPECT_EQ(wrong.error, QStringLiteral("Exception: No se pudo obtener el token"));
    EXPECT_EQ(erp.server().countOf("POST", QStringLiteral("/auth/login/v1/login")), 0);
    EXPECT_TRUE(consoleHas(QStringLiteral("Exception: No se pudo obtener el token")));

    // Right account, wrong branch: the second step refuses.
    const VelnorLoginResult branch = run(api.login(kEmail, APIVelnor::passwordHash(kPassword), 3));
    EXPECT_FALSE(branch.ok());
    EXPECT_EQ(branch.error, QStringLiteral("Exception: No se pudo autenticar"));
    EXPECT_EQ(branch.errorKind, ErpErrorKind::httpStatus);
}

// A successful answer to the second step is not enough: without a usable "cauth" header there is
// no token, and the login reports the same text as a refusal.
TEST_F(VelnorLogin, CauthHeaderMissingOrEmpty) {
    APIVelnor api(settings());
    erp.server().on("POST", QStringLiteral("/auth/login/v1/login"), [](const RecordedRequest &) {
        return LoopbackReply::json(Json{{"data", Json::object()}});
    });
    const VelnorLoginResult missing = run(api.login(kEmail, APIVelnor::passwordHash(kPassword), 17));
    EXPECT_FALSE(missing.token);
    EXPECT_EQ(missing.error, QStringLiteral("Exception: No se pudo autenticar"));

    // Qt's network layer drops a header without value, so an empty "cauth" reads as absent: a
    // failed login either way.
    erp.server().on("POST", QStringLiteral("/auth/login/v1/login"), [](const RecordedRequest &) {
        return LoopbackReply::json(Json{{"data", Json::object()}}).withHeader("cauth", "");
    });
    const VelnorLoginResult empty = run(api.login(kEmail, APIVelnor::passwordHash(kPassword), 17));
    EXPECT_FALSE(empty.ok());
    EXPECT_EQ(empty.error, QStringLiteral("Exception: No se pudo autenticar"));
}

// The jwt is accepted only as a text inside data. A number outside data, or an answer that is not
// JSON, gives an empty optional rather than an exception. The first reply uses code 201, so
// success is not limited to 200.
TEST_F(VelnorLogin, AccountFindsTheJwtInsideData) {
    APIVelnor api(settings());
    erp.server().on("POST", QStringLiteral("/auth/login/v1/account"), [](const RecordedRequest &) {
        return LoopbackReply::json(Json{{"data", Json{{"jwt", "abc"}}}}, 201);
    });
    EXPECT_EQ(run(api.account(kEmail, QStringLiteral("h"))), QStringLiteral("abc"));
    erp.server().on("POST", QStringLiteral("/auth/login/v1/account"), [](const RecordedRequest &) {
        return LoopbackReply::json(Json{{"jwt", 5}});
    });
    EXPECT_FALSE(run(api.account(kEmail, QStringLiteral("h"))));
    erp.server().on("POST", QStringLiteral("/auth/login/v1/account"),
                    [](const RecordedRequest &) { return LoopbackReply::text("ok"); });
    EXPECT_FALSE(run(api.account(kEmail, QStringLiteral("h"))));
}

TEST_F(VelnorLogin, TokenRenewedThirtySecondsBeforeExpiry) {
    const QDateTime now(QDate(2025, 3, 4), QTime(12, 0), Qt::UTC);
    // Freezes the clock, so the seconds left on a token are exact and the 30-second limit can be
    // tested without a race.
    Clock::setForTests([now] { return now; });
    struct Case {
        qint64 expiresIn;
        bool renewed;
    };
    // The limit is inclusive: with 31 seconds left the token is kept, with exactly 30 it is
    // renewed, and one that expired 60 seconds ago is renewed as well.
    for (const Case c : {Case{31, false}, Case{30, true}, Case{5, true}, Case{-60, true}}) {
        const QString stored = makeTestJwt(now.addSecs(c.expiresIn));
        // The client shares this list through the pointer, so the test can see what a renewal
        // writes into it.
        auto configs = std::make_shared<QList<Config>>(settings(stored));
        APIVelnor api(configs);
        // The login count runs on across the cases, so only the difference belongs to this one.
        const int before = erp.loginCount();
        const std::optional<QString> token = run(api.validarToken());
        ASSERT_TRUE(token) << c.expiresIn;
        EXPECT_EQ(erp.loginCount() - before, c.renewed ? 1 : 0) << c.expiresIn;
        EXPECT_EQ(*token, c.renewed ? erp.lastIssuedToken() : stored) << c.expiresIn;
        // A renewal is written into the shared list in place, with "S" in UPDATE_TOKEN.
        EXPECT_EQ(Utils::getValueByCfg(*configs, QStringLiteral("ACCESS_TOKEN")), *token);
        EXPECT_EQ(Utils::getValueByCfg(*configs, QStringLiteral("UPDATE_TOKEN")),
                  c.renewed ? QStringLiteral("S") : QStringLiteral("N"));
    }
}

// Both kinds of bad token lead to a login, but an empty one is an ordinary state and logs nothing,
// while an unreadable one leaves one error line.
TEST_F(VelnorLogin, UnreadableOrEmptyTokenIsRenewedBeforeTheRequest) {
    for (const QString &stored : {QString(), QStringLiteral("no-es-un-jwt")}) {
        // The line count below is for this token alone, so lines from the round before must go.
        console.clear();
        APIVelnor api(settings(stored));
        const std::optional<QString> token = run(api.validarToken());
        ASSERT_TRUE(token);
        EXPECT_EQ(*token, erp.lastIssuedToken());
        EXPECT_EQ(console.filter(QStringLiteral("❌ Error validando token: ")).size(), stored.isEmpty() ? 0 : 1);
    }
    // The first GraphQL request of a client without token logs in first.
    erp.server().clearRequests();
    APIVelnor api(settings());
    run(api.getCategorias());
    const auto requests = erp.server().requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[0].path.endsWith(QStringLiteral("/account")));
    EXPECT_TRUE(requests[1].path.endsWith(QStringLiteral("/login")));
    EXPECT_EQ(requests[2].header("Authorization"), "Bearer " + erp.lastIssuedToken().toUtf8());
}

// A renewal takes email, password and branch from the settings. A branch that is not a number is
// sent as 0, so the failure shows up as the ERP's refusal of the second step.
TEST_F(VelnorLogin, RenewalUsesTheStoredAccountAndBranch) {
    QList<Config> entries = settings();
    Utils::setValueByCfg(entries, QStringLiteral("BRANCH_ID"), QStringLiteral("sucursal"));
    APIVelnor api(entries);
    EXPECT_FALSE(run(api.refreshToken())); // branch 0 is refused by the ERP
    const auto logins = erp.server().requestsTo("POST", QStringLiteral("/auth/login/v1/login"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].json()["branchId"], 0);
    EXPECT_TRUE(consoleHas(QStringLiteral("Exception: No se pudo renovar el token")));
    // The password is not trimmed before hashing.
    const auto accounts = erp.server().requestsTo("POST", QStringLiteral("/auth/login/v1/account"));
    EXPECT_EQ(accounts[0].json()["password"], sha512(kPassword).toStdString());
}

TEST_F(VelnorLogin, RenewalAddsAMissingTokenEntryAndHandsItToTheSaver) {
    QList<Config> entries = settings();
    // The position depends on the order in which settings() lists its entries; a change there must
    // be followed here.
    entries.removeAt(3); // no ACCESS_TOKEN entry
    auto configs = std::make_shared<QList<Config>>(entries);
    QList<QList<Config>> saved;
    // Keeps a copy of what the client hands over, which shows both how often the saver runs and
    // with what.
    TokenSaver saver = [&saved](QList<Config> list) -> QCoro::Task<void> {
        saved.append(list);
        co_return;
    };
    APIVelnor api(configs, saver);
    const std::optional<QString> token = run(api.validarToken());
    ASSERT_TRUE(token);
    EXPECT_EQ(Utils::getValueByCfg(*configs, QStringLiteral("ACCESS_TOKEN")), *token);
    ASSERT_EQ(saved.size(), 1);
    // The saver gets just the changed token entry, not the whole list, so it must merge and not
    // replace. The entry carries company and branch, though it was created by the renewal.
    ASSERT_EQ(saved[0].size(), 1);
    EXPECT_EQ(saved[0][0].name, QStringLiteral("ACCESS_TOKEN"));
    EXPECT_EQ(saved[0][0].value, *token);
    EXPECT_EQ(saved[0][0].empresaId, kEmpresa);
    EXPECT_EQ(saved[0][0].sucursalId, kSucursal);
    // The next request uses the kept token: no second login.
    run(api.getCategorias());
    EXPECT_EQ(erp.loginCount(), 1);
}

TEST_F(VelnorLogin, AFailingSaverFailsTheRenewal) {
    TokenSaver saver = [](QList<Config>) -> QCoro::Task<void> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine, so
        // the exception travels inside the task and surfaces when the client awaits it.
        throw std::runtime_error("disco lleno");
        co_return;
    };
    APIVelnor api(std::make_shared<QList<Config>>(settings()), saver);
    // A token that could not be saved counts as a failed renewal, even when the ERP granted it.
    EXPECT_FALSE(run(api.refreshToken()));
    EXPECT_TRUE(consoleHas(QStringLiteral("Exception: disco lleno")));
}

TEST_F(VelnorLogin, RestCallWithoutTokenIsNotSent) {
    QList<Config> entries = settings();
    // With a wrong password the login before the request fails, so no token can be had.
    Utils::setValueByCfg(entries, QStringLiteral("PASSWORD"), QStringLiteral("mala"));
    APIVelnor api(entries);
    const VelnorRestResult r = run(api.getResponseVelnor(QStringLiteral("sale/v1/sale"), QStringLiteral("{}")));
    // The 500 is made by the client, as nothing was sent. failureKind is what separates this from
    // a real answer with that code.
    EXPECT_EQ(r.toList(), Json::array({false, r.data.toStdString(), true, 500}));
    EXPECT_EQ(r.failureKind, ErpErrorKind::noToken);
    EXPECT_TRUE(r.data.startsWith(QStringLiteral("Exception: ")));
    EXPECT_EQ(erp.server().countOf("POST", QStringLiteral("/api/sale/v1/sale")), 0);
    // A GraphQL call without token is not sent either (never with "Bearer null").
    const auto graphBefore = erp.graphCalls().size();
    const auto outcome = attempt(api.getCategorias());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), ErpErrorKind::noToken);
    EXPECT_EQ(erp.graphCalls().size(), graphBefore);
    EXPECT_TRUE(outcome.error->text().contains(QStringLiteral("la consulta GraphQL no se envió")))
        << outcome.error->text().toStdString();
}
