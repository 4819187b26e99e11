#pragma once

#include <QString>

#include <exception>
#include <string>

namespace corvane {

// Why an ERP call failed. The article engines decide on it: only `graphqlErrors` on the
// product query itself (not on a follow-up query) means the ERP refused the lookup.
enum class ErpErrorKind {
    none,
    noToken,        // no bearer token could be had (login failed or no ERP account)
    transport,      // no answer, and the request was not delivered: refused, host not found, TLS...
    connectionLost, // the connection ended after the whole request was written: the ERP may have
                    // carried it out (an unknown outcome, never a refusal)
    timeout,        // the call's time limit passed
    httpStatus,     // an answer with an HTTP failure status
    graphqlErrors,  // the ERP answered with GraphQL "errors"
    emptyData,      // the answer's "data" was null or an empty object
    badAnswer,      // a body that is not JSON, or a member of the wrong kind
    other           // anything else (a failing callback, an unexpected failure)
};

// Short Spanish name of the kind, for logs.
QString erpErrorKindName(ErpErrorKind kind);

// A failure inside the ERP client. Its text form is "Exception: " + message for the failures
// the client raises with a message of its own; time-outs and reader errors keep their own
// text (`prefixed` false). `subQuery` marks a failure of a follow-up query (a tax, a package's
// components) made after the main query had been answered.
class VelnorException : public std::exception {
public:
    VelnorException(ErpErrorKind kind, QString message, bool prefixed = true)
        : m_kind(kind)
        , m_message(std::move(message))
        , m_prefixed(prefixed)
        , m_what(text().toStdString()) {}

    ErpErrorKind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    bool subQuery() const { return m_subQuery; }
    void markSubQuery() { m_subQuery = true; }
    // The text handed on as error text.
    QString text() const { return m_prefixed ? QStringLiteral("Exception: ") + m_message : m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    ErpErrorKind m_kind;
    QString m_message;
    bool m_prefixed;
    bool m_subQuery = false;
    std::string m_what;
};

} // namespace corvane
