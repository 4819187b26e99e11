/*
 * Drives the login form against a platform double and checks sign-in, the reading of the login
 * answer, registration and the fields a new form starts with. The URL preference points at the
 * double, so requests from the form end there and can be counted or given a scripted answer.
 * Results are read from the messages, the form fields, the stored preferences and the session
 * generation of the engines. The two actions report in opposite senses: login() gives true when it
 * failed, registerUser() gives true when it succeeded.
 */
#include "state_fixture.h"

#include "core/cipher/open_encrypter.h"
#include "core/json/date_time_text.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preference_store.h"
#include "core/preferences/preferences.h"
#include "platform/session_token.h"
#include "state/login_answer.h"
#include "state/login_form.h"
#include "support/platform_double.h"
#include "sync/session/sync_session.h"

#include <functional>

namespace corvane::test {
namespace {

const QString kUser = QStringLiteral("tienda@example.com");
// The ñ puts the password outside ASCII, so the later check that it deciphers to the same text
// covers such characters as well.
const QString kClave = QStringLiteral("Contraseña-Secreta-9");

// The session keys a sign-in writes.
const char *const kSessionKeys[] = {
    "token", "username", "password", "userId", "empresaId", "sucursalId", "fechaExpiracionToken", "rol"};

class LoginFormTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        // A fatal failure here keeps the test body from running, since every request needs the
        // double.
        ASSERT_TRUE(platform.isListening());
        prepare();
    }
    // Called by SetUp and again after each restart, so a case begins with exactly one known user
    // and the address of the double.
    void prepare() {
        platform.reset();
        // The numbers 7, 3 and 5 come back after a sign-in as the user, company and branch ids in
        // the preferences.
        platform.addUser({kUser, kClave, 7, 3, 5, QStringLiteral("ADMIN"), kUser});
        Preferences::setUrlApi(platform.baseUrl());
    }
    QStringList storedSessionKeys() const {
        QStringList out;
        for (const char *key : kSessionKeys) {
            // Presence is what counts, so a key left behind with an empty value would still be
            // reported.
            if (PreferenceStore::instance().contains(key))
                out.append(QString::fromLatin1(key));
        }
        return out;
    }
    // A login answer in the form the login form reads.
    static Json goodAnswer() {
        // Uses the first-choice member names, such as "usuario_Id"; the tests remove or replace
        // one member of this answer at a time.
        Json a = Json::object();
        a["token"] = "tok.en.value";
        a["userName"] = "Tienda Uno";
        a["usuario_Id"] = 7;
        a["empresa_Id"] = 3;
        a["sucursal_Id"] = 5;
        a["fecha_Expira"] = "2031-01-02T03:04:05";
        a["rol"] = "ADMIN";
        return a;
    }
    void answerLoginWith(const Json &answer) {
        // Although the call is named fail, the reply set here is an ordinary JSON answer; it
        // replaces what the double would have said by itself.
        platform.fail("POST", QStringLiteral("Login/Login"), PlatformFault::reply(LoopbackReply::json(answer)));
    }

    PlatformDouble platform;
};

