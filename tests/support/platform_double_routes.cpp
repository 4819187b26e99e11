// The platform double's REST routes.
#include "support/platform_double.h"

#include "core/async/clock.h"
#include "core/json/date_time_text.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace corvane::test {

namespace {

// A form-encoded query value ("+" is a blank), key compared without letter case as the
// platform does; empty when absent.
QString queryValue(const RecordedRequest &request, const QString &key) {
    // The pairs are split before anything is decoded, so an encoded "&" or "=" inside a value does
    // not break it apart. The first pair with a matching key wins.
    const QList<QByteArray> pairs = request.rawQuery.split('&');
    for (const QByteArray &pair : pairs) {
        // Only the first "=" separates: "clave=a=b" gives "a=b". A pair without one is a key with
        // an empty value, which the caller can't tell from an absent key.
        const qsizetype eq = pair.indexOf('=');
        QByteArray k = eq < 0 ? pair : pair.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Blanks must be restored before percent-decoding; the other way round, a literal plus
        // sent as %2B would become a blank too. "A%2BB+1" gives "A+B 1".
        k.replace('+', ' ');
        v.replace('+', ' ');
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(k)).compare(key, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
    }
    return {};
}

// A member looked up without letter case; null when absent. The reference lives as long as
// `object`.
const Json &member(const Json &object, std::string_view key) {
    // Static, so the reference handed out for an absent key stays valid after the call. A value
    // that is no object is treated as having no members.
    static const Json absent;
    if (!object.is_object())
        return absent;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string &name = it.key();
        if (name.size() != key.size())
            continue;
        bool same = true;
        // The casts matter for keys with non-ASCII letters: their UTF-8 bytes can be negative as
        // plain char, and std::tolower is undefined for such values.
        for (size_t i = 0; i < name.size() && same; ++i)
            same =
                std::tolower(static_cast<unsigned char>(name[i])) == std::tolower(static_cast<unsigned char>(key[i]));
        if (same)
            return *it;
    }
    return absent;
}

// Gives numbers and other values as their JSON text, so an article sent with the number 123 as its
// clave is stored under "123" and found by the query clave=123. Null, and so an absent member,
// gives empty text, which lets the required-field checks test for isEmpty() alone.
QString textOf(const Json &value) {
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_null())
        return {};
    return toQString(dumpJson(value));
}

