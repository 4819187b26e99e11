// The sale side of the ERP client: the reads of the sale conversion, registration,
// consultation and cancellation.
#include "erp/api_velnor.h"

#include "erp/sale/response_error.h"
#include "erp/sale/sale_documents.h"
#include "erp/sale/sale_json.h"
#include "erp/sale/sale_post_error.h"
#include "erp/sale/sale_res.h"
#include "erp/velnor_console.h"

#include "core/json/json.h"
#include "core/log/app_logger.h"
#include "core/settings/utils.h"
#include "records/json_read.h"

namespace corvane {

namespace {

// Swaps the first occurrence and leaves the text alone when the placeholder is not there. An empty
// piece simply removes the placeholder.
void replaceFirst(QString &text, const QString &placeholder, const QString &piece) {
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), piece);
}

// This and the three functions below are the readers handed to readGraph, one for each answer
// type.
ProductForSku readProductForSku(const Json &data) {
    return ProductForSku::fromJson(data);
}

AgentId readAgentId(const Json &data) {
    return AgentId::fromJson(data);
}

DatosExtraVenta readDatosExtra(const Json &data) {
    return DatosExtraVenta::fromJson(data);
}

SaleConsultRes readConsult(const Json &data) {
    return SaleConsultRes::fromJson(data);
}

// Variables maps, built outside the coroutines (g++ 12 miscompiles string literals in
// initialiser lists inside coroutine bodies).
Json skuVariables(const QString &sku, const QString &list) {
    return Json{{"sku", sku.toStdString()}, {"priceList", list.toStdString()}, {"warehouse", ""}};
}

Json agentVariables(const QString &agentId) {
    return Json{{"id", agentId.toStdString()}};
}

Json consultVariables(const QString &objectId, qint64 branch) {
    return Json{{"objectId", objectId.toStdString()}, {"branchId", branch}};
}

// The kind reported for a failed post. A failure of the exchange itself keeps its own kind;
// otherwise the status decides, so 204 gives badAnswer and 409 gives httpStatus.
ErpErrorKind kindOf(const VelnorRestResult &result) {
    if (result.failureKind != ErpErrorKind::none)
        return result.failureKind;
    return (result.code >= 200 && result.code <= 300) ? ErpErrorKind::badAnswer : ErpErrorKind::httpStatus;
}