// Each action of the form: its inputs, the platform's behaviour, and what the user is told.
TEST_F(LoginFormTest, SignInMessagesResultAndFields) {
    struct Case {
        const char *name;
        QString user;
        QString clave;
        bool remember;
        std::function<void(PlatformDouble &)> platformSetUp;
        // What login() returns. It is false for empty input as well, so false alone does not prove
        // that a session exists.
        bool failed;
        QList<UserMessage> messages;
        QString userFieldAfter;
        QString passwordFieldAfter;
        bool sessionStored;
        QString savename;
    };
    // Acceptance clears the password and keeps the user name only when it is to be remembered. A
    // refusal leaves both fields as typed. An empty user or password clears both fields without a
    // message, and no name is saved even with the remember flag on.
    const QList<Case> cases = {
        {"accepted, remembered", kUser, kClave, true, {}, false, {}, kUser, {}, true, kUser},
        {"accepted, not remembered", kUser, kClave, false, {}, false, {}, {}, {}, true, {}},
        {"wrong password",
         kUser,
         QStringLiteral("otra"),
         true,
         {},
         true,
         {danger(QStringLiteral("[Usuario o contraseña incorrectos]\n"))},
         kUser,
         QStringLiteral("otra"),
         false,
         {}},
        {"platform down",
         kUser,
         kClave,
         false,
         [](PlatformDouble &p) { p.fail("POST", QStringLiteral("Login/Login"), PlatformFault::html500()); },
         true,
         {danger(QStringLiteral("[error - Exception: HTML response or empty data]\n"))},
         kUser,
         kClave,
         false,
         {}},
        {"empty password sends nothing", kUser, {}, false, {}, false, {}, {}, {}, false, {}},
        {"empty user sends nothing", {}, kClave, true, {}, false, {}, {}, {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        prepare();
        if (c.platformSetUp)
            c.platformSetUp(platform);
        // Both counters are compared as differences, so their values at the start of a case do not
        // matter.
        const int loginsBefore = platform.loginCount();
        const quint64 sessionsBefore = context().engines().session().generation();
        LoginForm &form = context().loginForm();
        form.setUsername(c.user);
        form.setPassword(c.clave);
        form.setSaveName(c.remember);

        EXPECT_EQ(await(form.login()), c.failed);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(form.username(), c.userFieldAfter);
        EXPECT_EQ(form.password(), c.passwordFieldAfter);
        EXPECT_EQ(Configuration::savename(), c.savename);
        // A wrong password and a server error still count as one login request; only an empty
        // field stops the form from sending.
        const bool sent = !c.user.isEmpty() && !c.clave.isEmpty();
        EXPECT_EQ(platform.loginCount() - loginsBefore, sent ? 1 : 0);
        // A stored session, and only that, makes the engines rebuild their session's clients.
        EXPECT_EQ(context().engines().session().generation() - sessionsBefore, c.sessionStored ? 1u : 0u);
        if (c.sessionStored) {
            // Eight is the full length of kSessionKeys, so no key may be missing after a sign-in.
            EXPECT_EQ(storedSessionKeys().size(), 8);
            EXPECT_EQ(Preferences::username(), kUser);
            EXPECT_EQ(Preferences::userId(), 7);
            EXPECT_EQ(Preferences::empresaId(), 3);
            EXPECT_EQ(Preferences::sucursalId(), 5);
            EXPECT_EQ(Preferences::rol(), QStringLiteral("ADMIN"));
            // Both secrets only enciphered.
            EXPECT_NE(Preferences::password(), kClave);
            EXPECT_EQ(OpenEncrypter().decripter(Preferences::password()), kClave);
            EXPECT_FALSE(Preferences::token().isEmpty());
            // SessionToken::read() gives the token in clear. If the two were equal, the token
            // would have been stored without enciphering.
            EXPECT_NE(SessionToken::read(), Preferences::token());
        } else {
            EXPECT_EQ(storedSessionKeys(), QStringList{});
        }
    }
}

// Removes or mistypes one member of a good answer per round. A single bad member must block the
// whole session, so a partly written one would show up in storedSessionKeys().
TEST_F(LoginFormTest, AnswerLackingOrMistypingAnyMemberStoresNothing) {
    struct Member {
        const char *key;
        const char *twin;
        Json wrong;
        QString problem;
    };
    // Integers are read strictly: the text "7" and the fraction 3.5 are both refused. A null
    // "sucursal_Id" is present, so it is reported as having the wrong type and not as missing.
    const QList<Member> members = {
        {"token", nullptr, Json(12), QStringLiteral("el campo \"token\" no es un texto")},
        {"userName", "username", Json(false), QStringLiteral("el campo \"userName\" no es un texto")},
        {"usuario_Id", "usuarioId", Json("7"), QStringLiteral("el campo \"usuario_Id\" no es un número entero")},
        {"empresa_Id", "empresaId", Json(3.5), QStringLiteral("el campo \"empresa_Id\" no es un número entero")},
        {"sucursal_Id", "sucursalId", Json(), QStringLiteral("el campo \"sucursal_Id\" no es un número entero")},
        {"fecha_Expira", "fechaExpira", Json("mañana"), QStringLiteral("el campo \"fecha_Expira\" no es una fecha")},
        {"rol", nullptr, Json::array(), QStringLiteral("el campo \"rol\" no es un texto")},
    };
    // One form serves all the rounds with the remember flag on, so the empty savename checked
    // below shows that a refused answer does not save the name either.
    LoginForm &form = context().loginForm();
    form.setSaveName(true);
    for (const Member &m : members) {
        for (const bool missing : {true, false}) {
            SCOPED_TRACE(std::string(m.key) + (missing ? " missing" : " mistyped"));
            Json answer = goodAnswer();
            if (missing)
                answer.erase(m.key);
            else
                answer[m.key] = m.wrong;
            answerLoginWith(answer);
            // There is no restart between rounds, so the previous message has to be removed for
            // the exact comparison below.
            m_sink->messages.clear();
            form.setUsername(kUser);
            form.setPassword(kClave);

            // True means failure here, even though the platform did reply.
            EXPECT_TRUE(await(form.login()));
            // A missing "rol" gives: falta el campo "rol". A mistyped one gives the text from the
            // table; both follow the kInvalidAnswer prefix.
            const QString problem =
                missing ? QStringLiteral("falta el campo \"%1\"").arg(QString::fromLatin1(m.key)) : m.problem;
            EXPECT_EQ(messages(), QList<UserMessage>{danger(LoginForm::kInvalidAnswer + problem)});
            EXPECT_EQ(storedSessionKeys(), QStringList{});
            EXPECT_EQ(Configuration::savename(), QString());
            EXPECT_EQ(form.username(), kUser);
            EXPECT_EQ(form.password(), kClave);
        }
    }
    // The complete answer is stored whole, member by member.
    answerLoginWith(goodAnswer());
    // The same form succeeds after all the refusals, so none of them leaves it stuck.
    EXPECT_FALSE(await(form.login()));
    EXPECT_EQ(storedSessionKeys().size(), 8);
    // The stored name is the one in the answer, not the address typed into the form.
    EXPECT_EQ(Preferences::username(), QStringLiteral("Tienda Uno"));
    EXPECT_EQ(SessionToken::read(), QStringLiteral("tok.en.value"));
    EXPECT_EQ(Preferences::fechaExpiracionToken(), DateTimeText::parse(QStringLiteral("2031-01-02T03:04:05")));
}

// Checks the second set of member names, such as "usuarioId", and an expiry given as a number
// instead of a date text.
TEST(LoginAnswerTest, NamesOfThePlatformClientAndLenientDates) {
    Json camel = Json::object();
    camel["token"] = "t";
    camel["username"] = "u";
    camel["usuarioId"] = 1;
    camel["empresaId"] = 2;
    camel["sucursalId"] = 3;
    camel["fechaExpira"] = 1924992000; // epoch seconds
    camel["rol"] = "r";
    const auto read = LoginAnswer::read(camel);
    // read() gives either the answer or a text naming the problem. The assertion stops the test
    // with that text, because the std::get below would throw on the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<LoginAnswer>(read)) << std::get<QString>(read).toStdString();
    const LoginAnswer &a = std::get<LoginAnswer>(read);
    EXPECT_EQ(a.userName, QStringLiteral("u"));
    EXPECT_EQ(a.usuarioId, 1);
    EXPECT_EQ(a.empresaId, 2);
    EXPECT_EQ(a.sucursalId, 3);
    EXPECT_EQ(a.fechaExpira->toSecsSinceEpoch(), 1924992000);
    // The Part's name wins over its twin.
    camel["userName"] = "principal";
    EXPECT_EQ(std::get<LoginAnswer>(LoginAnswer::read(camel)).userName, QStringLiteral("principal"));
    EXPECT_EQ(std::get<QString>(LoginAnswer::read(Json::array())), QStringLiteral("la respuesta no es un objeto JSON"));
}

TEST_F(LoginFormTest, RegistrationMessagesAndResult) {
    Usuario nuevo;
    nuevo.nombre = QStringLiteral("Ana Pérez");
    nuevo.pwd = QStringLiteral("Clave-Nueva-1");
    nuevo.correo = QStringLiteral("ana@example.com");
    nuevo.telefono = QStringLiteral("5512345678");
    LoginForm &form = context().loginForm();

    // Nothing to create: no request, no message.
    EXPECT_FALSE(await(form.registerUser(std::nullopt)));
    EXPECT_EQ(platform.countOf("POST", QStringLiteral("Usuarios")), 0);
    EXPECT_EQ(messages(), QList<UserMessage>{});

    // True means registered, the reverse of login().
    EXPECT_TRUE(await(form.registerUser(nuevo)));
    EXPECT_EQ(messages(), QList<UserMessage>{success(LoginForm::kRegistered)});
    // Registering saves the new e-mail as the remembered name, although the remember flag was not
    // touched in this test.
    EXPECT_EQ(Configuration::savename(), QStringLiteral("ana@example.com"));

    m_sink->messages.clear();
    Json refusal = Json::object();
    refusal["messages"] = Json::array({"El correo ya está registrado"});
    platform.fail("POST", QStringLiteral("Usuarios"), PlatformFault::status(400, refusal));
    // Cleared so that the last check can tell whether the refused registration wrote the name
    // again.
    Configuration::setSavename(QString());
    EXPECT_FALSE(await(form.registerUser(nuevo)));
    // Asserted, since first() needs a message to exist. The wording is left open: only the type
    // and a non-empty text are required.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first().type, SnackBarType::danger);
    EXPECT_FALSE(messages().first().text.isEmpty());
    EXPECT_EQ(Configuration::savename(), QString());
}

// The two stored names differ on purpose. The user field takes the one kept from the session,
// while a saved name only turns the remember flag on, and the password starts empty.
TEST_F(LoginFormTest, FieldsStartWithTheStoredNameAndTheRememberFlag) {
    Preferences::setUsername(QStringLiteral("de la respuesta"));
    Configuration::setSavename(QStringLiteral("tecleado"));
    // Requested only after both preferences are set, as the form has to find them when it starts.
    LoginForm &form = context().loginForm();
    EXPECT_EQ(form.username(), QStringLiteral("de la respuesta"));
    EXPECT_EQ(form.password(), QString());
    EXPECT_TRUE(form.saveName());
}

} // namespace
} // namespace corvane::test
