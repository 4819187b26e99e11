// The order and folio-link calls of the platform service: direct requests with the stored
// token, renewed once on a missing token or a 401/403 answer.
#include "platform/corvane_api_service.h"

#include "platform/session_token.h"

#include "core/helpers/failure.h"
#include "core/log/debug_output.h"
#include "core/net/http_client.h"
#include "core/net/http_request.h"
#include "core/net/http_response.h"
#include "core/preferences/preferences.h"
#include "records/json_read.h"

#include <QUrlQuery>

#include <exception>

namespace corvane {

// Sends the order and folio-link requests straight over HTTP and turns the answers into records.
// Each public call builds its address with directUrl, wraps it with jsonRequest and hands it to
// sendAuthorized, which adds the token and gives back a Sent. The caller then looks at noToken,
// the transport result and the status, in that order, because the response means nothing when no
// token could be had. Posting a folio link first goes through existeFolioSistemaOrigen and
// getFoliosByCorvaneId, so one post can cost two separate authorized requests. Listing orders and
// posting a link let failures through, while the look-ups turn them into none, false or a failed
// lookup.
struct CorvaneApiService::Sent {
    HttpResponse response;
    bool noToken = false; // no token stored and none could be had by logging in
    // Filled when the login for a missing token fails. A login that fails after a rejected answer
    // goes to the debug output instead, and the rejected response is what the caller sees.
    QString tokenError;
};

namespace {

// Tests answered() first so that a status code left over from a transport failure is not taken for
// a refusal.
bool isRejected(const HttpResponse &response) {
    return response.answered() && (response.statusCode == 401 || response.statusCode == 403);
}

HttpRequest jsonRequest(const QByteArray &method, const QUrl &url, std::chrono::milliseconds limit) {
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.timeLimit = limit;
    request.timeLimitScope = TimeLimitScope::untilFinished;
    // A 3xx answer comes back as it is and falls into the caller's branch for unexpected statuses,
    // so the bearer header is not carried to another address.
    request.followRedirects = false;
    request.setHeader("Content-Type", "application/json");
    return request;
}

QString statusAndBody(const HttpResponse &response) {
    return QString::number(response.statusCode) + QStringLiteral(" - ") + response.text();
}

} // namespace

// Seconds are cut, not rounded: 2024-03-05 14:07:59 gives "2024-03-05 14:07".
QString CorvaneApiService::formatDateTime(const QDateTime &value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString CorvaneApiService::formQuery(const QList<std::pair<QString, QString>> &items) {
    QStringList parts;
    for (const auto &[key, value] : items) {
        // Both copies must be mutable because replace() edits them in place. Swapping "%20" for
        // "+" after encoding is unambiguous, since a real plus sign is already "%2B" by then: the
        // value "2024-03-05 14:07" ends up as "2024-03-05+14%3A07".
        QString k = encodeQueryValue(key);
        QString v = encodeQueryValue(value);
        parts.append(k.replace(QLatin1String("%20"), QLatin1String("+")) + QLatin1Char('=') +
                     v.replace(QLatin1String("%20"), QLatin1String("+")));
    }
    return parts.join(QLatin1Char('&'));
}

QUrl CorvaneApiService::directUrl(const QString &path, const QList<std::pair<QString, QString>> &query) const {
    QUrl url = joinUrl(m_urlApi, path);
    if (!url.isValid())
        return url;
    // The text from formQuery is already encoded, and strict mode takes it as it stands. An empty
    // item list passes a null string, which leaves the URL with no query at all, not even a
    // trailing "?".
    url.setQuery(query.isEmpty() ? QString() : formQuery(query), QUrl::StrictMode);
    return url;
}

// Logs in and gives the new token directly, so the caller need not read the stored one again.
// Failures that derive from std::exception become none plus a text in `error`, which is left
// untouched on success. The pointer must stay valid across the login; the callers point into their
// own coroutine frame.
QCoro::Task<std::optional<QString>> CorvaneApiService::renewToken(QString *error) {
    if (!m_client) {
        *error = QStringLiteral("Exception: El cliente de la plataforma no está inicializado");
        co_return std::nullopt;
    }
    try {
        const TokenCorvaneApi fresh = co_await m_client->login();
        // A login that succeeds but brings an empty token counts as a failure, otherwise an empty
        // bearer header would be sent.
        if (!fresh.token.isEmpty())
            co_return fresh.token;
        *error = QStringLiteral("Exception: La plataforma no entregó un token");
    } catch (const std::exception &e) {
        *error = failureText(e);
    }
    co_return std::nullopt;
}

// Takes the request by value so that the coroutine owns it and can send the same one twice with
// different tokens.
QCoro::Task<CorvaneApiService::Sent> CorvaneApiService::sendAuthorized(HttpRequest request) {
    Sent sent;
    QString token = SessionToken::read();
    // Limits a call to one login. With no stored token: login, send, and a 401 is returned as it
    // is. With a stored token that gets a 401: login, second send, and that second answer is final
    // whatever its status.
    bool renewed = false;
    if (token.isEmpty()) {
        const std::optional<QString> fresh = co_await renewToken(&sent.tokenError);
        if (!fresh) {
            sent.noToken = true;
            co_return sent;
        }
        token = *fresh;
        renewed = true;
    }
    request.setBearerToken(token);
    sent.response = co_await m_client->http().send(request);
    // A timeout or other transport failure is not a rejection, so it also leaves here and is not
    // repeated.
    if (renewed || !isRejected(sent.response))
        co_return sent;

    DebugOutput::print(QStringLiteral("❌ Token inválido o expirado: se renueva y se repite la solicitud"));
    QString error;
    const std::optional<QString> fresh = co_await renewToken(&error);
    if (!fresh) {
        DebugOutput::print(QStringLiteral("❌ No se pudo renovar el token: ") + error);
        co_return sent; // the rejected answer stands
    }
    request.setBearerToken(*fresh);
    sent.response = co_await m_client->http().send(request);
    co_return sent;
}

QCoro::Task<std::optional<std::vector<Venta>>>
CorvaneApiService::getOrdenesRecibidas(QDateTime fechaInicio, QDateTime fechaFin, qint64 sucursalId) {
    // Carries the failure out of the handler, so that one place logs it and rethrows the same
    // exception with its type intact.
    std::exception_ptr failure;
    std::optional<std::vector<Venta>> ventas;
    try {
        const QUrl url = directUrl(QStringLiteral("Ventas/GetListByFechaActualizacion"),
                                   {{QStringLiteral("fechaInicio"), formatDateTime(fechaInicio)},
                                    {QStringLiteral("fechaFin"), formatDateTime(fechaFin)},
                                    {QStringLiteral("tipo_documento"), QStringLiteral("R")},
                                    {QStringLiteral("conDetalle"), QStringLiteral("true")},
                                    {QStringLiteral("sucursal_id"), QString::number(sucursalId)}});
        DebugOutput::print(QStringLiteral("🔄 Request URL: ") + url.toString());
        const Sent sent = co_await sendAuthorized(jsonRequest("GET", url, ordersTimeLimit));
        if (sent.noToken)
            throw Failure(QStringLiteral("No hay token disponible para obtener ventas: ") + sent.tokenError);
        const HttpResponse &response = sent.response;
        // Has to come before the general test below, which would report a timeout with the
        // transport's own text.
        if (response.error == TransportError::timeout)
            throw Failure(QStringLiteral("Timeout al obtener ventas"));
        if (!response.answered())
            throw Failure(response.errorText);
        DebugOutput::print(QStringLiteral("📊 Response status: ") + QString::number(response.statusCode));

        if (response.statusCode == 200) {
            // A body that is not a JSON array throws here and reaches the caller as a reading
            // failure. An empty array still sets `ventas`, so the caller gets an empty list and
            // not none.
            const Json array = parseJsonArray(response.text());
            DebugOutput::print(QStringLiteral("✅ Se encontraron ") + QString::number(array.size()) +
                               QStringLiteral(" ventas"));
            ventas = ventasListFromJson(array);
        } else if (response.statusCode == 204) {
            DebugOutput::print(QStringLiteral("ℹ️ No se encontraron ventas nuevas"));
        } else if (!isRejected(response) &&
                   response.text().toLower().contains(QLatin1String("no se encontro la venta"))) {
            // The body text decides here, whatever the status: a 404 or 500 saying "No se encontro
            // la venta" ends as none. A 401 or 403 with the same text is kept out and throws
            // below.
            DebugOutput::print(QStringLiteral("ℹ️ No se encontraron ventas"));
        } else {
            if (isRejected(response))
                DebugOutput::print(QStringLiteral("❌ Token inválido o expirado"));
            throw Failure(QStringLiteral("Error al obtener ventas: ") + statusAndBody(response));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        DebugOutput::print(QStringLiteral("❌ Error al obtener ventas: ") + failureText(failure));
        std::rethrow_exception(failure);
    }
    co_return ventas;
}

QCoro::Task<std::optional<Venta>> CorvaneApiService::getVentaById(qint64 id, std::optional<qint64> sucursalId) {
    try {
        // Tests whether a branch was given, not its value: a given 0 is sent as 0 and does not
        // fall back to the preference.
        const qint64 branch = sucursalId ? *sucursalId : Preferences::sucursalId();
        const QUrl url =
            directUrl(QStringLiteral("Ventas"), {{QStringLiteral("id"), QString::number(id)},
                                                 {QStringLiteral("sucursal_Id"), QString::number(branch)}});
        DebugOutput::print(QStringLiteral("🔍 Obteniendo venta por ID: ") + url.toString());
        const Sent sent = co_await sendAuthorized(jsonRequest("GET", url, ventaTimeLimit));
        if (sent.noToken) {
            DebugOutput::print(QStringLiteral("No hay token disponible"));
            co_return std::nullopt;
        }
        const HttpResponse &response = sent.response;
        if (!response.answered())
            throw Failure(response.errorText);
        DebugOutput::print(QStringLiteral("Response status: ") + QString::number(response.statusCode));
        if (response.statusCode == 200) {
            // A body that cannot be read throws into the handler below and so ends as none, like a
            // refused or unanswered request.
            const Venta venta = Venta::fromJson(parseJsonObject(response.text()));
            co_return venta;
        }
        if (isRejected(response))
            DebugOutput::print(QStringLiteral("Token inválido o expirado"));
        else
            DebugOutput::print(QStringLiteral("Error al obtener venta: ") + statusAndBody(response));
    } catch (const std::exception &e) {
        DebugOutput::print(QStringLiteral("Error al obtener venta por ID: ") + failureText(e));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> CorvaneApiService::postFolioSistemaOrigen(DocumentoFoliosOrigen folio, QString noOrden) {
    std::exception_ptr failure;
    try {
        // A lookup that cannot tell gives false, so the link is posted in that case too. Only a
        // confirmed match skips the post.
        const bool exists = co_await existeFolioSistemaOrigen(folio);
        if (exists) {
            DebugOutput::print(QStringLiteral("ℹ️ El folio ") + folio.erpFolio.value_or(QStringLiteral("null")) +
                               QStringLiteral(" ya se encuentra registrado en la venta ") + noOrden);
            co_return true;
        }
        HttpRequest request =
            jsonRequest("POST", directUrl(QStringLiteral("DocumentoFoliosOrigen"), {}), postFolioTimeLimit);
        request.setJsonBody(folio.toJson());
        const Sent sent = co_await sendAuthorized(request);
        if (sent.noToken)
            throw Failure(QStringLiteral("No hay token disponible para enviar el folio: ") + sent.tokenError);
        const HttpResponse &response = sent.response;
        if (response.error == TransportError::timeout)
            throw Failure(QStringLiteral("Timeout al enviar folio"));
        if (!response.answered())
            throw Failure(response.errorText);
        DebugOutput::print(QStringLiteral("Response status: ") + QString::number(response.statusCode));
        // These two are the accepted statuses; any other one, 204 included, is thrown as a
        // failure.
        if (response.statusCode == 200 || response.statusCode == 201) {
            DebugOutput::print(QStringLiteral("Folio enviado correctamente"));
            co_return true;
        }
        throw Failure(QStringLiteral("Error al subir el Documento folio de la venta ") + noOrden +
                      QStringLiteral(": ") + statusAndBody(response));
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only through the handler above, since every path in the try block returns or throws;
    // `failure` is therefore set.
    DebugOutput::print(QStringLiteral("Error al enviar folio: ") + failureText(failure));
    std::rethrow_exception(failure);
}

QCoro::Task<bool> CorvaneApiService::existeFolioSistemaOrigen(DocumentoFoliosOrigen folio) {
    // Without both values there is nothing to compare, so no request is made. Past this point both
    // optionals hold a value, and a known link lacking either one cannot match.
    if (!folio.corvaneId || *folio.corvaneId <= 0 || !folio.erpFolio || folio.erpFolio->isEmpty())
        co_return false;
    const FolioLookup lookup = co_await getFoliosByCorvaneId(*folio.corvaneId);
    if (lookup.kind == FolioLookup::Kind::failed) {
        DebugOutput::print(QStringLiteral("Error al verificar folio: ") + lookup.error);
        co_return false;
    }
    // Both fields must agree: if sale 812 is registered with folio "A-10", asking for 812 with
    // "A-11" gives false and the new link is posted.
    for (const DocumentoFoliosOrigen &known : lookup.folios)
        if (known.corvaneId == folio.corvaneId && known.erpFolio == folio.erpFolio)
            co_return true;
    co_return false;
}

QCoro::Task<FolioLookup> CorvaneApiService::getFoliosByCorvaneId(qint64 corvaneId) {
    // The early returns below hand this back untouched, so its default kind has to be the one for
    // "no links".
    FolioLookup lookup;
    try {
        const QUrl url = directUrl(QStringLiteral("DocumentoFoliosOrigen/GetByCorvaneId"),
                                   {{QStringLiteral("corvane_Id"), QString::number(corvaneId)},
                                    {QStringLiteral("documento"), QStringLiteral("R")}});
        const Sent sent = co_await sendAuthorized(jsonRequest("GET", url, folioLookupTimeLimit));
        if (sent.noToken)
            throw Failure(QStringLiteral("No hay token disponible para consultar el folio: ") + sent.tokenError);
        const HttpResponse &response = sent.response;
        if (!response.answered())
            throw Failure(response.errorText);
        const int status = response.statusCode;
        if (status == 204 || status == 404)
            co_return lookup;
        if (status != 200)
            throw Failure(QStringLiteral("Error al consultar el folio de la venta ") + QString::number(corvaneId) +
                          QStringLiteral(": ") + statusAndBody(response));
        const QString text = response.text().trimmed();
        if (text.isEmpty() || text == QLatin1String("null"))
            co_return lookup;
        const Json decoded = parseJson(text.toUtf8());
        if (decoded.is_array()) {
            lookup.folios = docFoliosOrigenListFromJson(decoded);
        } else if (decoded.is_object()) {
            // A bare object is treated as a list of one link.
            lookup.folios.push_back(DocumentoFoliosOrigen::fromJson(decoded));
        }
        // A 200 with "[]" ends here as none, the same result as a 204.
        lookup.kind = lookup.folios.empty() ? FolioLookup::Kind::none : FolioLookup::Kind::found;
        co_return lookup;
    } catch (const std::exception &e) {
        // Clears the list as well, so that a failed lookup carries an error text and no links.
        lookup.kind = FolioLookup::Kind::failed;
        lookup.folios.clear();
        lookup.error = failureText(e);
    }
    co_return lookup;
}

} // namespace corvane