// The ERP's own error form: a JSON object with a "code" and a message, description or page
// (what ResponseError reads). A proxy's or a server framework's error page is not.
bool isErpErrorForm(const QString &body) {
    try {
        const Json parsed = parseJson(body.toUtf8());
        // The object test comes before the look at the keys, since a list or a bare text can also
        // be valid JSON.
        if (!parsed.is_object() || !parsed.contains("code"))
            return false;
        if (!parsed.contains("message") && !parsed.contains("description") && !parsed.contains("page"))
            return false;
        // Called for its exceptions alone: the result is dropped, and a body it cannot read lands
        // in the handler and counts as not the ERP's form.
        ResponseError::fromJson(parsed);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// A failed post: what is known of the document once the ERP answered `result`. The outcome
// is unknown only when no answer came in time, the connection was lost after the request may
// have been written, a 2xx answer could not be read, or a 5xx answer is not in the ERP's own
// error form; every other answer is the ERP's refusal.
SalePostOutcome saleOutcomeOf(const VelnorRestResult &result) {
    // The failure kind is tested before the status, and notSent matters just here: a request that
    // never left cannot have created a document.
    if (result.failureKind != ErpErrorKind::none)
        return result.notSent ? SalePostOutcome::notSent : SalePostOutcome::unknown;
    // postVenta deals with 200 and 201 itself, so from there this branch serves other successes
    // such as 202 or 204.
    if (result.code >= 200 && result.code < 300)
        return SalePostOutcome::unknown;
    // A 502 with an HTML page gives unknown, because a proxy may have answered after the ERP took
    // the sale. A 500 with "code" and "message" that ResponseError can read gives refused.
    if (result.code >= 500)
        return isErpErrorForm(result.data) ? SalePostOutcome::refused : SalePostOutcome::unknown;
    return SalePostOutcome::refused;
}

// The text to show for a failed answer. The raw body stands in both when it cannot be read as an
// error and when the error read has no text of its own.
QString APIVelnor::getError(const VelnorRestResult &result) {
    const QString body = result.data;
    try {
        const ResponseError error = resErrorFromJson(body);
        return error.getError().value_or(body);
    } catch (const std::exception &) {
        return body;
    }
}

// Looks a product up by SKU. The configured price list wins; getPrecioIdPrincipal is asked just
// when the setting is empty, and it may also leave the list empty.
QCoro::Task<ProductForSku> APIVelnor::getProductListBySKU(QString sku) {
    QString list = setting(QStringLiteral("LISTA_PRECIO_ERP"));
    if (list.isEmpty())
        list = co_await getPrecioIdPrincipal();
    const Json variables = skuVariables(sku, list);
    QString document = SaleDocuments::productBySku();
    const bool withList = !list.isEmpty();
    // Declaration and use must go in or out together: GraphQL rejects a variable that is used
    // without being declared, and a UUID! variable cannot be left without a value. Both pieces
    // start with a comma because they extend an existing list.
    replaceFirst(document, QStringLiteral("[PRICE_LIST_UUID]"),
                 withList ? QStringLiteral(", $priceList: UUID!") : QString());
    replaceFirst(document, QStringLiteral("[$PRICE_LIST]"),
                 withList ? QStringLiteral(", priceListId: $priceList") : QString());
    // The query never filters by warehouse, so both of its placeholders are removed.
    replaceFirst(document, QStringLiteral("[WAREHOUSE_UUID]"), QString());
    replaceFirst(document, QStringLiteral("[$WAREHOUSE]"), QString());
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, document, variables);
    co_return readGraph(endpoint, data, readProductForSku);
}

// Fetches the ERP user behind the token. Failures are logged and end as an empty result instead of
// an exception, so a sale can still be converted with a blank employee.
QCoro::Task<std::optional<SelfUser>> APIVelnor::getSelfUser() {
    std::optional<SelfUser> user;
    QString error;
    try {
        const std::optional<QString> token = co_await validarToken();
        if (!token || token->isEmpty())
            throw VelnorException(ErpErrorKind::noToken, QStringLiteral("No hay token de acceso del ERP"));
        HttpRequest request;
        request.method = "GET";
        request.url = apiUrl(VelnorEndpoints::kSelfUserPath);
        request.setHeader("Content-Type", "application/json");
        request.setBearerToken(*token);
        request.timeLimit = kRestTimeLimit;
        request.timeLimitScope = TimeLimitScope::untilHeaders;
        // A redirect is thus seen as its own 3xx status and fails the check for 200 below.
        request.followRedirects = false;
        const HttpResponse response = co_await m_http->send(std::move(request));
        // No HTTP answer at all: a timeout keeps its own kind, other causes count as transport
        // failures.
        if (!response.answered())
            throw VelnorException(response.error == TransportError::timeout ? ErpErrorKind::timeout
                                                                            : ErpErrorKind::transport,
                                  response.errorText, false);
        if (response.statusCode != 200)
            throw VelnorException(ErpErrorKind::httpStatus,
                                  QStringLiteral("Error obteniendo el usuario actual. Status: %1. Response: %2")
                                      .arg(response.statusCode)
                                      .arg(response.text()));
        // Assigned as the last step of the block, so an earlier failure cannot leave a half-read
        // user behind.
        user = selfUserFromJson(response.text());
    } catch (const VelnorException &e) {
        error = e.text();
    } catch (const JsonReadError &e) {
        error = e.text();
    } catch (const std::exception &e) {
        error = QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        VelnorConsole::print(error);
        logError(QStringLiteral("Error inesperado al obtener el empleado actual:\n") + error,
                 QStringLiteral("DESKTOP_SYNC_SALES"), QStringLiteral("DESKTOP_SYNC_ARTICLE"), error);
        user.reset();
    }
    co_return user;
}

QCoro::Task<std::optional<Agent>> APIVelnor::getAgent(QString agentId) {
    const QUrl endpoint = apiUrl(VelnorEndpoints::kAgentGraphPath);
    const Json variables = agentVariables(agentId);
    const Json data = co_await postGraph(endpoint, SaleDocuments::agent(), variables);
    co_return readGraph(endpoint, data, readAgentId).agentId;
}

// Reads the units and taxes; the query takes no variables. convertVentaToSale keeps the answer, so
// it is not asked for again with each sale.
QCoro::Task<DatosExtraVenta> APIVelnor::getDatosExtraVenta() {
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, SaleDocuments::unitsAndTaxes(), Json::object());
    co_return readGraph(endpoint, data, readDatosExtra);
}

