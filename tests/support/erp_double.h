#pragma once

#include "core/json/json.h"
#include "support/erp_double_fixture.h"
#include "support/graphql_document.h"
#include "support/loopback_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace corvane::test {

// One GraphQL request as the loopback ERP understood it.
struct GraphCall {
    QString path; // "/api/graph/v1/"
    QString document;
    Json variables = Json::object();
    GraphDocument parsed;
    QByteArray authorization;

    QStringList rootFields() const { return parsed.rootFields; }
    QStringList declarations() const; // "$items: Int!", ... in document order
};

// A scripted failure of the loopback ERP.
struct ErpFault {
    enum class Kind {
        httpStatus,    // the status and body given (a JSON message by default)
        delay,         // the ordinary answer, after a wait
        never,         // no answer at all
        graphqlErrors, // HTTP 200 with "errors" (the faulted field null in "data")
        dataNull,      // HTTP 200 with "data": null and no errors
        emptyData,     // HTTP 200 with "data": {}
        malformedBody, // HTTP 200 with a body that is not JSON
        fieldValue     // the faulted root field answers `value` (a member of the wrong kind...)
    };
    Kind kind = Kind::httpStatus;
    int status = 500;
    QByteArray body;
    std::chrono::milliseconds wait{0};
    QStringList messages;
    Json value;
    int remaining = -1; // answers still to fault; -1 for all

    static ErpFault http(int status, const QByteArray &body = {});
    static ErpFault delayed(std::chrono::milliseconds wait);
    static ErpFault neverAnswer();
    static ErpFault graphql(const QStringList &messages);
    static ErpFault nullData();
    static ErpFault noMembers();
    static ErpFault malformed();
    static ErpFault field(const Json &value);
    ErpFault &times(int count);
};

// A root field that a handler refuses: its message goes to "errors", the field to null.
class GraphFieldError : public std::runtime_error {
public:
    explicit GraphFieldError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
};

// A loopback stand-in for the Velnor ERP on one QHttpServer of 127.0.0.1: the login base
// ("account", "login" with the "cauth" header) and the API base (GraphQL on "graph/v1/",
// "agent/v1/catalogue/graphToSpecification" and "document-graph/v1/graph-v2"). GraphQL is
// answered by root field name and variables, never by the document's text; the document is
// checked as a server would (declared variables used and sent, values of the declared kinds).
// Every request is recorded. Tokens are unsigned JWTs that expire (by the program's Clock)
// after the token lifetime. Runnable as a separate process (corvane_erp_double).
class ErpDouble : public QObject {
public:
    using FieldHandler = std::function<Json(const GraphCall &call)>;

    explicit ErpDouble(QObject *parent = nullptr);
    ~ErpDouble() override;

    bool isListening() const { return m_server->isListening(); }
    quint16 port() const { return m_server->port(); }
    QString apiBase() const;   // "http://127.0.0.1:<port>/api/"
    QString loginBase() const; // "http://127.0.0.1:<port>/auth/login/v1/"
    LoopbackServer &server() { return *m_server; }

    // The one account the login accepts: the password's SHA-512 must arrive.
    void setAccount(const QString &email, const QString &password, qint64 branchId);
    void setTokenLifetime(std::chrono::seconds lifetime) { m_tokenLifetime = lifetime; }
    // A token as the login would give it (for tests that start with a stored token).
    QString issueToken();
    // Keeps the bearer tokens it gives in `path` (one per line) and takes those already there, so
    // a program that stored a token before this double was restarted keeps its session, as with
    // the real ERP. For end-to-end runs by hand.
    void keepTokensIn(const QString &path);
    // The last token given by the login step ("cauth"); empty before any.
    QString lastIssuedToken() const { return m_lastToken; }
    int accountCount() const { return m_accountCount; }
    int loginCount() const { return m_loginCount; }
    // Off: GraphQL calls are answered without a token check.
    void setRequireToken(bool on) { m_requireToken = on; }

    ErpFixture &fixture() { return m_fixture; }

    // `target` is a root field name ("products", "tax"...), a REST step ("account", "login")
    // or "*" for every request. The first fault added for a target is used first.
    void addFault(const QString &target, const ErpFault &fault);
    void clearFaults() { m_faults.clear(); }

    // Replaces the answer of one root field.
    void onField(const QString &field, FieldHandler handler);

    // Control requests for a double running as its own process (JSON bodies):
    //   POST /__double/account {"email", "password", "branchId"}
    //   POST /__double/fault {"target", "kind": "http"|"delay"|"never"|"graphql"|"dataNull"|
    //        "emptyData"|"malformed"|"field", "status", "body", "waitMs", "messages", "value",
    //        "times"}
    //   POST /__double/token (answers {"token": a valid bearer token})
    //   POST /__double/reset (faults and recorded calls cleared, standard fixture back)
    //   GET  /__double/calls (the recorded GraphQL calls)
    void installControl();

    QList<GraphCall> graphCalls() const { return m_calls; }
    QList<GraphCall> callsTo(const QString &rootField) const;
    void clearCalls() { m_calls.clear(); }

private:
    LoopbackReply handleAccount(const RecordedRequest &request);
    LoopbackReply handleLogin(const RecordedRequest &request);
    std::optional<LoopbackReply> loginStepFault(const QString &step, std::chrono::milliseconds &wait);
    LoopbackReply handleGraph(const RecordedRequest &request);
    std::optional<std::pair<QString, ErpFault>> takeFault(const QStringList &targets);
    bool tokenIsValid(const QByteArray &authorization) const;
    void installDefaultFields();

    std::unique_ptr<LoopbackServer> m_server;
    ErpFixture m_fixture;
    QString m_email = QStringLiteral("tienda@example.com");
    QString m_password = QStringLiteral("clave-de-prueba");
    qint64 m_branchId = 17;
    std::chrono::seconds m_tokenLifetime{3600};
    bool m_requireToken = true;
    QSet<QString> m_jwts;   // first-step answers not yet used
    QSet<QString> m_tokens; // bearer tokens given
    QString m_tokenFile;    // where given tokens are kept, if anywhere
    QString m_lastToken;
    int m_serial = 0;
    int m_accountCount = 0;
    int m_loginCount = 0;
    QList<std::pair<QString, ErpFault>> m_faults;
    QHash<QString, FieldHandler> m_fields;
    QList<GraphCall> m_calls;
};

} // namespace corvane::test
