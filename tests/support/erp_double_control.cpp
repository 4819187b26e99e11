/*
 * Puts the ERP double under remote control: POST routes below /__double/ set the account, queue a
 * fault, issue a token or reset, and a GET route returns the recorded calls. Handlers decode the
 * JSON body here, then use the double's own methods and members. An injected fault passes through
 * faultFromJson first, so an unknown kind is answered with 400 and queues nothing.
 */
#include "support/erp_double.h"

namespace corvane::test {

namespace {

// A missing key and a value that is not a string both give a null QString, so callers cannot tell
// the two apart.
QString textOf(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

std::optional<ErpFault> faultFromJson(const Json &body) {
    const QString kind = textOf(body, "kind");
    ErpFault f;
    if (kind == QLatin1String("http")) {
        f = ErpFault::http(body.value("status", 500), textOf(body, "body").toUtf8());
    } else if (kind == QLatin1String("delay")) {
        f = ErpFault::delayed(std::chrono::milliseconds(body.value("waitMs", 0)));
    } else if (kind == QLatin1String("never")) {
        f = ErpFault::neverAnswer();
    } else if (kind == QLatin1String("graphql")) {
        QStringList messages;
        // Entries that are not strings are dropped: ["a", 5] yields a fault with the single
        // message "a".
        for (const Json &m : body.value("messages", Json::array()))
            if (m.is_string())
                messages << QString::fromStdString(m.get<std::string>());
        f = ErpFault::graphql(messages);
    } else if (kind == QLatin1String("dataNull")) {
        f = ErpFault::nullData();
    } else if (kind == QLatin1String("emptyData")) {
        f = ErpFault::noMembers();
    } else if (kind == QLatin1String("malformed")) {
        f = ErpFault::malformed();
    } else if (kind == QLatin1String("field")) {
        // Without a "value" key the field fault carries a JSON null.
        f = ErpFault::field(body.value("value", Json()));
    } else {
        return std::nullopt;
    }
    // The repeat count applies to whichever kind was built above. If it is absent or not an
    // integer (2.0 or "2"), the fault keeps the count it was built with.
    if (body.contains("times") && body["times"].is_number_integer())
        f.times(body["times"].get<int>());
    return f;
}

} // namespace

void ErpDouble::installControl() {
    m_server->on("POST", QStringLiteral("/__double/account"), [this](const RecordedRequest &r) {
        const Json body = r.json();
        // The qint64 default also fixes the type that value() returns; a plain 0 would read the id
        // as int.
        setAccount(textOf(body, "email"), textOf(body, "password"), body.value("branchId", qint64(0)));
        return LoopbackReply::json(Json{{"ok", true}});
    });
    m_server->on("POST", QStringLiteral("/__double/fault"), [this](const RecordedRequest &r) {
        const Json body = r.json();
        const std::optional<ErpFault> fault = faultFromJson(body);
        if (!fault)
            return LoopbackReply::json(Json{{"message", "Tipo de falla desconocido"}}, 400);
        addFault(textOf(body, "target"), *fault);
        return LoopbackReply::json(Json{{"ok", true}});
    });
    m_server->on("POST", QStringLiteral("/__double/token"), [this](const RecordedRequest &) {
        return LoopbackReply::json(Json{{"token", issueToken().toStdString()}});
    });
    m_server->on("POST", QStringLiteral("/__double/reset"), [this](const RecordedRequest &) {
        clearFaults();
        clearCalls();
        // Replaces the whole fixture, so edits made by an earlier test do not reach the next one.
        m_fixture = ErpFixture::standard();
        return LoopbackReply::json(Json{{"ok", true}});
    });
    m_server->on("GET", QStringLiteral("/__double/calls"), [this](const RecordedRequest &) {
        Json calls = Json::array();
        for (const GraphCall &c : m_calls) {
            Json fields = Json::array();
            for (const QString &f : c.parsed.rootFields)
                fields.push_back(f.toStdString());
            calls.push_back(Json{{"path", c.path.toStdString()},
                                 {"document", c.document.toStdString()},
                                 {"variables", c.variables},
                                 {"rootFields", fields}});
        }
        return LoopbackReply::json(calls);
    });
}

} // namespace corvane::test