// Registers a sale and returns its link to the ERP document, or hands a cancelled sale to
// cancelVenta. Registration runs in a fixed order: convert, get a token, run the caller's step,
// post, and retry once on a refused token. The SalePostException raised on failure tells the
// caller whether a document may exist.
QCoro::Task<std::vector<DocumentoFoliosOrigen>> APIVelnor::postVenta(Venta venta, BeforeSalePost beforePost) {
    // The status code C in either case and the literal CANCELADO both lead here.
    if (Conversor::getStatus(venta) == QLatin1String("CANCELADO")) {
        std::vector<DocumentoFoliosOrigen> links = co_await cancelVenta(venta);
        co_return links;
    }

    // Until the post goes out, a failure leaves nothing in the ERP.
    Sale sale;
    QString body;
    try {
        sale = co_await m_conversor->convertVentaToSale(venta);
        // The body is built once and reused by the retry below. Converting again would draw a new
        // sale uuid, so the two requests would no longer be the same document.
        body = saleToJson(sale);
    } catch (const JsonWriteError &e) {
        throw SalePostException(
            VelnorException(ErpErrorKind::other, QStringLiteral("La venta ") + venta.noOrden +
                                                     QStringLiteral(" tiene importes no válidos y no se envió a "
                                                                    "VELNOR: ") +
                                                     e.text()),
            SalePostOutcome::notSent);
    } catch (const VelnorException &e) {
        VelnorConsole::diagnostic(QString(), 1000,
                                  QStringLiteral("Error inesperado al convertir la venta ") + venta.noOrden +
                                      QStringLiteral(" a formato VELNOR"),
                                  e.text());
        // Wraps the original exception, so its kind survives beside the outcome.
        throw SalePostException(e, SalePostOutcome::notSent);
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        VelnorConsole::diagnostic(QString(), 1000,
                                  QStringLiteral("Error inesperado al convertir la venta ") + venta.noOrden +
                                      QStringLiteral(" a formato VELNOR"),
                                  text);
        throw SalePostException(VelnorException(ErpErrorKind::other, text, false), SalePostOutcome::notSent);
    }

    // The token first, so that nothing but the post itself follows the caller's note.
    const std::optional<QString> token = co_await validarToken();
    if (!token || token->isEmpty())
        throw SalePostException(
            VelnorException(ErpErrorKind::noToken, QStringLiteral("No hay token de acceso del ERP; la venta ") +
                                                       venta.noOrden + QStringLiteral(" no se envió a VELNOR")),
            SalePostOutcome::notSent);
    // The callback is optional. It runs after conversion and token have succeeded, so an earlier
    // failure leaves no note, and it is not repeated for the retry.
    if (beforePost)
        co_await beforePost();

    VelnorRestResult result = co_await getResponseVelnor(VelnorEndpoints::kSalePath, body);
    // A 401 or 403 means the ERP refused the request before registering anything, so the same body
    // can go out again. There is one retry; if no new token comes, the first answer stands and is
    // reported as refused.
    if (result.code == 401 || result.code == 403) {
        const std::optional<QString> renewed = co_await refreshToken();
        if (renewed && !renewed->isEmpty())
            result = co_await getResponseVelnor(VelnorEndpoints::kSalePath, body);
    }
    if (result.code == 200 || result.code == 201) {
        try {
            const SaleRes res = saleResFromJson(result.data);
            co_return Conversor::convertSaleToDocumentoFolios(venta, res);
        } catch (const JsonReadError &e) {
            // Taken by the ERP, answer unreadable: the document may well exist.
            throw SalePostException(VelnorException(ErpErrorKind::badAnswer, e.text(), false),
                                    SalePostOutcome::unknown);
        }
    }
    const QString error = getError(result);
    VelnorConsole::diagnostic(QStringLiteral("Error inesperado"), 1000, error + QStringLiteral("\nsale:\n") + body);
    // Kind and outcome both come from the last answer received. For example, a 422 gives
    // httpStatus and refused, while a lost connection keeps its own kind and gives notSent or
    // unknown.
    throw SalePostException(VelnorException(kindOf(result), error), saleOutcomeOf(result));
}

