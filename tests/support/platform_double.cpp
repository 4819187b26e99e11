/*
 * Plays the platform's HTTP interface for tests on top of a LoopbackServer, with issued tokens and
 * scripted faults. Requests reach dispatch() through the server's fallback: paths under /__double/
 * go to control(), while others first meet takeFault(), whose fault can answer in place of route()
 * or reshape what route() returned. issueToken(), revokeTokens() and checkAuth() share the token
 * tables. This state is kept in memory and lasts until reset().
 */
#include "support/platform_double.h"

#include "core/async/clock.h"
#include "core/json/date_time_text.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

namespace corvane::test {

namespace {

// Adds a missing leading slash, so "Login/Login" and "/Login/Login" both give "POST /Login/Login".
// fail(), takeFault() and setRoute() rely on the same form.
QString faultKey(const QByteArray &method, const QString &path) {
    const QString p = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + p;
}

QByteArray base64Url(const QByteArray &bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// ---- Faults -------------------------------------------------------------------------------

PlatformFault PlatformFault::status(int status, const Json &body) {
    // A null body gives an answer without content or Content-Type; an empty object still goes out
    // as JSON.
    LoopbackReply r = body.is_null() ? LoopbackReply::empty(status) : LoopbackReply::json(body, status);
    return reply(r);
}

PlatformFault PlatformFault::text(int status, const QByteArray &body, const QByteArray &contentType) {
    return reply(LoopbackReply::text(body, status, contentType));
}

PlatformFault PlatformFault::html500() {
    return text(500,
                "<!DOCTYPE html>\n<html><head><title>500 - Error interno</title></head>"
                "<body><h1>Server Error</h1><p>Ocurrió un error en el servidor.</p></body></html>",
                "text/html; charset=utf-8");
}

// The handler runs first, so its effects stay although the client cannot read the answer. The HTTP
// message itself is complete, because Content-Length is taken from the shortened body; what breaks
// is the JSON.
PlatformFault PlatformFault::truncatedJson() {
    PlatformFault f;
    f.runHandler = true;
    f.answer = [](const LoopbackReply &real) {
        LoopbackReply r = real;
        // A 204 carries no body, so it becomes 200 to let the broken text through.
        r.status = real.status == 204 ? 200 : real.status;
        r.headers = {{"Content-Type", "application/json; charset=utf-8"}};
        // A body under 4 bytes is too short to cut usefully and is replaced by a fixed fragment
        // that stops inside a string. Otherwise the first half is sent: {"id":12} has 9 bytes, 9 /
        // 2 is 4, and {"id goes out.
        if (real.body.size() < 4)
            r.body = R"({"id": 1, "clave": ")";
        else
            r.body = real.body.left(real.body.size() / 2);
        return r;
    };
    return f;
}

// The wait starts after the handler has run, so a client that times out has still had its request
// carried out. It replaces a delay that the real answer already had.
PlatformFault PlatformFault::delayed(std::chrono::milliseconds wait) {
    PlatformFault f;
    f.runHandler = true;
    f.answer = [wait](const LoopbackReply &real) {
        LoopbackReply r = real;
        r.delay = wait;
        return r;
    };
    return f;
}

// The request is carried out but not answered, which leaves the client unable to tell whether it
// took effect. neverUnhandled() does not ask for the handler to run.
PlatformFault PlatformFault::never() {
    PlatformFault f;
    f.runHandler = true;
    f.answer = [](const LoopbackReply &) { return LoopbackReply::noAnswer(); };
    return f;
}

PlatformFault PlatformFault::neverUnhandled() {
    return reply(LoopbackReply::noAnswer());
}

PlatformFault PlatformFault::reply(LoopbackReply reply) {
    PlatformFault f;
    // The reply is captured by value and the argument ignored, so a fault that is used several
    // times gives the same answer.
    f.answer = [reply](const LoopbackReply &) { return reply; };
    return f;
}

// ---- The double ---------------------------------------------------------------------------

PlatformDouble::PlatformDouble(QObject *parent)
    : QObject(parent) {
    // Taking the fallback instead of registering paths on the server lets dispatch() apply a fault
    // before the request is routed.
    m_server.setFallback([this](const RecordedRequest &request) { return dispatch(request); });
}

PlatformDouble::~PlatformDouble() = default;

void PlatformDouble::addUser(const PlatformUser &user) {
    m_users.insert(user.user, user);
}

// Builds the three dot-separated parts of a JWT, but the third is a fixed text and not a computed
// signature: checkAuth() knows a token by finding it in m_tokens. An expiry in the past gives a
// token that is refused from the start.
QString PlatformDouble::issueToken(const QString &user, const QDateTime &expiry) {
    Json header = Json::object();
    header["alg"] = "HS256";
    header["typ"] = "JWT";
    Json claims = Json::object();
    claims["sub"] = toStd(user);
    claims["jti"] = nextId();
    claims["iat"] = Clock::nowUtc().toSecsSinceEpoch();
    claims["exp"] = expiry.toSecsSinceEpoch();
    const QString token =
        QString::fromLatin1(base64Url(dumpJsonBytes(header)) + '.' + base64Url(dumpJsonBytes(claims)) + '.' +
                            base64Url("firma-de-prueba-no-valida"));
    m_tokens.insert(token);
    // This entry, not the `exp` claim, is what checkAuth() compares. It keeps the milliseconds,
    // while the claim is in whole seconds.
    m_tokenExpiry.insert(token, expiry.toUTC());
    return token;
}

// Affects the tokens issued so far; one issued afterwards is not in m_revoked and is accepted.
void PlatformDouble::revokeTokens() {
    for (const QString &t : std::as_const(m_tokens))
        m_revoked.insert(t);
}

// Counts login requests received, whether or not they succeeded, since the server records a
// request before it is answered.
int PlatformDouble::loginCount() const {
    return countOf("POST", QStringLiteral("/Login/Login"));
}

// Faults for the same key queue up. After fail() with A for 2 times and B for 1, requests one and
// two get A, the third gets B and the fourth is answered normally. With `times` at 0 or below the
// fault is not used up, and those queued behind it do not get their turn.
void PlatformDouble::fail(const QByteArray &method, const QString &path, PlatformFault fault, int times) {
    m_faults[faultKey(method, path)].append({std::move(fault), times});
}

// Tokens issued earlier are refused afterwards, because m_tokens is empty. The server keeps its
// port, so clients can go on using the same address, and answers it still holds are not cancelled.
// State added to the class must be cleared here too, or it carries over into the next test.
void PlatformDouble::reset() {
    m_users.clear();
    m_tokenExpiry.clear();
    m_tokens.clear();
    m_revoked.clear();
    m_articulos.clear();
    m_claveById.clear();
    m_pushes.clear();
    m_categorias.clear();
    m_etiquetas.clear();
    m_impuestos.clear();
    m_impuestosByArticulo.clear();
    m_componentes.clear();
    m_tiposImpuesto.clear();
    m_sucursales.clear();
    m_ventas.clear();
    m_folios.clear();
    m_registered.clear();
    m_faults.clear();
    m_routes.clear();
    m_loginCauth.clear();
    m_loginInData = false;
    m_requireAuth = true;
    m_tokenLifetime = std::chrono::seconds(3600);
    m_server.clearRequests();
}

// Leaves out the control requests under /__double/, so tests see just the traffic of the client.
QList<RecordedRequest> PlatformDouble::requests() const {
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_server.requests())
        if (!r.path.startsWith(QLatin1String("/__double/")))
            out.append(r);
    return out;
}

QList<RecordedRequest> PlatformDouble::requestsTo(const QByteArray &method, const QString &path) const {
    const QString p = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    return m_server.requestsTo(method, p);
}

int PlatformDouble::countOf(const QByteArray &method, const QString &path) const {
    return int(requestsTo(method, path).size());
}

void PlatformDouble::setRoute(const QByteArray &method, const QString &path,
                              std::function<LoopbackReply(const RecordedRequest &)> handler) {
    m_routes.insert(faultKey(method, path), std::move(handler));
}

std::optional<PlatformFault> PlatformDouble::takeFault(const RecordedRequest &request) {
    const QString key = faultKey(request.method, request.path);
    auto it = m_faults.find(key);
    if (it == m_faults.end() || it->isEmpty())
        return std::nullopt;
    ScriptedFault &first = it->first();
    // Copied before the count is lowered, because removeFirst() destroys the entry that `first`
    // refers to.
    PlatformFault fault = first.fault;
    if (first.remaining > 0 && --first.remaining == 0)
        it->removeFirst();
    return fault;
}

LoopbackReply PlatformDouble::dispatch(const RecordedRequest &request) {
    if (request.path.startsWith(QLatin1String("/__double/")))
        return control(request);
    const std::optional<PlatformFault> fault = takeFault(request);
    // Here the fault receives a default reply, as no real one exists, and the request changes
    // nothing in the double.
    if (fault && !fault->runHandler)
        return fault->answer(LoopbackReply{});
    const LoopbackReply real = route(request);
    return fault ? fault->answer(real) : real;
}

// An empty result means that the request may go on; otherwise the 401 to send is returned.
std::optional<LoopbackReply> PlatformDouble::checkAuth(const RecordedRequest &request) const {
    if (!m_requireAuth)
        return std::nullopt;
    const QByteArray header = request.header("Authorization");
    const QString token = QString::fromUtf8(header.startsWith("Bearer ") ? header.mid(7) : QByteArray());
    bool ok = !token.isEmpty() && m_tokens.contains(token) && !m_revoked.contains(token);
    // The token is already refused at the exact moment of expiry. One without an entry in
    // m_tokenExpiry does not expire.
    if (ok && m_tokenExpiry.contains(token))
        ok = Clock::nowUtc() < m_tokenExpiry.value(token);
    if (ok)
        return std::nullopt;
    Json body = Json::object();
    body["APLICATIVO"] = "CORVANE";
    body["TIPO"] = "ERROR";
    body["MENSAJES"] = Json::array({"Token inválido o expirado"});
    body["CODIGO"] = 401;
    return LoopbackReply::json(body, 401);
}

// Works through arrays and nested objects, changing keys and leaving other values alone. Two keys
// that end up equal, such as "ID" and "Id", become one, and the later of them wins.
Json PlatformDouble::camelCased(const Json &value) {
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &element : value)
            out.push_back(camelCased(element));
        return out;
    }
    if (!value.is_object())
        return value;
    Json out = Json::object();
    for (const auto &[key, member] : value.items()) {
        // The platform's serialiser: the leading capitals in lower case ("ID" -> "id",
        // "SKUCode" -> "skuCode", "Clave_Prod_Serv" -> "clave_Prod_Serv").
        std::string name = key;
        // From the second letter on, a capital is lowered if another capital follows or the key
        // ends there. In "SKUCode" the C comes before "o", so the loop stops and leaves it. A
        // digit counts as no capital: "IVA16" becomes "ivA16".
        for (size_t i = 0; i < name.size(); ++i) {
            const bool upper = name[i] >= 'A' && name[i] <= 'Z';
            if (i == 1 && !upper)
                break;
            const bool hasNext = i + 1 < name.size();
            if (i > 0 && hasNext && !(name[i + 1] >= 'A' && name[i + 1] <= 'Z'))
                break;
            if (upper)
                name[i] = char(name[i] - 'A' + 'a');
        }
        out[name] = camelCased(member);
    }
    return out;
}

} // namespace corvane::test
