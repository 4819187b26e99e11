// Platform errors: createException, the two error bodies and their renderers, the exception's
// text and JSON forms.
#include "platform_fixture.h"

#include "platform/error_response.h"
#include "platform/error_response_valid.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Checks how a failed answer becomes an APICorvaneException and how that exception and the two
// error bodies are read and written. createException takes a tag and an ApiResult, picks a message
// from the body, and may leave a diagnostic. The body types are then tested directly, for the key
// forms they accept and the kinds they refuse. Times are fixed by argument or through Clock, so
// texts that hold them can be compared exactly.
class ErrorsTest : public PlatformTest {};

} // namespace

TEST_F(ErrorsTest, CreateExceptionRendersEachBodyForm) {
    struct Case {
        const char *name;
        ApiResult result;
        int code;
        QString message;
        bool diagnosed;
    };
    // With neither text nor code the result is 500, the standard message and no diagnostic; an
    // empty 404 keeps its code and an empty message. A validation field joins its texts with a
    // comma and two spaces, so A and B under Clave give "[Clave - A,  B]\n". Bodies that cannot be
    // read as an error, such as a page, cut JSON or a list given as text, become the message
    // unchanged.
    const QList<Case> cases = {
        {"sin texto ni código", ApiResult::refused(QString(), 0), 500, APICorvane::noServerMessage, false},
        {"404 vacío", ApiResult::refused(QString(), 404), 404, QString(), true},
        {"validación", ApiResult::refused(QStringLiteral(R"({"title":"x","errors":{"Clave":["A","B"]}})"), 400), 400,
         QStringLiteral("[Clave - A,  B]\n"), true},
        {"lista de mensajes", ApiResult::refused(QStringLiteral(R"({"MENSAJES":["A","B"],"CODIGO":500})"), 500), 500,
         QStringLiteral("A\nB"), true},
        {"mensajes en minúsculas", ApiResult::refused(QStringLiteral(R"({"mensajes":["solo"]})"), 409), 409,
         QStringLiteral("solo"), true},
        {"mensaje que dice errors", ApiResult::refused(QStringLiteral(R"({"MENSAJES":["Hubo ERRORS graves"]})"), 400),
         400, QString(), true},
        {"página de error", ApiResult::refused(QStringLiteral("<html>502 Bad Gateway</html>"), 502), 502,
         QStringLiteral("<html>502 Bad Gateway</html>"), true},
        {"JSON cortado", ApiResult::refused(QStringLiteral(R"({"MENSAJES":["A")"), 500), 500,
         QStringLiteral(R"({"MENSAJES":["A")"), true},
        {"falla de transporte", ApiResult::hostFailure(QStringLiteral("Exception: Tiempo de espera agotado (120 s)")),
         500, QStringLiteral("Exception: Tiempo de espera agotado (120 s)"), true},
        {"tipo equivocado", ApiResult::refused(QStringLiteral(R"({"MENSAJES":"no es lista"})"), 400), 400,
         QStringLiteral(R"({"MENSAJES":"no es lista"})"), true},
    };
    for (const Case &c : cases) {
        // Emptied each round, so the last check tells whether this case alone was diagnosed.
        diagnostics.clear();
        const APICorvaneException e = APICorvane::createException(QStringLiteral("ETIQUETA"), c.result);
        EXPECT_EQ(e.metodo(), QStringLiteral("ETIQUETA")) << c.name;
        EXPECT_EQ(e.errorCode(), c.code) << c.name;
        EXPECT_EQ(e.message(), c.message) << c.name;
        EXPECT_EQ(!diagnostics.isEmpty(), c.diagnosed) << c.name;
    }
}