// Cancels the ERP documents of a sale one after another and returns the links as they came in. The
// first one that fails ends the loop with an exception, and those before it stay cancelled.
QCoro::Task<std::vector<DocumentoFoliosOrigen>> APIVelnor::cancelVenta(Venta venta) {
    if (venta.documentoFoliosOrigen.empty())
        throw VelnorException(ErpErrorKind::other, QStringLiteral("La venta ") + venta.noOrden +
                                                       QStringLiteral(" no tiene folios de VELNOR"));
    const QString branch = setting(QStringLiteral("BRANCH_ID"));
    for (const DocumentoFoliosOrigen &link : venta.documentoFoliosOrigen) {
        // The state is read before the cancel request goes out, so isCancelled below tells how the
        // document stood beforehand.
        const std::optional<SaleConsult> consult = co_await getSaleConsult(link, branch);
        SaleCancel body;
        body.uuid = consult ? consult->uuid.value_or(QString()) : QString();
        body.cashRegisterUuid = consult ? consult->cashRegisterUuid : QString();
        const bool ok = co_await cancelSale(body);
        // A document that was already cancelled passes even if the ERP refuses to cancel it again.
        // This lets a run that broke off halfway be repeated from the start.
        if ((consult && consult->isCancelled()) || ok)
            continue;
        throw VelnorException(ErpErrorKind::other, QStringLiteral("No se pudo cancelar la venta ") + venta.noOrden +
                                                       QStringLiteral(" con folio ") +
                                                       link.erpFolio.value_or(QString()) +
                                                       QStringLiteral(" en VELNOR"));
    }
    co_return venta.documentoFoliosOrigen;
}

// Reports success as a bool, without the reason for a failure. A body that cannot be written gives
// false before anything is sent; a refused token is renewed and the request repeated once, as in
// postVenta.
QCoro::Task<bool> APIVelnor::cancelSale(SaleCancel cancel) {
    QString body;
    try {
        body = saleCancelToJson(cancel);
    } catch (const std::exception &) {
        co_return false;
    }
    VelnorRestResult result = co_await getResponseVelnor(VelnorEndpoints::kSaleCancelPath, body);
    if (result.code == 401 || result.code == 403) {
        const std::optional<QString> token = co_await refreshToken();
        if (token && !token->isEmpty())
            result = co_await getResponseVelnor(VelnorEndpoints::kSaleCancelPath, body);
    }
    co_return result.code == 200 || result.code == 201;
}

QCoro::Task<std::optional<SaleConsult>> APIVelnor::getSaleConsult(DocumentoFoliosOrigen folio, QString branchId) {
    bool ok = false;
    // Blanks around the number are accepted, so " 12 " reads as 12; an empty or non-numeric
    // setting gives branch 0.
    qint64 branch = branchId.trimmed().toLongLong(&ok);
    if (!ok)
        branch = 0;
    // An absent id goes out as the text "null", not as a JSON null, because the variable is built
    // from a string.
    const QString objectId = folio.erpId.value_or(QStringLiteral("null"));
    const QUrl endpoint = apiUrl(VelnorEndpoints::kDocumentGraphPath);
    const Json variables = consultVariables(objectId, branch);
    const Json data = co_await postGraph(endpoint, SaleDocuments::saleConsult(), variables);
    co_return readGraph(endpoint, data, readConsult).generatedV2;
}

} // namespace corvane
