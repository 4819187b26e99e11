// Seeding, state and the control requests of the platform double (for a double that runs in
// its own process).
#include "support/platform_double.h"

#include "core/json/date_time_text.h"

namespace corvane::test {

namespace {

// A key that is missing or holds something other than a string gives `fallback`, so a wrong type
// is no error here: {"user": 5} reads as an empty user name.
QString textMember(const Json &object, const char *key, const QString &fallback = {}) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? toQString(it->get<std::string>()) : fallback;
}

// Takes JSON integers only: 7 gives 7, while 7.0, "7" and null give `fallback`.
qint64 intMember(const Json &object, const char *key, qint64 fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<qint64>() : fallback;
}

// Tells "nothing to load" from a malformed seed: a missing key or a null reads as an empty list,
// while any other value that is no list throws. The empty list is static because the caller gets a
// reference and loops over it after this call has returned.
const Json &arrayMember(const Json &object, const char *key) {
    static const Json empty = Json::array();
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return empty;
    if (!it->is_array())
        throw JsonReadError(QStringLiteral("'%1' debe ser una lista").arg(QLatin1String(key)));
    return *it;
}

Json recordedToJson(const RecordedRequest &r) {
    Json headers = Json::object();
    // Headers become members of one object, so repeats of a name end up as a single member.
    for (const auto &[name, value] : r.headers)
        headers[name.toStdString()] = value.toStdString();
    Json out = Json::object();
    out["method"] = r.method.toStdString();
    out["path"] = toStd(r.path);
    out["query"] = r.rawQuery.toStdString();
    out["headers"] = headers;
    // Decoding through QString turns bytes that are not valid UTF-8 into replacement characters. A
    // binary body therefore shows up altered here, but the text put into the JSON is valid.
    out["body"] = toStd(QString::fromUtf8(r.body));
    return out;
}

} // namespace

// Adds to what the double already holds; nothing is cleared first, so an empty start needs reset()
// before it. Sections load in the order below, and a throw leaves everything loaded before it in
// place.
void PlatformDouble::seed(const Json &data) {
    if (!data.is_object())
        throw JsonReadError(QStringLiteral("La semilla del doble debe ser un objeto JSON"));
    for (const Json &u : arrayMember(data, "users")) {
        PlatformUser user;
        user.user = textMember(u, "user");
        user.clave = textMember(u, "clave");
        user.usuarioId = intMember(u, "usuarioId", 1);
        user.empresaId = intMember(u, "empresaId", 1);
        user.sucursalId = intMember(u, "sucursalId", 1);
        user.rol = textMember(u, "rol", QStringLiteral("ADMIN"));
        user.correo = textMember(u, "correo");
        addUser(user);
    }
    // An article, category or tag without an "id" is given one as it is stored, so the order of
    // the entries affects which numbers are handed out. An id in the seed is kept.
    for (const Json &a : arrayMember(data, "articulos"))
        putArticulo(a);
    for (const Json &c : arrayMember(data, "categorias"))
        putCategoria(c);
    for (const Json &e : arrayMember(data, "etiquetas"))
        putEtiqueta(e);
    for (const Json &t : arrayMember(data, "tiposImpuesto"))
        addTipoImpuesto(t);
    for (const Json &s : arrayMember(data, "sucursales"))
        addSucursal(s);
    for (const Json &f : arrayMember(data, "folios"))
        addFolio(f);
    for (const Json &v : arrayMember(data, "ventas")) {
        // The update time is required because ventasPorFecha() selects orders by it.
        const std::optional<QDateTime> when = DateTimeText::parse(textMember(v, "actualizada"));
        if (!when)
            throw JsonReadError(QStringLiteral("Cada venta de la semilla necesita 'actualizada' en ISO-8601"));
        addVenta(v.value("venta", Json::object()), *when);
    }
    // A missing key leaves the lifetime as it was; a value that is no integer sets 3600.
    if (data.contains("tokenLifetimeSeconds"))
        m_tokenLifetime = std::chrono::seconds(intMember(data, "tokenLifetimeSeconds", 3600));
    // `data` is const, and operator[] on a const JSON object must not be asked for an absent key,
    // hence contains() first. A value that is no boolean is ignored.
    if (data.contains("requireAuth") && data["requireAuth"].is_boolean())
        m_requireAuth = data["requireAuth"].get<bool>();
}

