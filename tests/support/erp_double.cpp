/*
 * Answers login and GraphQL requests on a loopback server from an in-memory fixture, with scripted
 * faults able to replace, delay or alter an answer. A login takes two requests: the account step
 * gives a one-use JWT, which the login step trades for a bearer token that GraphQL calls then
 * present. A GraphQL call is parsed and recorded, then passes the token check, the fault lookup
 * and the variable checks before one handler per root field builds its part of the data. The
 * handlers read the fixture when they are called, so a change made to it between requests shows in
 * the next answer. Faults are held in one list for both login steps and GraphQL, and are searched
 * in the order they were added.
 */
#include "support/erp_double.h"

#include "core/async/clock.h"
#include "support/test_jwt.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace corvane::test {

namespace {

// Route paths start with a slash, while apiBase() and loginBase() append the same paths without
// one because the server's base URL already ends in a slash. The two spellings must change
// together.
const QString kLoginPrefix = QStringLiteral("/auth/login/v1/");
const QString kApiPrefix = QStringLiteral("/api/");

// Builds the array that goes under "errors", one object per message in the order given. Every
// message gets the same classification, whether it comes from a syntax error, a variable check or
// a handler.
Json errorsBody(const QStringList &messages) {
    Json errors = Json::array();
    for (const QString &m : messages)
        errors.push_back(
            Json{{"message", m.toStdString()}, {"extensions", Json{{"classification", "DataFetchingException"}}}});
    return errors;
}

// A value that is not a string becomes an empty text instead of throwing, so request bodies and
// fixture rows can be compared without a type check first.
QString text(const Json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The value of a variable the document declares, or null when it is not declared or not sent.
const Json *declared(const GraphCall &call, const char *name) {
    const QString n = QString::fromLatin1(name);
    // The declaration is looked up before the value, so a variable that is sent but missing from
    // the operation's header has no effect on the answer.
    if (!call.parsed.variable(n))
        return nullptr;
    const auto it = call.variables.find(name);
    if (it == call.variables.end() || it->is_null())
        return nullptr;
    // Points into call.variables, so it is valid only while the call lives and its variables are
    // left unchanged.
    return &*it;
}

// Expects the bare type name, without list brackets or "!". The JSON kind decides, not the numeric
// value: 3.0 is refused for Int but accepted for BigDecimal, and "3" is refused for both.
bool valueHasType(const Json &value, const QString &baseType) {
    if (baseType == QLatin1String("Int") || baseType == QLatin1String("Long"))
        return value.is_number_integer();
    if (baseType == QLatin1String("Boolean"))
        return value.is_boolean();
    if (baseType == QLatin1String("BigDecimal") || baseType == QLatin1String("Float"))
        return value.is_number();
    if (baseType == QLatin1String("UUID")) {
        // Static, so the pattern is compiled once and reused for each UUID checked.
        static const QRegularExpression uuid(
            QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
        return value.is_string() && uuid.match(text(value)).hasMatch();
    }
    return value.is_string(); // String, ID and the rest
}

// The checks a GraphQL server makes on the operation's variables.
QStringList variableErrors(const GraphCall &call) {
    // Problems are collected rather than returned at the first one, so a single answer reports
    // everything wrong with the operation's variables.
    QStringList errors;
    for (const QString &used : call.parsed.usedVariables)
        if (!call.parsed.variable(used))
            errors << QStringLiteral("Variable '$%1' is not defined").arg(used);
    for (const GraphVariable &v : call.parsed.variables) {
        if (!call.parsed.usedVariables.contains(v.name))
            errors << QStringLiteral("Variable '$%1' is never used").arg(v.name);
        const auto it = call.variables.find(v.name.toStdString());
        // An explicit null counts as not sent: it is an error for a non-null type and passes
        // without a value check for a nullable one.
        const bool absent = it == call.variables.end() || it->is_null();
        if (absent) {
            if (v.nonNull)
                errors << QStringLiteral("Variable '%1' of required type '%2' was not provided.").arg(v.name, v.type);
            continue;
        }
        bool ok = true;
        // A list variable may also be sent as a single value, which is then checked as if it were
        // the one element, as GraphQL's input coercion allows; textsOf() accepts the same form. An
        // empty array passes, and a null element fails because no base type accepts null.
        if (v.list && it->is_array()) {
            for (const Json &element : *it)
                ok = ok && valueHasType(element, v.baseType);
        } else {
            ok = valueHasType(*it, v.baseType);
        }
        if (!ok)
            errors << QStringLiteral("Variable '%1' has an invalid value for type '%2': %3")
                          .arg(v.name, v.type, QString::fromUtf8(dumpJsonBytes(*it)));
    }
    return errors;
}

// Reads paging numbers sent either as an integer or as decimal text, so 40 and "40" both give 40.
// A missing value, a fraction or a text such as "4x" gives the fallback.
qint64 toWhole(const Json *value, qint64 fallback) {
    if (!value)
        return fallback;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_string()) {
        bool ok = false;
        const qint64 n = text(*value).toLongLong(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

// Copies the rows from offset up to offset + count, cut at the end of the list: with 45 rows,
// offset 40 and count 20 give the last 5. A negative offset starts at row 0 without moving the
// end, so -5 and 20 give 15 rows. An offset past the end gives an empty array.
Json slice(const Json &list, qint64 offset, qint64 count) {
    Json out = Json::array();
    for (qint64 i = std::max<qint64>(offset, 0); i < qint64(list.size()) && i < offset + count; ++i)
        out.push_back(list[size_t(i)]);
    return out;
}

// Accepts a flag stored as a boolean or as a number, where anything but zero is true. A missing
// flag, or one of another kind such as a string, is false.
bool truthy(const Json &product, const char *key) {
    const auto it = product.find(key);
    if (it == product.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() != 0.0;
    return false;
}

// A string member as the key it is looked up by (valid as long as `object`); empty when absent
// or not a string.
std::string_view keyOf(const Json &object, const char *name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? std::string_view(it->get_ref<const std::string &>())
                                                 : std::string_view();
}

// The texts of a list variable as UTF-8, the form the fixture's keys are compared in.
std::vector<std::string> keysOf(const QStringList &texts) {
    // Callers build maps and sets of string_view over these strings, so the returned vector must
    // outlive those containers and must not be changed while they are in use.
    std::vector<std::string> out;
    out.reserve(size_t(texts.size()));
    for (const QString &t : texts)
        out.push_back(t.toStdString());
    return out;
}

// Treats a single value as a list of one and a null pointer as an empty list. An element that is
// not a string stays in its place as an empty text, so the count matches what was sent.
QStringList textsOf(const Json *value) {
    QStringList out;
    if (!value)
        return out;
    if (value->is_array()) {
        for (const Json &e : *value)
            out << text(e);
    } else {
        out << text(*value);
    }
    return out;
}

} // namespace

QStringList GraphCall::declarations() const {
    QStringList out;
    for (const GraphVariable &v : parsed.variables)
        out << QStringLiteral("$%1: %2").arg(v.name, v.type);
    return out;
}

ErpFault ErpFault::http(int status, const QByteArray &body) {
    ErpFault f;
    f.kind = Kind::httpStatus;
    f.status = status;
    f.body = body.isEmpty() ? dumpJsonBytes(Json{{"message", "Error interno del servidor"}}) : body;
    return f;
}

ErpFault ErpFault::delayed(std::chrono::milliseconds wait) {
    ErpFault f;
    f.kind = Kind::delay;
    f.wait = wait;
    return f;
}

ErpFault ErpFault::neverAnswer() {
    ErpFault f;
    f.kind = Kind::never;
    return f;
}

ErpFault ErpFault::graphql(const QStringList &messages) {
    ErpFault f;
    f.kind = Kind::graphqlErrors;
    f.messages = messages;
    return f;
}

ErpFault ErpFault::nullData() {
    ErpFault f;
    f.kind = Kind::dataNull;
    return f;
}

ErpFault ErpFault::noMembers() {
    ErpFault f;
    f.kind = Kind::emptyData;
    return f;
}

ErpFault ErpFault::malformed() {
    ErpFault f;
    f.kind = Kind::malformedBody;
    return f;
}

// The value replaces what the field's handler gave and adds no error, so the client meets it
// inside an answer that otherwise looks normal.
ErpFault ErpFault::field(const Json &value) {
    ErpFault f;
    f.kind = Kind::fieldValue;
    f.value = value;
    return f;
}

// Returns the fault itself so the call can be chained inside addFault():
// ErpFault::http(503).times(2) fails the first two matching requests and lets the third through. A
// count of 0 makes the fault never match, and a negative one leaves it unlimited.
ErpFault &ErpFault::times(int count) {
    remaining = count;
    return *this;
}

ErpDouble::ErpDouble(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<LoopbackServer>())
    , m_fixture(ErpFixture::standard()) {
    m_server->on("POST", kLoginPrefix + QStringLiteral("account"),
                 [this](const RecordedRequest &r) { return handleAccount(r); });
    m_server->on("POST", kLoginPrefix + QStringLiteral("login"),
                 [this](const RecordedRequest &r) { return handleLogin(r); });
    // The three GraphQL paths share one handler and one set of root fields; the path is only
    // recorded in the call and does not change the answer.
    for (const QString &path : {QStringLiteral("graph/v1/"), QStringLiteral("agent/v1/catalogue/graphToSpecification"),
                                QStringLiteral("document-graph/v1/graph-v2")})
        m_server->on("POST", kApiPrefix + path, [this](const RecordedRequest &r) { return handleGraph(r); });
    // Runs in the constructor, so a handler that a test sets later with onField() replaces the
    // default one.
    installDefaultFields();
}

ErpDouble::~ErpDouble() = default;

QString ErpDouble::apiBase() const {
    return m_server->baseUrl() + QStringLiteral("api/");
}

QString ErpDouble::loginBase() const {
    return m_server->baseUrl() + QStringLiteral("auth/login/v1/");
}

// Affects the checks of later login requests and the claims of later tokens. Bearer tokens already
// given stay in m_tokens and are still accepted until they expire.
void ErpDouble::setAccount(const QString &email, const QString &password, qint64 branchId) {
    m_email = email;
    m_password = password;
    m_branchId = branchId;
}

// The serial number goes into the "jti" claim, so two tokens issued within the same second for the
// same account still differ. Only the login handler updates m_lastToken, so calling this directly
// leaves lastIssuedToken() as it was.
QString ErpDouble::issueToken() {
    ++m_serial;
    const QDateTime expiry = Clock::nowUtc().addSecs(m_tokenLifetime.count());
    const QString token = makeTestJwt(Json{
        {"sub", m_email.toStdString()}, {"branch", m_branchId}, {"jti", m_serial}, {"exp", expiry.toSecsSinceEpoch()}});
    m_tokens.insert(token);
    if (!m_tokenFile.isEmpty()) {
        // Appends one token per line, the format keepTokensIn() reads back. If the file cannot be
        // opened, the token is still valid in this process but is not kept for the next one.
        QFile file(m_tokenFile);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(token.toLatin1() + '\n');
    }
    return token;
}

// The path is stored before the file is opened, so a first run with no file yet still saves the
// tokens it issues from then on. Tokens issued before this call are not written.
void ErpDouble::keepTokensIn(const QString &path) {
    m_tokenFile = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Blank lines are skipped because the newline after the last token yields an empty piece.
    // Expired tokens are loaded too, and tokenIsValid() turns them down when they are presented.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            m_tokens.insert(QString::fromLatin1(line.trimmed()));
}

void ErpDouble::addFault(const QString &target, const ErpFault &fault) {
    m_faults.append({target, fault});
}

void ErpDouble::onField(const QString &field, FieldHandler handler) {
    m_fields.insert(field, std::move(handler));
}

// Matches on the parsed root fields. Calls refused for their token, faulted or found to have bad
// variables are included, because handleGraph() records a call before those checks.
QList<GraphCall> ErpDouble::callsTo(const QString &rootField) const {
    QList<GraphCall> out;
    for (const GraphCall &c : m_calls)
        if (c.parsed.rootFields.contains(rootField))
            out.append(c);
    return out;
}

// Returns a copy of the first usable fault in the order added, with the target it was added under.
// Order outranks precision: a "*" fault added before one for "tax" also wins for a tax request. A
// used-up fault stays in the list and is passed over, so a tax fault with times(1) followed by
// another tax fault gives a sequence.
std::optional<std::pair<QString, ErpFault>> ErpDouble::takeFault(const QStringList &targets) {
    for (auto &[target, fault] : m_faults) {
        if (fault.remaining == 0 || (!targets.contains(target) && target != QLatin1String("*")))
            continue;
        // Only a positive count is spent; the default of -1 is left alone and so never runs out.
        if (fault.remaining > 0)
            --fault.remaining;
        return std::make_pair(target, fault);
    }
    return std::nullopt;
}

// The token must be one that issueToken() gave or keepTokensIn() loaded, so a well-formed JWT from
// elsewhere is refused before its payload is read.
bool ErpDouble::tokenIsValid(const QByteArray &authorization) const {
    if (!authorization.startsWith("Bearer "))
        return false;
    const QString token = QString::fromUtf8(authorization.mid(7));
    if (!m_tokens.contains(token))
        return false;
    const QStringList parts = token.split(QLatin1Char('.'));
    // The payload is the second of the token's dot-separated parts. Without an "exp" claim the
    // expiry falls back to 0, which counts as expired.
    const Json payload = parseJson(QByteArray::fromBase64(parts.value(1).toLatin1(), QByteArray::Base64UrlEncoding));
    // The comparison is strict: a token expiring at second 3600 is accepted at 3599 and refused at
    // 3600. issueToken() stamps the expiry from the same Clock, so the two must keep using one
    // time source.
    return Clock::nowUtc().toSecsSinceEpoch() < payload.value("exp", qint64(0));
}

// The scripted fault of a login step, if any: an answer to give instead, or a delay to add.
std::optional<LoopbackReply> ErpDouble::loginStepFault(const QString &step, std::chrono::milliseconds &wait) {
    const auto taken = takeFault({step});
    if (!taken)
        return std::nullopt;
    const ErpFault &fault = taken->second;
    switch (fault.kind) {
    case ErpFault::Kind::httpStatus:
        return LoopbackReply::text(fault.body, fault.status, "application/json");
    case ErpFault::Kind::never:
        return LoopbackReply::noAnswer();
    case ErpFault::Kind::malformedBody:
        return LoopbackReply::text("<html>502 Bad Gateway</html>", 200, "text/html");
    case ErpFault::Kind::delay:
        wait = fault.wait;
        break;
    // Kinds that only shape a GraphQL answer leave the login step's ordinary answer in place,
    // though takeFault() has already spent one of their uses.
    default:
        break;
    }
    return std::nullopt;
}

LoopbackReply ErpDouble::handleAccount(const RecordedRequest &request) {
    // Counted before anything can fail, so faulted and refused attempts are included. m_loginCount
    // differs: it rises only when a login succeeds.
    ++m_accountCount;
    std::chrono::milliseconds wait{0};
    if (std::optional<LoopbackReply> faulted = loginStepFault(QStringLiteral("account"), wait))
        return *faulted;
    Json body;
    try {
        body = request.json();
    } catch (const JsonReadError &) {
        return LoopbackReply::json(Json{{"message", "Cuerpo inválido"}}, 400).after(wait);
    }
    // The digest is lower-case hex and is compared as text, so the same hash in upper case is
    // refused.
    const QString expectedHash =
        QString::fromLatin1(QCryptographicHash::hash(m_password.toUtf8(), QCryptographicHash::Sha512).toHex());
    static const QRegularExpression device(QStringLiteral("^[0-9a-f]{128}$"));
    // is_object() must come first, because value() throws on any other kind of JSON. Every
    // mismatch leads to the same 401, so a client cannot tell a bad device identifier from a wrong
    // password.
    const bool ok = body.is_object() && text(body.value("deviceType", Json())) == QLatin1String("Web") &&
                    device.match(text(body.value("deviceId", Json()))).hasMatch() &&
                    text(body.value("email", Json())) == m_email &&
                    text(body.value("password", Json())) == expectedHash;
    if (!ok)
        return LoopbackReply::json(Json{{"message", "Usuario o contraseña incorrectos"}, {"code", "AUTH_01"}}, 401)
            .after(wait);
    ++m_serial;
    // This JWT only opens the login step: it goes into m_jwts, not m_tokens, so it is not accepted
    // as a bearer token for GraphQL.
    const QString jwt = makeTestJwt(Json{{"sub", m_email.toStdString()}, {"step", "account"}, {"jti", m_serial}});
    m_jwts.insert(jwt);
    return LoopbackReply::json(Json{{"data", Json{{"jwt", jwt.toStdString()}, {"email", m_email.toStdString()}}}})
        .after(wait);
}

LoopbackReply ErpDouble::handleLogin(const RecordedRequest &request) {
    std::chrono::milliseconds wait{0};
    if (std::optional<LoopbackReply> faulted = loginStepFault(QStringLiteral("login"), wait))
        return *faulted;
    Json body;
    try {
        body = request.json();
    } catch (const JsonReadError &) {
        return LoopbackReply::json(Json{{"message", "Cuerpo inválido"}}, 400).after(wait);
    }
    const QString jwt = body.is_object() ? text(body.value("jwt", Json())) : QString();
    const auto branch = body.is_object() ? body.value("branchId", Json()) : Json();
    // The branch must be a JSON integer equal to the account's: with branch 17, the text "17" is
    // refused.
    if (!m_jwts.contains(jwt) || !branch.is_number_integer() || branch.get<qint64>() != m_branchId)
        return LoopbackReply::json(Json{{"message", "No autorizado para la sucursal"}}, 401).after(wait);
    // Spent only once all checks have passed, so a request with the wrong branch can be retried
    // with the same JWT, while a second login after a success gets a 401.
    m_jwts.remove(jwt);
    ++m_loginCount;
    m_lastToken = issueToken();
    return LoopbackReply::json(Json{{"data", Json{{"branchId", m_branchId}}}})
        .withHeader("cauth", m_lastToken.toUtf8())
        .after(wait);
}

// The order of the steps decides what a test observes. A body that is not JSON or has no query
// text is answered with 400 and leaves no recorded call.
LoopbackReply ErpDouble::handleGraph(const RecordedRequest &request) {
    GraphCall call;
    call.path = request.path;
    call.authorization = request.header("Authorization");
    Json body;
    try {
        body = request.json();
    } catch (const JsonReadError &) {
        return LoopbackReply::json(Json{{"errors", errorsBody({QStringLiteral("El cuerpo no es JSON")})}}, 400);
    }
    if (!body.is_object() || !body.contains("query") || !body["query"].is_string())
        return LoopbackReply::json(Json{{"errors", errorsBody({QStringLiteral("Falta el documento")})}}, 400);
    call.document = text(body["query"]);
    if (body.contains("variables") && body["variables"].is_object())
        call.variables = body["variables"];
    try {
        call.parsed = GraphDocument::parse(call.document);
    } catch (const std::exception &e) {
        // A document that does not parse is still recorded, with its text and variables, so a test
        // can inspect what was sent.
        m_calls.append(call);
        return LoopbackReply::json(
            Json{{"errors", errorsBody({QStringLiteral("Invalid Syntax: ") + QString::fromUtf8(e.what())})}});
    }
    // Recorded before the token check and the faults, so retries and refused calls can be counted
    // as well as answered ones.
    m_calls.append(call);

    // Comes before the fault lookup, so a call with an expired token does not use up a fault: one
    // with times(1) waits for the first call that passes this check.
    if (m_requireToken && !tokenIsValid(call.authorization))
        return LoopbackReply::json(Json{{"message", "Token inválido o vencido"}}, 401);

    // At most one fault is taken per request, even when the document has several root fields with
    // faults waiting.
    const auto taken = takeFault(call.parsed.rootFields);
    const std::optional<ErpFault> fault = taken ? std::optional<ErpFault>(taken->second) : std::nullopt;
    const QString faultTarget = taken ? taken->first : QString();
    std::chrono::milliseconds wait{0};
    if (fault) {
        switch (fault->kind) {
        case ErpFault::Kind::httpStatus:
            return LoopbackReply::text(fault->body, fault->status, "application/json");
        case ErpFault::Kind::never:
            return LoopbackReply::noAnswer();
        case ErpFault::Kind::malformedBody:
            return LoopbackReply::text("<html><body>502 Bad Gateway</body></html>", 200, "text/html");
        case ErpFault::Kind::dataNull:
            return LoopbackReply::json(Json{{"data", nullptr}});
        case ErpFault::Kind::emptyData:
            return LoopbackReply::json(Json{{"data", Json::object()}});
        // The request goes on to its ordinary answer, and the wait is attached to whichever reply
        // is returned below, including the one for invalid variables.
        case ErpFault::Kind::delay:
            wait = fault->wait;
            break;
        // The kinds that alter a single field are applied after the handlers have run, since they
        // overwrite part of the finished data.
        default:
            break;
        }
    }

    // A variable error stops the whole operation: no handler runs and the answer has no "data"
    // member.
    const QStringList invalid = variableErrors(call);
    if (!invalid.isEmpty())
        return LoopbackReply::json(Json{{"errors", errorsBody(invalid)}}).after(wait);

    Json data = Json::object();
    QStringList errors;
    for (const QString &field : call.parsed.rootFields) {
        const auto handler = m_fields.constFind(field);
        // An unknown field adds an error and no member to the data, while the other root fields
        // are still answered.
        if (handler == m_fields.constEnd()) {
            errors << QStringLiteral("Validation error: Field '%1' in type 'Query' is undefined").arg(field);
            continue;
        }
        try {
            data[field.toStdString()] = (*handler)(call);
        } catch (const GraphFieldError &e) {
            // A refused field is present as null beside its error, unlike an unknown field, which
            // is left out of the data.
            data[field.toStdString()] = nullptr;
            errors << QString::fromUtf8(e.what());
        }
    }
    if (fault && (faultTarget == QLatin1String("*") || call.parsed.rootFields.contains(faultTarget))) {
        // A "*" fault lands on the first root field only: for a document asking for products and
        // tax, products is altered and tax keeps its handler's value.
        const QString field = faultTarget == QLatin1String("*") ? call.parsed.rootFields.value(0) : faultTarget;
        if (fault->kind == ErpFault::Kind::graphqlErrors) {
            data[field.toStdString()] = nullptr;
            errors << fault->messages;
        } else if (fault->kind == ErpFault::Kind::fieldValue) {
            data[field.toStdString()] = fault->value;
        }
    }
    Json answer = Json::object();
    if (!errors.isEmpty())
        answer["errors"] = errorsBody(errors);
    // Data becomes null only when no field left a member and there are errors, as with a single
    // unknown field. One refused field gives an object with that field null instead.
    answer["data"] = data.empty() && !errors.isEmpty() ? Json() : data;
    return LoopbackReply::json(answer).after(wait);
}

// Sets one handler per root field. Filters and paging are read through declared(), so a variable
// must be both declared in the document and sent with a value to have an effect.
void ErpDouble::installDefaultFields() {
    // Returns a copy of the first product with that uuid. The mixer handlers below hold their own
    // copy of this lambda, since they run long after this method has returned.
    const auto productByUuid = [this](const QString &uuid) -> std::optional<Json> {
        for (const Json &p : m_fixture.products)
            if (text(p.value("uuid", Json())) == uuid)
                return p;
        return std::nullopt;
    };

    // The filters combine: a product must pass each one that was sent. Several categories match a
    // product in any of them, and an empty category list filters nothing.
    onField(QStringLiteral("productList"), [this](const GraphCall &call) {
        const QStringList categories = textsOf(declared(call, "category"));
        const Json *department = declared(call, "department");
        const Json *description = declared(call, "description");
        const Json *bulk = declared(call, "bulk");
        const Json *favorite = declared(call, "favorite");
        // Only the requested window is copied: a page deep in a large catalogue costs one scan.
        const qint64 offset = toWhole(declared(call, "offset"), 0);
        // The window is counted in matching products: offset 50 with 25 items covers matches 50 to
        // 74, and the scan stops once 75 have been found.
        const qint64 end = offset + toWhole(declared(call, "items"), 25);
        Json page = Json::array();
        qint64 index = 0;
        for (const Json &p : m_fixture.products) {
            if (index >= end)
                break;
            if (!categories.isEmpty() && !categories.contains(text(p.value("categoryUuid", Json()))))
                continue;
            if (department && text(p.value("departmentUuid", Json())) != text(*department))
                continue;
            if (description && !text(p.value("description", Json())).contains(text(*description), Qt::CaseInsensitive))
                continue;
            // False is a filter too: it keeps the products whose flag is off or missing, whereas
            // leaving the variable out keeps both kinds.
            if (bulk && truthy(p, "bulk") != bulk->get<bool>())
                continue;
            if (favorite && truthy(p, "favorite") != favorite->get<bool>())
                continue;
            if (index >= offset)
                page.push_back(p);
            // Reached only by products that passed every filter, so pages do not overlap or leave
            // gaps when some products are filtered out.
            ++index;
        }
        return page;
    });
    onField(QStringLiteral("deletedProductList"), [this](const GraphCall &call) {
        return slice(m_fixture.deletedProducts, toWhole(declared(call, "offset"), 0),
                     toWhole(declared(call, "items"), 25));
    });
    onField(QStringLiteral("products"), [this](const GraphCall &call) {
        // The first product of each requested key, found in one scan of the catalogue.
        const std::vector<std::string> uuids = keysOf(textsOf(declared(call, "uuids")));
        // The keys are views into uuids, which must stay unchanged until the answer is built. A
        // null pointer marks a key whose product has not been found yet.
        std::unordered_map<std::string_view, const Json *> first;
        for (const std::string &uuid : uuids)
            first.emplace(uuid, nullptr);
        // Counts distinct keys, because emplace ignores repeats. Asking for A, B, A starts at 2,
        // and the scan ends as soon as both are found.
        size_t missing = first.size();
        for (const Json &p : m_fixture.products) {
            if (missing == 0)
                break;
            const auto it = first.find(keyOf(p, "uuid"));
            if (it != first.end() && !it->second) {
                it->second = &p;
                --missing;
            }
        }
        Json out = Json::array();
        // Walks the request rather than the map, so products come back in the order asked for. A
        // repeated uuid repeats its product, and an unknown one is left out without an error.
        for (const std::string &uuid : uuids)
            if (const Json *p = first.at(uuid))
                out.push_back(*p);
        return out;
    });
    // Rows keep the fixture's order, not the request's, and a product has one row for each of its
    // prices. Naming a price list narrows them to that list.
    onField(QStringLiteral("pricesForProducts"), [this](const GraphCall &call) {
        const std::vector<std::string> keys = keysOf(textsOf(declared(call, "uuids")));
        const std::unordered_set<std::string_view> uuids(keys.begin(), keys.end());
        const Json *list = declared(call, "priceList");
        Json out = Json::array();
        for (const Json &row : m_fixture.prices) {
            if (!uuids.contains(keyOf(row, "productUuid")))
                continue;
            if (list && text(row.value("priceListUuid", Json())) != text(*list))
                continue;
            out.push_back(row);
        }
        return out;
    });
    // An unknown or missing uuid gives an empty array and no error, unlike the tax field below.
    onField(QStringLiteral("listImages"), [this](const GraphCall &call) {
        const Json *uuid = declared(call, "uuid");
        const std::string key = uuid ? text(*uuid).toStdString() : std::string();
        return m_fixture.images.contains(key) ? m_fixture.images[key] : Json::array();
    });
    // Throwing GraphFieldError makes handleGraph() answer null for this field with the message
    // under "errors", leaving the document's other fields intact.
    onField(QStringLiteral("tax"), [this](const GraphCall &call) -> Json {
        const Json *uuid = declared(call, "uuid");
        const std::string key = uuid ? text(*uuid).toStdString() : std::string();
        if (!m_fixture.taxes.contains(key))
            throw GraphFieldError(QStringLiteral("No existe el impuesto %1").arg(QString::fromStdString(key)));
        return m_fixture.taxes[key];
    });
    // An unknown product and one without mixers look the same to the client: an object with an
    // empty product list.
    onField(QStringLiteral("mixerDetails"), [productByUuid](const GraphCall &call) {
        const Json *parent = declared(call, "parentId");
        const std::optional<Json> p = parent ? productByUuid(text(*parent)) : std::nullopt;
        Json products = Json::array();
        if (p && p->contains("mixers"))
            products = (*p)["mixers"].value("products", Json::array());
        return Json{{"products", products}};
    });
    // Takes its rules from the same fixture entry as mixerDetails but wraps them differently: the
    // answer is an array holding one object, even when there are no rules.
    onField(QStringLiteral("mixers"), [productByUuid](const GraphCall &call) {
        const Json *parent = declared(call, "parentId");
        const std::optional<Json> p = parent ? productByUuid(text(*parent)) : std::nullopt;
        Json rules = Json::array();
        if (p && p->contains("mixers"))
            rules = (*p)["mixers"].value("mixers", Json::array());
        return Json::array({Json{{"mixers", rules}}});
    });
    // The first list flagged as predetermined wins, and a list without the flag counts as not
    // predetermined. With none flagged, the field is refused.
    onField(QStringLiteral("predeterminedPriceList"), [this](const GraphCall &) -> Json {
        for (const Json &l : m_fixture.priceLists)
            if (l.value("predetermined", false))
                return l;
        throw GraphFieldError(QStringLiteral("No hay lista de precios predeterminada"));
    });
    // This and the other plain lists ignore the call, so they return the whole list whatever
    // paging or filter variables were sent.
    onField(QStringLiteral("tagList"), [this](const GraphCall &) { return m_fixture.tags; });
    onField(QStringLiteral("tagCategoryList"), [this](const GraphCall &) { return m_fixture.tagCategories; });
    onField(QStringLiteral("categoryList"), [this](const GraphCall &) { return m_fixture.categories; });
    // An unknown category is a plain null with no error, so the client has to handle a missing
    // object in an answer that otherwise succeeded.
    onField(QStringLiteral("category"), [this](const GraphCall &call) -> Json {
        const Json *uuid = declared(call, "uuid");
        for (const Json &c : m_fixture.categories)
            if (uuid && c.value("uuid", Json()) == *uuid)
                return c;
        return nullptr;
    });
    onField(QStringLiteral("departmentList"), [this](const GraphCall &) { return m_fixture.departments; });
    onField(QStringLiteral("cashRegisters"), [this](const GraphCall &) { return m_fixture.cashRegisters; });
    onField(QStringLiteral("paymentOptions"), [this](const GraphCall &) { return m_fixture.paymentOptions; });
    onField(QStringLiteral("priceLists"), [this](const GraphCall &) { return m_fixture.priceLists; });
    onField(QStringLiteral("agentsWithCredit"), [this](const GraphCall &call) {
        const Json *offsetValue = declared(call, "offset");
        const qint64 offset = toWhole(offsetValue, 0);
        // The client does not choose the page size: it is 20 when an offset is sent and 100 when
        // it is not. With 45 agents, offset 40 gives the last 5 and hasNext is false, as 60 is not
        // below 45. The offset goes back as text, a form toWhole() accepts in the next request.
        const qint64 size = offsetValue ? 20 : 100;
        const qint64 total = qint64(m_fixture.agents.size());
        return Json{{"hasNext", offset + size < total},
                    {"offset", QString::number(offset).toStdString()},
                    {"elements", slice(m_fixture.agents, offset, size)}};
    });
}

} // namespace corvane::test
