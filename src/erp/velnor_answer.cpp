/*
 * Reduces raw ERP answers to the part callers want, or to a VelnorException. The REST side is
 * lenient: what it cannot unwrap is handed on whole. The GraphQL side is strict: it sorts the
 * failure into transport, HTTP status, unreadable body or reported errors, prints it through
 * VelnorConsole and throws, and returns data only when none of these occurred.
 */
#include "erp/velnor_answer.h"

#include "erp/api_velnor.h"
#include "erp/velnor_console.h"

#include <optional>
#include <string_view>

namespace corvane {

// Data-member unwrapping of a REST answer: an object's "data" member replaces the body (a
// text member as it is, anything else as its JSON text). A body that is not JSON stays as it
// is; one nested deeper than the JSON bound fails the call (VelnorException badAnswer).
QString VelnorAnswer::unwrapData(const QByteArray &body) {
    const QString text = QString::fromUtf8(body);
    // Checked on the raw bytes before the parser runs, and outside the try, so that excessive
    // depth fails the call instead of falling back to the plain text.
    if (jsonNestsDeeperThan(std::string_view(body.constData(), size_t(body.size())), kMaxJsonDepth))
        throw VelnorException(ErpErrorKind::badAnswer,
                              QStringLiteral("La respuesta del ERP no se leyó: JSON demasiado anidado (más de %1 "
                                             "niveles)")
                                  .arg(kMaxJsonDepth),
                              false);
    try {
        const Json parsed = parseJson(body);
        if (parsed.is_object()) {
            // {"data":"abc"} gives abc without quotes, {"data":{"id":1}} gives {"id":1}, and an
            // object without the member gives the whole body.
            const auto it = parsed.find("data");
            if (it != parsed.end()) {
                if (it->is_string())
                    return QString::fromStdString(it->get<std::string>());
                return QString::fromUtf8(dumpJsonBytes(*it));
            }
        }
    } catch (const JsonReadError &e) {
        // Not a failure here: the reason is printed and the undivided text is returned below.
        VelnorConsole::print(e.text());
    }
    return text;
}

// The data object of a GraphQL answer; throws VelnorException for every failure the answer
// carries, after the console lines of a GraphQL error.
Json VelnorAnswer::graphData(const QUrl &endpoint, const HttpResponse &response) {
    // Leaves before the console lines further down, so a timeout is thrown without being printed.
    if (response.error == TransportError::timeout)
        throw VelnorException(ErpErrorKind::timeout, response.errorText, false);

    QStringList messages;
    // Set when the answer as a whole is unusable, while messages collects the entries of its error
    // list. At most one of the two gets filled, and kind keeps its initial value when it is
    // messages.
    std::optional<QString> linkFailure;
    ErpErrorKind kind = ErpErrorKind::graphqlErrors;
    Json answer;
    if (!response.answered()) {
        linkFailure = response.errorText;
        kind = APIVelnor::transportKind(response);
    } else if (response.statusCode < 200 || response.statusCode >= 300) {
        linkFailure = QStringLiteral("El servidor GraphQL respondió con el código HTTP %1").arg(response.statusCode);
        kind = ErpErrorKind::httpStatus;
    } else {
        try {
            answer = parseJson(response.body);
        } catch (const JsonReadError &e) {
            linkFailure = QStringLiteral("La respuesta GraphQL no se pudo leer: %1").arg(e.text());
            kind = ErpErrorKind::badAnswer;
        }
        // Without the linkFailure test, a failed parse would be overwritten here by a second, less
        // exact message about the kind of value.
        if (!linkFailure && !answer.is_object()) {
            linkFailure =
                QStringLiteral("La respuesta GraphQL no es un objeto JSON (llegó %1)").arg(jsonKindName(answer));
            kind = ErpErrorKind::badAnswer;
        }
        if (!linkFailure) {
            const auto errors = answer.find("errors");
            // A null or an empty list counts as no error, and the reading goes on to the data.
            if (errors != answer.end() && !errors->is_null()) {
                if (!errors->is_array()) {
                    linkFailure =
                        QStringLiteral("La respuesta GraphQL trae \"errors\" de tipo %1").arg(jsonKindName(*errors));
                    kind = ErpErrorKind::badAnswer;
                } else {
                    for (const Json &error : *errors) {
                        const auto message = error.is_object() ? error.find("message") : error.end();
                        // An entry without a text message is kept as its whole JSON, so {"code":5}
                        // still reaches the caller.
                        if (error.is_object() && message != error.end() && message->is_string())
                            messages.append(QString::fromStdString(message->get<std::string>()));
                        else
                            messages.append(QString::fromUtf8(dumpJsonBytes(error)));
                    }
                }
            }
        }
    }

    // One reported error is enough to fail the call, even if the answer also carries data: partial
    // results are not returned.
    if (!messages.isEmpty() || linkFailure) {
        VelnorConsole::print(QStringLiteral("❌ GraphQL Error en ") + endpoint.toString());
        if (!messages.isEmpty())
            VelnorConsole::print(QStringLiteral("   ") + messages.join(QStringLiteral(", ")));
        QStringList lines = messages;
        if (linkFailure) {
            VelnorConsole::print(QStringLiteral("   ") + *linkFailure);
            lines.append(*linkFailure);
        }
        throw VelnorException(kind, lines.join(QLatin1Char('\n')));
    }

    const auto data = answer.find("data");
    if (data == answer.end() || data->is_null())
        throw VelnorException(ErpErrorKind::emptyData, QStringLiteral("Respuesta GraphQL vacía (data == null)."));
    if (!data->is_object())
        throw VelnorException(ErpErrorKind::badAnswer,
                              QStringLiteral("La respuesta GraphQL trae \"data\" de tipo %1").arg(jsonKindName(*data)),
                              false);
    // Tests for {} alone; {"tax":null} has a member and is returned, so callers must still check
    // the fields they asked for.
    if (data->empty())
        throw VelnorException(ErpErrorKind::emptyData, QStringLiteral("Respuesta GraphQL vacía (data.isEmpty)."));
    return std::move(*data); // the rest of the answer is dropped
}

} // namespace corvane