// "usuarios" holds the registrations made through the REST route, not the accounts given to
// addUser(). Records that live in a hash come out in hash order, so a reader should find them by
// key and not by position.
Json PlatformDouble::state() const {
    const auto list = [](const auto &values) {
        Json out = Json::array();
        for (const Json &v : values)
            out.push_back(v);
        return out;
    };
    // Each entry has the {"venta", "actualizada"} form that seed() reads.
    Json ventas = Json::array();
    for (const auto &[venta, actualizada] : m_ventas) {
        Json entry = Json::object();
        entry["venta"] = venta;
        entry["actualizada"] = toStd(DateTimeText::write(actualizada));
        ventas.push_back(entry);
    }
    Json componentes = Json::object();
    // JSON object keys are text, so the components of package 1005 are found under "1005".
    for (auto it = m_componentes.constBegin(); it != m_componentes.constEnd(); ++it)
        componentes[std::to_string(it.key())] = it.value();
    Json out = Json::object();
    out["articulos"] = list(m_articulos.values());
    out["pushes"] = list(m_pushes);
    out["categorias"] = list(m_categorias.values());
    out["etiquetas"] = list(m_etiquetas.values());
    out["impuestosArticulos"] = list(m_impuestos.values());
    out["componentes"] = componentes;
    out["tiposImpuesto"] = list(m_tiposImpuesto);
    out["sucursales"] = list(m_sucursales);
    out["ventas"] = ventas;
    out["folios"] = list(m_folios);
    out["usuarios"] = list(m_registered);
    return out;
}

LoopbackReply PlatformDouble::control(const RecordedRequest &request) {
    // Leaves the command name: "/__double/seed" gives "seed".
    const QString what = request.path.mid(int(QStringLiteral("/__double/").size()));
    // A body that is no JSON, or a seed with a wrong form, throws below; the catch turns that into
    // a 400 carrying the error's text.
    try {
        if (what == QLatin1String("requests") && request.method == "GET") {
            Json list = Json::array();
            for (const RecordedRequest &r : requests())
                list.push_back(recordedToJson(r));
            return LoopbackReply::json(list);
        }
        if (what == QLatin1String("state") && request.method == "GET")
            return LoopbackReply::json(state());
        if (what == QLatin1String("reset") && request.method == "POST") {
            reset();
            return LoopbackReply::empty(204);
        }
        if (what == QLatin1String("seed") && request.method == "POST") {
            seed(request.json());
            return LoopbackReply::empty(204);
        }
        if (what == QLatin1String("fault") && request.method == "POST") {
            // {"method", "path", "times" (default 1, -1 always), "kind": "status" | "text" |
            //  "html500" | "truncatedJson" | "never" | "delayed", "status", "body",
            //  "contentType", "delayMs"}
            const Json spec = request.json();
            // An absent or unknown kind ends in the last branch as a plain status fault. With the
            // defaults, {"path": "/Ventas"} makes the next GET of /Ventas answer 500 with an empty
            // body.
            const QString kind = textMember(spec, "kind", QStringLiteral("status"));
            const int status = int(intMember(spec, "status", 500));
            PlatformFault fault;
            if (kind == QLatin1String("html500"))
                fault = PlatformFault::html500();
            else if (kind == QLatin1String("truncatedJson"))
                fault = PlatformFault::truncatedJson();
            else if (kind == QLatin1String("never"))
                fault = PlatformFault::never();
            else if (kind == QLatin1String("delayed"))
                fault = PlatformFault::delayed(std::chrono::milliseconds(intMember(spec, "delayMs", 1000)));
            else if (kind == QLatin1String("text"))
                fault = PlatformFault::text(status, textMember(spec, "body").toUtf8(),
                                            textMember(spec, "contentType", QStringLiteral("text/plain")).toUtf8());
            else
                fault = PlatformFault::status(status, spec.value("body", Json()));
            fail(textMember(spec, "method", QStringLiteral("GET")).toUtf8(), textMember(spec, "path"), fault,
                 int(intMember(spec, "times", 1)));
            return LoopbackReply::empty(204);
        }
    } catch (const std::exception &e) {
        Json body = Json::object();
        body["error"] = e.what();
        return LoopbackReply::json(body, 400);
    }
    // Reached for an unknown command and also for a known one with another method, such as GET
    // seed.
    Json body = Json::object();
    body["error"] = "orden de control desconocida";
    return LoopbackReply::json(body, 404);
}

} // namespace corvane::test