TEST_F(ErrorsTest, ExceptionTextAndJsonForms) {
    // The time is local and is written with milliseconds and no offset, so the expected text is
    // the same in any time zone.
    const QDateTime at(QDate(2025, 3, 5), QTime(9, 7, 1, 250), Qt::LocalTime);
    const APICorvaneException e(404, QStringLiteral("No existe"), QStringLiteral("ARTICULO"), at);
    EXPECT_EQ(e.toString(), QStringLiteral("APICorvaneException(metodo: ARTICULO, message: No existe, errorCode: 404, "
                                           "createAt: 2025-03-05T09:07:01.250)"));
    // The three ways to get the text must agree, so a log entry reads the same whichever one it
    // was taken from.
    EXPECT_EQ(failureText(e), e.toString());
    EXPECT_EQ(QString::fromUtf8(e.what()), e.toString());
    EXPECT_EQ(dumpJson(e.toJson()),
              R"({"Metodo":"ARTICULO","Message":"No existe","ErrorCode":404,"Create_at":"2025-03-05T09:07:01.250"})");

    const QDateTime fixed = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // An exception built without a time takes it from Clock. The fixed value is in UTC, so the
    // expected one is converted to local time first.
    Clock::setForTests([fixed] { return fixed; });
    const APICorvaneException now(500, QStringLiteral("x"), QStringLiteral("LOGIN"));
    EXPECT_EQ(now.createAt(), fixed.toLocalTime());
    EXPECT_TRUE(now.toString().endsWith(DateTimeText::write(fixed.toLocalTime()) + QLatin1Char(')')));
}

TEST_F(ErrorsTest, ErrorBodiesReadBothKeyFormsAndRefuseWrongKinds) {
    // Upper and lower case keys are both read, and a null under MENSAJES gives way to the list
    // under mensajes. Items that are not text are turned into it, 3 into "3" and null into "null",
    // and the code "7" is read as a number.
    const ErrorResponse upper = ErrorResponse::fromJsonText(
        QStringLiteral(R"({"APLICATIVO":"API","tipo":"T","MENSAJES":null,"mensajes":["m",3,null],"CODIGO":"7"})"));
    EXPECT_EQ(upper.aplicativo, QStringLiteral("API"));
    EXPECT_EQ(upper.tipo, QStringLiteral("T"));
    EXPECT_EQ(upper.mensajes,
              std::optional<QStringList>({QStringLiteral("m"), QStringLiteral("3"), QStringLiteral("null")}));
    EXPECT_EQ(upper.codigo, std::optional<qint64>(7));
    // Here each message gets its own brackets and newline, unlike the plain joined lines that
    // createException makes from the same kind of body.
    EXPECT_EQ(upper.getErrors(), QStringLiteral("[m]\n[3]\n[null]\n"));
    EXPECT_EQ(dumpJson(upper.toJson()), R"({"APLICATIVO":"API","TIPO":"T","MENSAJES":["m","3","null"],"CODIGO":7})");
    EXPECT_EQ(ErrorResponse::fromJsonText(QStringLiteral("{}")).getErrors(), QString());
    // The two text fields are written even when empty; the list and the code are left out when
    // they have no value.
    EXPECT_EQ(dumpJson(ErrorResponse{}.toJson()), R"({"APLICATIVO":"","TIPO":""})");

    const ErrorResponseValid valid = ErrorResponseValid::fromJsonText(QStringLiteral(
        R"({"type":"t","title":"x","status":"400","traceId":"z","errors":{"Nombre":["vacío"],"Clave":null,"Sku":[1]}})"));
    EXPECT_EQ(valid.status, std::optional<qint64>(400));
    // Fields keep the order of the body and are not sorted: Nombre, Clave, Sku. A null list still
    // gives its line, with nothing after the dash.
    EXPECT_EQ(valid.getErrors(), QStringLiteral("[Nombre - vacío]\n[Clave - ]\n[Sku - 1]\n"));
    // An errors value that is not an object is ignored, while a field inside it that is not a list
    // is refused further down.
    EXPECT_EQ(ErrorResponseValid::fromJsonText(QStringLiteral(R"({"errors":"texto"})")).errors, std::nullopt);
    EXPECT_EQ(ErrorResponseValid::fromJsonText(QStringLiteral(R"({"errors":{}})")).getErrors(), QString());

    // Conversion has limits: a text code is accepted, but a number as TIPO, a text as MENSAJES, an
    // array at the root and empty text all throw.
    for (const QString &bad : {QStringLiteral(R"({"MENSAJES":"x"})"), QStringLiteral(R"({"TIPO":5})"),
                               QStringLiteral("[1]"), QStringLiteral("")})
        EXPECT_THROW(ErrorResponse::fromJsonText(bad), JsonReadError) << bad.toStdString();
    for (const QString &bad :
         {QStringLiteral(R"({"errors":{"a":"x"}})"), QStringLiteral(R"({"title":1})"), QStringLiteral("null")})
        EXPECT_THROW(ErrorResponseValid::fromJsonText(bad), JsonReadError) << bad.toStdString();
}
