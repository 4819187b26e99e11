/*
 * Adds the sale side to an ErpDouble: HTTP routes for posting and cancelling sales and for the
 * current user, plus GraphQL field resolvers. The constructor registers all of them, and from then
 * on requests drive the object. A post is checked, then either meets a queued fault or is stored
 * in m_registrations; cancel marks an entry of that list and generatedV2 reads it back, so the
 * three share one state. The resolvers look up products, prices, agents and taxes in the
 * ErpDouble's fixture at the time of the call, so later fixture changes take effect.
 */
#include "support/erp_sale_double.h"

#include <cmath>

namespace corvane::test {

namespace {

// Anything but a JSON string gives a null QString, so a number in a key field matches no text key.
QString text(const Json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QString variableText(const GraphCall &call, const char *name) {
    const auto it = call.variables.find(name);
    return it == call.variables.end() ? QString() : text(*it);
}

Json errorBody(int code, const QString &message) {
    return Json{{"code", code}, {"message", message.toStdString()}, {"description", ""}, {"page", Json::array()}};
}

// The type check must come first, because get<double>() throws on a value such as a string or
// null.
bool finiteNumber(const Json &value) {
    return value.is_number() && std::isfinite(value.get<double>());
}

} // namespace

// The handlers registered here capture this object's address, so it must outlive any request the
// ErpDouble still serves. The served units and the current user start with standard values that
// tests can replace.
ErpSaleDouble::ErpSaleDouble(ErpDouble &erp)
    : m_erp(erp)
    , m_selfUser(standardSelfUser()) {
    units = Json::array({Json{{"name", "Pieza"}, {"claveSat", "H87"}, {"shortName", "PZA"}, {"uuid", "un-pza"}},
                         Json{{"name", "Kilogramo"}, {"claveSat", "KGM"}, {"shortName", "KG"}, {"uuid", "un-kg"}},
                         Json{{"name", "Caja"}, {"claveSat", "XBX"}, {"shortName", "CJA"}, {"uuid", "un-caja"}}});
    m_erp.server().on("POST", QStringLiteral("/api/sale/v1/sale"),
                      [this](const RecordedRequest &r) { return handlePost(r); });
    m_erp.server().on("POST", QStringLiteral("/api/documents/v1/sale/cancel"),
                      [this](const RecordedRequest &r) { return handleCancel(r); });
    m_erp.server().on("GET", QStringLiteral("/api/company/v1/user/self"),
                      [this](const RecordedRequest &r) { return handleSelfUser(r); });
    installFields();
}

// The uuid, alias and mail are repeated as literals in the generatedV2 answer; change them
// together.
Json ErpSaleDouble::standardSelfUser() {
    return Json{{"uuid", "0e000000-0000-4000-8000-000000000001"},
                {"firstName", "Ana"},
                {"lastName", "López"},
                {"alias", "Ana L."},
                {"status", 1},
                {"accountMail", "ana@tienda.example.com"},
                {"userTypeName", "Vendedor"},
                {"admin", false},
                {"countryCode", "MX"},
                {"phoneNumbers",
                 Json::array({Json{{"phoneType", "MOBILE"}, {"phoneCode", "52"}, {"phoneNumber", "5512345678"}}})}};
}

int ErpSaleDouble::registrationsOf(const QString &noOrden) const {
    int count = 0;
    // The closing " - " keeps order 12 from also counting the comments of order 123.
    const QString prefix = QStringLiteral("Venta Orden: ") + noOrden + QStringLiteral(" - ");
    for (const Registration &r : m_registrations)
        if (r.comment.startsWith(prefix) || r.comment == noOrden)
            ++count;
    return count;
}

// Does not advance m_serial, so an id such as "DOC-1" would clash with the first posted sale, and
// generatedV2 answers with whichever was added first. Use the returned reference before another
// registration is appended, since growing the list may move its elements.
ErpSaleDouble::Registration &ErpSaleDouble::addDocument(const QString &id, const QString &serieFolio,
                                                        const QString &uuid, const QString &cashRegisterUuid,
                                                        bool cancelled) {
    Registration r;
    r.id = id;
    r.serieFolio = serieFolio;
    r.uuid = uuid;
    r.cashRegisterUuid = cashRegisterUuid;
    r.cancelled = cancelled;
    m_registrations.append(r);
    return m_registrations.last();
}

// Needs a JSON object, which handlePost has checked by then. The serial rises first, so the first
// sale is DOC-1 with VTA-1. There is no search for an earlier sale with the same uuid, so a
// repeated post gets the next number.
ErpSaleDouble::Registration &ErpSaleDouble::registerSale(const Json &sale) {
    ++m_serial;
    Registration r;
    r.id = QStringLiteral("DOC-%1").arg(m_serial);
    r.serieFolio = QStringLiteral("VTA-%1").arg(m_serial);
    r.uuid = text(sale.value("uuid", Json()));
    r.cashRegisterUuid = text(sale.value("cashRegisterUuid", Json()));
    r.comment = text(sale.value("comment", Json()));
    r.sale = sale;
    m_registrations.append(r);
    return m_registrations.last();
}

LoopbackReply ErpSaleDouble::handlePost(const RecordedRequest &request) {
    // Counts rejected posts too, so postCount() can exceed the number of registrations.
    ++m_postCount;
    if (!request.header("Authorization").startsWith("Bearer "))
        return LoopbackReply::json(errorBody(401, QStringLiteral("Token requerido")), 401);
    Json sale;
    try {
        sale = request.json();
    } catch (const JsonReadError &) {
        return LoopbackReply::json(errorBody(400, QStringLiteral("El cuerpo no es JSON")), 400);
    }
    // A body that is not an object leaves both values null. The array test below then fails first,
    // and sale.value("total"), which would throw on a non-object, is not reached.
    const Json products = sale.is_object() ? sale.value("products", Json()) : Json();
    const Json payments = sale.is_object() ? sale.value("payments", Json()) : Json();
    // A sale needs at least one product, exactly one payment and a finite numeric total. The 422
    // answer has an empty message and puts its text in "page", after a blank entry and with spaces
    // around it, so a client has to skip blanks and trim to show it.
    if (!products.is_array() || products.empty() || !payments.is_array() || payments.size() != 1 ||
        !finiteNumber(sale.value("total", Json())))
        return LoopbackReply::json(Json{{"code", 422},
                                        {"message", ""},
                                        {"description", ""},
                                        {"page", Json::array({" ", "  El documento no es válido  "})}},
                                   422);

    // Reached only by well-formed posts, so one rejected with 401, 400 or 422 does not use up a
    // fault.
    if (!m_postFaults.isEmpty()) {
        PostFault &fault = m_postFaults.first();
        // Copied because removeFirst() destroys the element that the reference points to. With
        // times = 2, the first post lowers it to 1 and the second to 0, which removes the fault; a
        // count of 0 or less still serves one post.
        const PostFault current = fault;
        if (--fault.times <= 0)
            m_postFaults.removeFirst();
        switch (current.kind) {
        case PostFault::Kind::reply:
            return current.reply;
        // From here on the sale is stored although the client sees no plain success. A client that
        // simply posts again creates a second registration, which registrationsOf() makes visible.
        case PostFault::Kind::registerThenReply:
            registerSale(sale);
            return current.reply;
        case PostFault::Kind::registerThenNoAnswer:
            registerSale(sale);
            return LoopbackReply::noAnswer();
        case PostFault::Kind::registerThenHangUp:
            registerSale(sale);
            return LoopbackReply::hangUpAfterRequest();
        }
    }
    const Registration &r = registerSale(sale);
    return LoopbackReply::json(
        Json{{"data",
              Json{{"id", r.id.toStdString()}, {"serieFolio", r.serieFolio.toStdString()}, {"status", "REGISTERED"}}}},
        201);
}

LoopbackReply ErpSaleDouble::handleCancel(const RecordedRequest &request) {
    Json body;
    try {
        body = request.json();
    } catch (const JsonReadError &) {
        return LoopbackReply::json(errorBody(400, QStringLiteral("El cuerpo no es JSON")), 400);
    }
    // Recorded before the status is looked at, so cancels that are made to fail still appear in
    // cancelBodies(); bodies that cannot be parsed do not.
    m_cancelBodies.append(body);
    if (m_cancelStatus != 200)
        return LoopbackReply::json(errorBody(m_cancelStatus, QStringLiteral("No se pudo cancelar")), m_cancelStatus);
    const QString uuid = text(body.value("uuid", Json()));
    for (Registration &r : m_registrations) {
        // An empty uuid must match nothing, or it would cancel a document stored without one. Only
        // the first match is marked: if one uuid was registered twice, the second document stays
        // active. Cancelling the same document again gives the same success answer.
        if (!uuid.isEmpty() && r.uuid == uuid) {
            r.cancelled = true;
            return LoopbackReply::json(Json{{"data", Json{{"status", "CANCELED"}}}});
        }
    }
    return LoopbackReply::json(errorBody(404, QStringLiteral("Documento no encontrado")), 404);
}

LoopbackReply ErpSaleDouble::handleSelfUser(const RecordedRequest &request) {
    // Counts each request, including those answered with 401 or a configured failure status.
    ++m_selfUserCount;
    if (!request.header("Authorization").startsWith("Bearer "))
        return LoopbackReply::json(errorBody(401, QStringLiteral("Token requerido")), 401);
    if (m_selfUserStatus != 200)
        return LoopbackReply::json(errorBody(m_selfUserStatus, QStringLiteral("Usuario no disponible")),
                                   m_selfUserStatus);
    return LoopbackReply::json(m_selfUser);
}

void ErpSaleDouble::installFields() {
    // Returns a copy of the first product with that SKU, or nothing for an empty one. The
    // resolvers capture this lambda by value because it is local to installFields() and they run
    // after it has returned.
    const auto productBySku = [this](const QString &sku) -> std::optional<Json> {
        for (const Json &p : m_erp.fixture().products)
            if (!sku.isEmpty() && text(p.value("sku", Json())) == sku)
                return p;
        return std::nullopt;
    };
    m_erp.onField(QStringLiteral("productForSku"), [productBySku](const GraphCall &call) -> Json {
        const std::optional<Json> p = productBySku(variableText(call, "sku"));
        return p ? *p : Json();
    });
    m_erp.onField(QStringLiteral("stockForSku"), [productBySku](const GraphCall &call) -> Json {
        const std::optional<Json> p = productBySku(variableText(call, "sku"));
        // An unknown SKU and a product without stockInfo both answer null; TE-002 is the second
        // case, while CAF-001 answers 11 available.
        if (!p || !p->contains("stockInfo"))
            return Json();
        return (*p)["stockInfo"];
    });
    m_erp.onField(QStringLiteral("pricesBySku"), [this, productBySku](const GraphCall &call) -> Json {
        const std::optional<Json> p = productBySku(variableText(call, "sku"));
        if (!p)
            return Json();
        const QString uuid = text(p->value("uuid", Json()));
        // Presence of the variable switches the filter on, whatever its value. If it is present
        // without a text value, list is empty and no standard row matches. For CAF-001 the
        // wholesale list gives 85.0, and no variable at all gives the first row, 92.5.
        const bool byList = call.parsed.variable(QStringLiteral("priceList")).has_value();
        const QString list = variableText(call, "priceList");
        for (const Json &row : m_erp.fixture().prices) {
            if (text(row.value("productUuid", Json())) != uuid)
                continue;
            if (byList && text(row.value("priceListUuid", Json())) != list)
                continue;
            return row;
        }
        return Json();
    });
    m_erp.onField(QStringLiteral("agentId"), [this](const GraphCall &call) -> Json {
        const QString id = variableText(call, "id");
        for (const Json &a : m_erp.fixture().agents)
            if (text(a.value("uuid", Json())) == id)
                return a;
        return Json();
    });
    // Reads units at call time, so a test may change the list after construction.
    m_erp.onField(QStringLiteral("unitList"), [this](const GraphCall &) { return units; });
    m_erp.onField(QStringLiteral("taxList"), [this](const GraphCall &) {
        Json list = Json::array();
        // Turns the key-to-tax object into a plain array; the keys are dropped, and clients
        // identify a tax by the uuid inside it.
        for (const auto &[key, tax] : m_erp.fixture().taxes.items())
            list.push_back(tax);
        return list;
    });
    m_erp.onField(QStringLiteral("generatedV2"), [this](const GraphCall &call) -> Json {
        const QString id = variableText(call, "objectId");
        for (const Registration &r : m_registrations) {
            // The lookup is by document id ("DOC-1"), not by the uuid that the client sent and
            // that cancel uses.
            if (r.id != id)
                continue;
            // Documents from addDocument() hold no posted sale, so their total is 0.0.
            const Json total = r.sale.is_object() ? r.sale.value("total", Json(0.0)) : Json(0.0);
            // The folio is the text after the first four characters, "VTA-12" giving "12", so a
            // serieFolio passed to addDocument() needs the same "VTA-" prefix. The branch is
            // echoed from the request, and the status follows the cancelled flag, so a
            // consultation after a cancel shows it.
            return Json{{"id", r.id.toStdString()},
                        {"branchId", call.variables.value("branchId", Json())},
                        {"uuid", r.uuid.toStdString()},
                        {"type", "SALE"},
                        {"serie", "VTA"},
                        {"folio", r.serieFolio.mid(4).toStdString()},
                        {"serieFolio", r.serieFolio.toStdString()},
                        {"timeZone", "America/Mexico_City"},
                        {"cashRegisterUuid", r.cashRegisterUuid.toStdString()},
                        {"userAccount", "ana@tienda.example.com"},
                        {"userUuid", "0e000000-0000-4000-8000-000000000001"},
                        {"userAlias", "Ana L."},
                        {"total", total},
                        {"isoCurrency", "MXN"},
                        {"status", r.cancelled ? "CANCELED" : "ACTIVE"},
                        {"decimals", 2},
                        {"paymentId", nullptr},
                        {"motivoCancelacion", nullptr}};
        }
        return Json();
    });
}

} // namespace corvane::test