// Reads ids leniently: 12 and "12" both give 12, and 12.9 is cut to 12. Text that is no whole
// number, the empty text included, gives nullopt. The routes wrap query values in a Json string to
// pass them through here, so an absent id parameter also ends as nullopt.
std::optional<qint64> intOf(const Json &value) {
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return qint64(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = toQString(value.get<std::string>()).toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// The platform's error form for refusals other than field validation. The status goes out twice,
// as the HTTP status and as "CODIGO", from the same argument so that the two agree.
LoopbackReply messages(int status, const QString &message) {
    Json body = Json::object();
    body["APLICATIVO"] = "CORVANE";
    body["TIPO"] = "ERROR";
    body["MENSAJES"] = Json::array({toStd(message)});
    body["CODIGO"] = status;
    return LoopbackReply::json(body, status);
}

// The 400 form for a bad field: "errors" maps the field's name to a list of messages, here with
// one entry. `field` is written exactly as given, so each caller chooses its letter case.
LoopbackReply validation(const std::string &field, const QString &message) {
    Json body = Json::object();
    body["type"] = "https://tools.ietf.org/html/rfc7231#section-6.5.1";
    body["title"] = "One or more validation errors occurred.";
    body["status"] = 400;
    body["traceId"] = "00-prueba-00";
    body["errors"] = Json::object();
    body["errors"][field] = Json::array({toStd(message)});
    return LoopbackReply::json(body, 400);
}

// The request's JSON body in the platform's key form; nullopt for a body that is no JSON.
std::optional<Json> bodyOf(const RecordedRequest &request) {
    try {
        return PlatformDouble::camelCased(request.json());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

LoopbackReply badBody() {
    return validation("$", QStringLiteral("El cuerpo de la solicitud no es JSON válido."));
}

} // namespace

// Picks the handler by exact path. The order of the checks is part of the behaviour: login and
// registration come first because their callers have no token yet, then the token check, then the
// replacements from setRoute(), then the built-in routes. A replacement therefore runs only for a
// request that passed checkAuth(), and the first two routes are answered before m_routes is looked
// at.
LoopbackReply PlatformDouble::route(const RecordedRequest &request) {
    const QString &path = request.path;
    if (path == QLatin1String("/Login/Login") && request.method == "POST")
        return login(request);
    // Only the POST is open; a GET of the same path goes on through the token check and is served
    // near the end of this function.
    if (path == QLatin1String("/Usuarios") && request.method == "POST")
        return usuariosRoute(request);

    if (const std::optional<LoopbackReply> refused = checkAuth(request))
        return *refused;
    // The key is built as "METHOD /path" with the method in capitals and without the query, so one
    // replacement serves the path whatever its parameters are.
    if (const auto replaced =
            m_routes.constFind(QString::fromLatin1(request.method.toUpper()) + QLatin1Char(' ') + path);
        replaced != m_routes.constEnd())
        return (*replaced)(request);

    // Branches that test only the path leave the choice by method to their handler.
    if (path == QLatin1String("/Articulos"))
        return articulos(request);
    if (path == QLatin1String("/Articulos/ActualizarPrecioExistenciaByClave") && request.method == "PUT")
        return pushArticulo(request);
    if (path == QLatin1String("/Articulos/ComponentesPaquete") ||
        path == QLatin1String("/Articulos/ComponentesByPaquete"))
        return componentesRoute(request);
    if (path == QLatin1String("/ImpuestosArticulos"))
        return impuestoArticulo(request);
    if (path == QLatin1String("/Categorias/Etiqueta"))
        return etiquetas(request);
    if (path == QLatin1String("/Categorias") || path == QLatin1String("/Categorias/GetByClave"))
        return categorias(request);
    if (path == QLatin1String("/TiposImpuestos/GetList") && request.method == "GET")
        return tiposImpuesto(request);
    if (path == QLatin1String("/Sucursales/GetListSucursales") && request.method == "GET")
        return sucursales(request);
    if (path == QLatin1String("/Ventas/GetListByFechaActualizacion") && request.method == "GET")
        return ventasPorFecha(request);
    if (path == QLatin1String("/Ventas") && request.method == "GET")
        return ventaPorId(request);
    if (path == QLatin1String("/DocumentoFoliosOrigen") && request.method == "POST")
        return postFolio(request);
    if (path == QLatin1String("/DocumentoFoliosOrigen/GetByCorvaneId") && request.method == "GET")
        return foliosPorVenta(request);
    if (path == QLatin1String("/Usuarios") && request.method == "GET")
        return usuariosRoute(request);
    // Also reached for a known path whose branch names another method: POST /Ventas gives this 404
    // and not a 405.
    return messages(404, QStringLiteral("Recurso no encontrado: ") + path);
}

// Wraps loginAnswer() so that the header is added in one place to whichever answer it returns,
// including the validation errors and the 401.
LoopbackReply PlatformDouble::login(const RecordedRequest &request) {
    LoopbackReply reply = loginAnswer(request);
    if (!m_loginCauth.isEmpty())
        reply.withHeader("cauth", m_loginCauth);
    return reply;
}

LoopbackReply PlatformDouble::loginAnswer(const RecordedRequest &request) {
    const std::optional<Json> body = bodyOf(request);
    if (!body || !body->is_object())
        return badBody();
    // "user" is preferred; "usuario" is read only when "user" is absent or null. An empty "user"
    // does not fall back and is refused below.
    Json userValue = member(*body, "user");
    if (userValue.is_null())
        userValue = member(*body, "usuario");
    const Json claveValue = member(*body, "clave");
    // The type is tested as well as the text because textOf() would turn a number into text:
    // {"user": 5} must be refused, not looked up as "5".
    if (!userValue.is_string() || textOf(userValue).isEmpty())
        return validation("User", QStringLiteral("El campo User es obligatorio."));
    if (!claveValue.is_string() || textOf(claveValue).isEmpty())
        return validation("Clave", QStringLiteral("El campo Clave es obligatorio."));

    const auto it = m_users.constFind(textOf(userValue));
    // An unknown user and a wrong clave get the same answer. Both comparisons respect letter case,
    // unlike the lookup of the member names.
    if (it == m_users.constEnd() || it->clave != textOf(claveValue))
        return messages(401, QStringLiteral("Usuario o contraseña incorrectos"));

    // The clock is read once, so the two dates in the answer differ by exactly the token lifetime
    // (one hour for 3600 s) and "fechaExpira" is the same moment that was given to issueToken().
    const QDateTime now = Clock::nowUtc();
    const QDateTime expiry = now.addSecs(m_tokenLifetime.count());
    Json answer = Json::object();
    answer["token"] = toStd(issueToken(it->user, expiry));
    answer["username"] = toStd(it->user);
    answer["usuarioId"] = it->usuarioId;
    answer["empresaId"] = it->empresaId;
    answer["sucursalId"] = it->sucursalId;
    answer["rol"] = toStd(it->rol);
    answer["fechaCreacion"] = toStd(DateTimeText::write(now));
    answer["fechaExpira"] = toStd(DateTimeText::write(expiry));
    if (m_loginInData) {
        Json wrapped = Json::object();
        wrapped["data"] = answer;
        answer = wrapped;
    }
    return LoopbackReply::json(answer);
}

// Stores an article under its clave, replacing the whole record, and keeps m_claveById in step. An
// id in the argument wins; without one the stored article's id is kept, and a new clave gets a
// fresh id. Example with the counter at 1000: "A" is stored as 1001; storing "A" again without an
// id draws 1002 but keeps 1001; a new "B" then gets 1003.
Json PlatformDouble::putArticulo(Json articulo) {
    articulo = camelCased(articulo);
    const QString clave = textOf(member(articulo, "clave"));
    const auto existing = m_articulos.constFind(clave);
    // Copied out now, because the insert into m_articulos further down replaces the record that
    // `existing` points to.
    const std::optional<qint64> existingId =
        existing != m_articulos.constEnd() ? intOf(member(*existing, "id")) : std::nullopt;
    if (!intOf(member(articulo, "id"))) {
        const qint64 fresh = nextId(); // drawn even when the stored id is kept, so later ids follow on
        articulo["id"] = existingId ? *existingId : fresh;
    }
    // The old pair has to go first: a QMultiHash insert adds a pair even when an equal one is
    // there, and an article stored under a different id would otherwise still be found by its old
    // one.
    if (existingId)
        m_claveById.remove(*existingId, clave);
    m_claveById.insert(*intOf(member(articulo, "id")), clave);
    m_articulos.insert(clave, articulo);
    return articulo;
}

// Removes the article from both m_articulos and m_claveById and hands it over, or gives nullopt
// for a missing or unknown id. Its tax assignments and components are not touched, so an update
// that takes the article out and stores it again under the same id keeps them.
std::optional<Json> PlatformDouble::takeArticuloById(std::optional<qint64> id) {
    if (!id)
        return std::nullopt;
    const auto found = m_claveById.constFind(*id);
    if (found == m_claveById.constEnd())
        return std::nullopt;
    // A copy, since the remove() on the next line ends the life of the entry that `found` points
    // to.
    const QString clave = *found;
    m_claveById.remove(*id, clave);
    return m_articulos.take(clave);
}

Json PlatformDouble::withImpuestos(Json articulo) const {
    // The platform keeps an article's tax assignments as records of their own (each with its
    // id and the article's id) and answers them with the article, in the order they were made.
    const std::optional<qint64> id = intOf(member(articulo, "id"));
    // The set is sorted by id and nextId() only counts up, which gives the order of creation. An
    // article without an id or without assignments gets an empty list, and a list sent with the
    // article itself is overwritten. Only the copy passed in changes; the stored article does not.
    Json list = Json::array();
    if (const auto found = id ? m_impuestosByArticulo.constFind(*id) : m_impuestosByArticulo.constEnd();
        found != m_impuestosByArticulo.constEnd())
        for (const qint64 impuesto : *found)
            list.push_back(m_impuestos.value(impuesto));
    articulo["impuestos_Articulos"] = list;
    return articulo;
}

// Keeps the index by article in step with m_impuestos. When an update moves assignment 1005 from
// article 1001 to 1002, it is erased from the set of 1001 and then added to that of 1002. An
// assignment without a readable "articulo_Id" is stored but belongs to no article.
void PlatformDouble::storeImpuesto(qint64 id, const Json &impuesto) {
    // Must run before the insert at the end, which overwrites the record that still names the
    // previous article.
    if (const auto old = m_impuestos.constFind(id); old != m_impuestos.constEnd())
        if (const std::optional<qint64> articuloId = intOf(member(*old, "articulo_Id")))
            m_impuestosByArticulo[*articuloId].erase(id);
    if (const std::optional<qint64> articuloId = intOf(member(impuesto, "articulo_Id")))
        m_impuestosByArticulo[*articuloId].insert(id);
    m_impuestos.insert(id, impuesto);
}

std::optional<Json> PlatformDouble::articulo(const QString &clave) const {
    const auto it = m_articulos.constFind(clave);
    return it == m_articulos.constEnd() ? std::nullopt : std::optional<Json>(*it);
}

// GET finds by clave and DELETE by id, both from the query; POST and PUT work from the body. Only
// GET adds the tax assignments to its answer. A method that is none of these still has its body
// checked before it gets the 405.
LoopbackReply PlatformDouble::articulos(const RecordedRequest &request) {
    if (request.method == "GET") {
        const auto found = articulo(queryValue(request, QStringLiteral("clave")));
        return found ? LoopbackReply::json(withImpuestos(*found))
                     : messages(404, QStringLiteral("Articulo no encontrado"));
    }
    if (request.method == "DELETE") {
        const std::optional<qint64> id = intOf(Json(toStd(queryValue(request, QStringLiteral("articulo_id")))));
        return takeArticuloById(id) ? LoopbackReply::empty(204)
                                    : messages(404, QStringLiteral("Articulo no encontrado"));
    }
    const std::optional<Json> body = bodyOf(request);
    if (!body || !body->is_object())
        return badBody();
    if (textOf(member(*body, "clave")).isEmpty())
        return validation("Clave", QStringLiteral("El campo Clave es obligatorio."));
    if (request.method == "POST") {
        Json stored = *body;
        // The sent id is dropped, so putArticulo() decides: a POST for a clave already stored
        // replaces that article and keeps its id.
        stored.erase("id");
        return LoopbackReply::json(putArticulo(stored));
    }
    if (request.method == "PUT") {
        // Taking the old record out first is what lets a PUT change the clave: if 1001 goes from
        // "A" to "B", "A" is gone and "B" is stored under 1001. The body replaces the record as a
        // whole; members it leaves out are lost.
        if (!takeArticuloById(intOf(member(*body, "id"))))
            return messages(404, QStringLiteral("Articulo no encontrado"));
        return LoopbackReply::json(putArticulo(*body));
    }
    return messages(405, QStringLiteral("Método no permitido"));
}

// Applies a price-and-stock push: it records the body, finds or creates the article by clave, then
// copies only the parts whose flag is set. The stored article comes back as the answer.
LoopbackReply PlatformDouble::pushArticulo(const RecordedRequest &request) {
    std::optional<Json> body;
    try {
        // Read directly and not through bodyOf(), so that pushes() shows the keys as they were
        // sent. The lookups below work all the same because member() ignores letter case.
        body = request.json();
    } catch (const std::exception &) {
        return badBody();
    }
    if (!body->is_object())
        return badBody();
    // Recorded before the article is looked up, so a push answered with 404 is in pushes() too.
    m_pushes.append(*body);
    const QString clave = textOf(member(*body, "clave"));
    std::optional<Json> stored = articulo(clave);
    if (!stored) {
        // The value must be exactly "true"; "True" or "1" does not create the article.
        if (queryValue(request, QStringLiteral("crearNoExistentes")) != QLatin1String("true"))
            return messages(404, QStringLiteral("Articulo no encontrado"));
        // Has no id yet; putArticulo() assigns it at the end. Price and stock are added only if
        // their flags are set, and a missing sku or nombre is stored as null.
        Json created = Json::object();
        created["clave"] = toStd(clave);
        created["sku"] = member(*body, "sku");
        created["nombre"] = member(*body, "nombre");
        stored = created;
    }
    // Only the JSON boolean true counts, not 1 or "true". Without the flag the stored stock stays
    // as it is, even if the body carries "existencias".
    if (member(*body, "diferencia_Existencia") == Json(true)) {
        (*stored)["existencias"] = member(*body, "existencias");
        (*stored)["existenciaPublicaciones"] = camelCased(member(*body, "existenciaPublicaciones"));
    }
    // Works independently of the stock flag. The name changes on the way: "precio" in the push
    // becomes "precio_Base" in the article.
    if (member(*body, "diferencia_Precio") == Json(true)) {
        (*stored)["precio_Base"] = member(*body, "precio");
        (*stored)["preciosPublicacion"] = camelCased(member(*body, "preciosPublicacion"));
    }
    return LoopbackReply::json(putArticulo(*stored));
}

// Stores the components without assigning ids, unlike the POST route. The id is not checked
// against the catalogue.
void PlatformDouble::setComponentes(qint64 articuloId, const Json &componentes) {
    m_componentes.insert(articuloId, camelCased(componentes));
}

std::optional<Json> PlatformDouble::componentes(qint64 articuloId) const {
    const auto it = m_componentes.constFind(articuloId);
    return it == m_componentes.constEnd() ? std::nullopt : std::optional<Json>(*it);
}

// Serves two paths that differ in one word: ComponentesByPaquete reads with GET,
// ComponentesPaquete writes with POST, and any other pairing gets a 405. The id is checked first,
// so a request without one gets the 400 whatever its method.
LoopbackReply PlatformDouble::componentesRoute(const RecordedRequest &request) {
    const std::optional<qint64> id = intOf(Json(toStd(queryValue(request, QStringLiteral("articulo_id")))));
    if (!id)
        return validation("articulo_id", QStringLiteral("El campo articulo_id es obligatorio."));
    if (request.method == "GET" && request.path.endsWith(QLatin1String("ComponentesByPaquete"))) {
        const auto found = componentes(*id);
        // A package that was never stored and one stored with an empty list are both answered with
        // 204 and no body.
        if (!found || found->empty())
            return LoopbackReply::empty(204);
        return LoopbackReply::json(*found);
    }
    if (request.method == "POST" && request.path.endsWith(QLatin1String("ComponentesPaquete"))) {
        const std::optional<Json> body = bodyOf(request);
        if (!body || !body->is_array())
            return badBody();
        // The posted list replaces the package's earlier one. Components that bring an id keep it
        // and the others are numbered in list order; the answer carries the ids, so the caller
        // learns them from it.
        Json list = *body;
        for (Json &c : list)
            if (c.is_object() && !intOf(member(c, "id")))
                c["id"] = nextId();
        m_componentes.insert(*id, list);
        return LoopbackReply::json(list);
    }
    return messages(405, QStringLiteral("Método no permitido"));
}

// POST creates and always numbers the record itself, whatever id was sent. PUT must name an id
// already in m_impuestos and replaces that record as a whole. storeImpuesto() then links it to its
// article, and the next GET of that article shows it.
LoopbackReply PlatformDouble::impuestoArticulo(const RecordedRequest &request) {
    const std::optional<Json> body = bodyOf(request);
    if (!body || !body->is_object())
        return badBody();
    Json stored = *body;
    if (request.method == "POST") {
        stored["id"] = nextId();
    } else if (request.method == "PUT") {
        const std::optional<qint64> id = intOf(member(stored, "id"));
        if (!id || !m_impuestos.contains(*id))
            return messages(404, QStringLiteral("Impuesto no encontrado"));
    } else {
        return messages(405, QStringLiteral("Método no permitido"));
    }
    storeImpuesto(*intOf(stored["id"]), stored);
    return LoopbackReply::json(stored);
}

// Does not look at a tag already stored under the same clave: without an id in the argument the
// replacement gets a fresh one, where putArticulo() would keep the old.
Json PlatformDouble::putEtiqueta(Json etiqueta) {
    etiqueta = camelCased(etiqueta);
    if (!intOf(member(etiqueta, "id")))
        etiqueta["id"] = nextId();
    m_etiquetas.insert(textOf(member(etiqueta, "clave_Etiqueta")), etiqueta);
    return etiqueta;
}

std::optional<Json> PlatformDouble::etiqueta(const QString &clave) const {
    const auto it = m_etiquetas.constFind(clave);
    return it == m_etiquetas.constEnd() ? std::nullopt : std::optional<Json>(*it);
}

LoopbackReply PlatformDouble::etiquetas(const RecordedRequest &request) {
    if (request.method == "GET") {
        const auto found = etiqueta(queryValue(request, QStringLiteral("clave_etiqueta")));
        return found ? LoopbackReply::json(*found) : messages(404, QStringLiteral("Etiqueta no encontrada"));
    }
    const std::optional<Json> body = bodyOf(request);
    if (!body || !body->is_object())
        return badBody();
    if (request.method == "PUT") {
        const std::optional<qint64> id = intOf(member(*body, "id"));
        bool known = false;
        // A scan, since tags are kept by clave and the update names the id. The test of `id` is
        // needed because two empty optionals compare equal.
        for (const Json &e : std::as_const(m_etiquetas))
            known = known || (id && intOf(member(e, "id")) == id);
        if (!known)
            return messages(404, QStringLiteral("Etiqueta no encontrada"));
    }
    Json stored = *body;
    // A new tag is numbered by putEtiqueta(), so an id sent with a POST has no effect.
    if (request.method == "POST")
        stored.erase("id");
    return LoopbackReply::json(putEtiqueta(stored));
}

// Same rules as putEtiqueta(): an id in the argument is kept, otherwise a fresh one is drawn even
// if the clave is already stored.
Json PlatformDouble::putCategoria(Json categoria) {
    categoria = camelCased(categoria);
    if (!intOf(member(categoria, "id")))
        categoria["id"] = nextId();
    m_categorias.insert(textOf(member(categoria, "clave_Categoria")), categoria);
    return categoria;
}

std::optional<Json> PlatformDouble::categoria(const QString &clave) const {
    const auto it = m_categorias.constFind(clave);
    return it == m_categorias.constEnd() ? std::nullopt : std::optional<Json>(*it);
}

LoopbackReply PlatformDouble::categorias(const RecordedRequest &request) {
    if (request.method == "GET") {
        const auto found = categoria(queryValue(request, QStringLiteral("clave")));
        return found ? LoopbackReply::json(*found) : messages(404, QStringLiteral("Categoria no encontrada"));
    }
    const std::optional<Json> body = bodyOf(request);
    if (!body || !body->is_object())
        return badBody();
    // An update is accepted only for an id that some stored category has; it is then stored under
    // the clave in the body.
    if (request.method == "PUT") {
        const std::optional<qint64> id = intOf(member(*body, "id"));
        bool known = false;
        for (const Json &c : std::as_const(m_categorias))
            known = known || (id && intOf(member(c, "id")) == id);
        if (!known)
            return messages(404, QStringLiteral("Categoria no encontrada"));
    }
    Json stored = *body;
    if (request.method == "POST")
        stored.erase("id");
    return LoopbackReply::json(putCategoria(stored));
}

void PlatformDouble::addTipoImpuesto(Json tipo) {
    m_tiposImpuesto.append(camelCased(tipo));
}

LoopbackReply PlatformDouble::tiposImpuesto(const RecordedRequest &) {
    // No tax types at all is a 204 without a body, whereas sucursales() answers an empty list with
    // 200.
    if (m_tiposImpuesto.isEmpty())
        return LoopbackReply::empty(204);
    Json list = Json::array();
    for (const Json &t : std::as_const(m_tiposImpuesto))
        list.push_back(t);
    return LoopbackReply::json(list);
}

void PlatformDouble::addSucursal(Json sucursal) {
    m_sucursales.append(camelCased(sucursal));
}

LoopbackReply PlatformDouble::sucursales(const RecordedRequest &request) {
    // An absent or empty search text selects every branch; otherwise it may appear anywhere in the
    // name, in either letter case.
    const QString busqueda = queryValue(request, QStringLiteral("busqueda"));
    Json list = Json::array();
    for (const Json &s : std::as_const(m_sucursales))
        if (busqueda.isEmpty() || textOf(member(s, "nombre")).contains(busqueda, Qt::CaseInsensitive))
            list.push_back(s);
    return LoopbackReply::json(list);
}

// No id is assigned here. An order without one can be found by date but not through ventaPorId().
void PlatformDouble::addVenta(Json venta, const QDateTime &actualizada) {
    m_ventas.append({camelCased(venta), actualizada});
}

LoopbackReply PlatformDouble::ventasPorFecha(const RecordedRequest &request) {
    // The format has no zone, so Qt reads both limits as local time. The comparison with
    // `actualizada` is between moments, which makes it correct for an update time held in UTC as
    // well.
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    const QDateTime desde = QDateTime::fromString(queryValue(request, QStringLiteral("fechaInicio")), format);
    const QDateTime hasta = QDateTime::fromString(queryValue(request, QStringLiteral("fechaFin")), format);
    if (!desde.isValid() || !hasta.isValid())
        return validation("fechaInicio", QStringLiteral("Las fechas deben tener el formato yyyy-MM-dd HH:mm."));
    Json list = Json::array();
    // Both ends belong to the window, but the limits have no seconds: with fechaFin 10:30, an
    // order updated at 10:30:00 is included and one at 10:30:20 is not.
    for (const auto &[venta, actualizada] : std::as_const(m_ventas))
        if (actualizada >= desde && actualizada <= hasta)
            list.push_back(venta);
    return LoopbackReply::json(list);
}

LoopbackReply PlatformDouble::ventaPorId(const RecordedRequest &request) {
    const std::optional<qint64> id = intOf(Json(toStd(queryValue(request, QStringLiteral("id")))));
    // Testing `id` first keeps a request without a usable id from matching an order that has none,
    // since two empty optionals compare equal. If several orders share an id, the one added first
    // is answered.
    for (const auto &[venta, actualizada] : std::as_const(m_ventas))
        if (id && intOf(member(venta, "id")) == id)
            return LoopbackReply::json(venta);
    return messages(404, QStringLiteral("No se encontro la venta"));
}

void PlatformDouble::addFolio(Json folio) {
    m_folios.append(camelCased(folio));
}

// Links are only ever added: a second POST for the same order gives a second record with its own
// id. The id in the answer is always a fresh one, even if the body brought one.
LoopbackReply PlatformDouble::postFolio(const RecordedRequest &request) {
    const std::optional<Json> body = bodyOf(request);
    if (!body || !body->is_object())
        return badBody();
    if (!intOf(member(*body, "corvane_Id")))
        return validation("Corvane_Id", QStringLiteral("El campo Corvane_Id es obligatorio."));
    Json stored = *body;
    stored["id"] = nextId();
    m_folios.append(stored);
    return LoopbackReply::json(stored, 201);
}

// An order without links, and a request without a usable id, both get an empty list with 200, not
// an error. Ids are compared as numbers, so a link stored with "15" is found for 15.
LoopbackReply PlatformDouble::foliosPorVenta(const RecordedRequest &request) {
    const std::optional<qint64> id = intOf(Json(toStd(queryValue(request, QStringLiteral("corvane_Id")))));
    Json list = Json::array();
    for (const Json &f : std::as_const(m_folios))
        if (id && intOf(member(f, "corvane_Id")) == id)
            list.push_back(f);
    return LoopbackReply::json(list);
}

QList<Json> PlatformDouble::usuarios() const {
    return m_registered;
}

// GET looks an account up by its id, over those from addUser() as well as registered ones. POST
// registers an account whose user name is the correo, so it can log in at once with correo and
// pwd.
LoopbackReply PlatformDouble::usuariosRoute(const RecordedRequest &request) {
    if (request.method == "GET") {
        const std::optional<qint64> id = intOf(Json(toStd(queryValue(request, QStringLiteral("id")))));
        // The hash has no fixed order, so accounts need distinct ids for a predictable answer;
        // usuarioId is 1 unless it is set.
        for (const PlatformUser &u : std::as_const(m_users)) {
            if (id && u.usuarioId == *id) {
                Json user = Json::object();
                user["id"] = u.usuarioId;
                user["empresa_Id"] = u.empresaId;
                user["nombre"] = toStd(u.user);
                user["correo"] = toStd(u.correo);
                return LoopbackReply::json(user);
            }
        }
        return messages(404, QStringLiteral("Usuario no encontrado"));
    }
    const std::optional<Json> body = bodyOf(request);
    if (!body || !body->is_object())
        return badBody();
    const QString correo = textOf(member(*body, "correo"));
    const QString pwd = textOf(member(*body, "pwd"));
    if (correo.isEmpty())
        return validation("Correo", QStringLiteral("El campo Correo es obligatorio."));
    if (pwd.isEmpty())
        return validation("Pwd", QStringLiteral("El campo Pwd es obligatorio."));
    // m_users is keyed by user name, so this also refuses a correo that equals the user name of an
    // account added by other means.
    if (m_users.contains(correo))
        return validation("Correo", QStringLiteral("El correo ya está registrado"));

    // Built only after every check has passed, so a refused registration draws no id. rol and
    // sucursalId keep the defaults of PlatformUser, and a missing empresa_Id becomes 1.
    PlatformUser account;
    account.user = correo;
    account.clave = pwd;
    account.correo = correo;
    account.usuarioId = nextId();
    account.empresaId = intOf(member(*body, "empresa_Id")).value_or(1);
    addUser(account);

    // The answer is kept in m_registered for usuarios() and state(), apart from the account used
    // for login. It leaves out the pwd; a nombre or telefono that was not sent is null.
    Json user = Json::object();
    user["id"] = account.usuarioId;
    user["empresa_Id"] = account.empresaId;
    user["nombre"] = member(*body, "nombre");
    user["correo"] = toStd(correo);
    user["telefono"] = member(*body, "telefono");
    user["estatus"] = "A";
    user["activacion_Correo"] = false;
    user["sucursales_ids"] = Json::array();
    m_registered.append(user);
    return LoopbackReply::json(user);
}

} // namespace corvane::test
