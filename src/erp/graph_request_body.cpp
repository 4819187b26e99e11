/*
 * Joins the request body from ready JSON pieces: the variables are dumped on each call, while a
 * document's escaped text is made once and reused.
 */
#include "erp/graph_request_body.h"

#include <QHash>

namespace corvane {

QByteArray GraphRequestBody::of(const QString &document, const Json &variables) {
    thread_local QHash<QString, QByteArray> escaped;
    auto kept = escaped.constFind(document);
    if (kept == escaped.constEnd()) {
        // With 16 kept, a new document clears them all and is then stored alone.
        if (escaped.size() >= kKeptDocuments)
            escaped.clear();
        kept = escaped.insert(document, dumpJsonBytes(Json(document.toStdString())));
    }
    const QByteArray values = dumpJsonBytes(variables);
    static constexpr char kQuery[] = "{\"query\":";
    static constexpr char kVariables[] = ",\"variables\":";
    QByteArray body;
    body.reserve(qsizetype(sizeof kQuery + sizeof kVariables) + kept->size() + values.size());
    body.append(kQuery).append(*kept).append(kVariables).append(values).append('}');
    return body;
}

} // namespace corvane
