#pragma once

#include "core/helpers/failure.h"
#include "core/json/json.h"

#include <QDateTime>
#include <QString>

namespace corvane {

// The error of a platform call: the operation tag ("LOGIN", "ARTICULO", ...), the message
// rendered from the platform's error body (or the failure's text), the HTTP status (500 when
// no answer came) and the local time at which it was made. Its text form, used wherever it is
// logged or handed on, is
// "APICorvaneException(metodo: <tag>, message: <message>, errorCode: <code>, createAt: <ISO>)".
class APICorvaneException : public Failure {
public:
    // Made now (Clock::nowLocal()).
    APICorvaneException(int errorCode, const QString &message, const QString &metodo);
    APICorvaneException(int errorCode, const QString &message, const QString &metodo, const QDateTime &createAt);

    QString metodo() const { return m_metodo; }
    QString message() const override { return m_message; }
    int errorCode() const { return m_errorCode; }
    QDateTime createAt() const { return m_createAt; }

    QString toString() const { return text(); }
    QString text() const override;
    // "Metodo", "Message", "ErrorCode", "Create_at".
    Json toJson() const;

private:
    static QString compose(int errorCode, const QString &message, const QString &metodo, const QDateTime &createAt);

    QString m_metodo;
    QString m_message;
    int m_errorCode;
    QDateTime m_createAt;
};

} // namespace corvane
