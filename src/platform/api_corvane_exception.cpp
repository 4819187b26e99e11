/*
 * Builds the platform error in two forms, a line of text fixed at construction and a JSON object
 * made on each toJson() call, both with the time converted to local time.
 */
#include "platform/api_corvane_exception.h"

#include "core/async/clock.h"
#include "core/json/date_time_text.h"

namespace corvane {

APICorvaneException::APICorvaneException(int errorCode, const QString &message, const QString &metodo)
    : APICorvaneException(errorCode, message, metodo, Clock::nowLocal()) {}

APICorvaneException::APICorvaneException(int errorCode, const QString &message, const QString &metodo,
                                         const QDateTime &createAt)
    : Failure(compose(errorCode, message, metodo, createAt))
    , m_metodo(metodo)
    , m_message(message)
    , m_errorCode(errorCode)
    , m_createAt(createAt) {}

QString APICorvaneException::compose(int errorCode, const QString &message, const QString &metodo,
                                     const QDateTime &createAt) {
    // The four-string arg() fills every marker in one pass, so a message that itself holds "%3" is
    // printed as it is instead of taking in the error code.
    return QStringLiteral("APICorvaneException(metodo: %1, message: %2, errorCode: %3, createAt: %4)")
        .arg(metodo, message, QString::number(errorCode), DateTimeText::write(createAt.toLocalTime()));
}

QString APICorvaneException::text() const {
    return QString::fromUtf8(what());
}

Json APICorvaneException::toJson() const {
    Json json = Json::object();
    json["Metodo"] = toStd(m_metodo);
    json["Message"] = toStd(m_message);
    json["ErrorCode"] = m_errorCode;
    json["Create_at"] = toStd(DateTimeText::write(m_createAt.toLocalTime()));
    return json;
}

} // namespace corvane
