#pragma once

#include "support/loopback_server.h"

#include "core/json/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <set>

namespace corvane::test {

// One scripted fault of the platform double, applied to the next matching request(s).
struct PlatformFault {
    // `runHandler`: the platform still does the work (stores, updates) and only its answer is
    // changed (delayed, cut, lost); otherwise the fault's answer replaces the work.
    bool runHandler = false;
    std::function<LoopbackReply(const LoopbackReply &real)> answer;

    // Status and JSON body instead of the work (a null body gives an empty body).
    static PlatformFault status(int status, const Json &body = Json());
    // Status and a raw body with its content type.
    static PlatformFault text(int status, const QByteArray &body,
                              const QByteArray &contentType = "text/plain; charset=utf-8");
    // A 500 with an HTML error page.
    static PlatformFault html500();
    // The real answer with its JSON body cut in the middle (a 200 with a broken body).
    static PlatformFault truncatedJson();
    // The real answer after `wait`.
    static PlatformFault delayed(std::chrono::milliseconds wait);
    // No answer at all; the work is done (the answer is lost on the way).
    static PlatformFault never();
    // No answer and no work.
    static PlatformFault neverUnhandled();
    // Any answer of the caller's own.
    static PlatformFault reply(LoopbackReply reply);
};

// An account of the double.
struct PlatformUser {
    QString user;
    QString clave;
    qint64 usuarioId = 1;
    qint64 empresaId = 1;
    qint64 sucursalId = 1;
    QString rol = QStringLiteral("ADMIN");
    QString correo;
};

// A small in-memory Corvane platform over LoopbackServer on 127.0.0.1, written from the REST
// contract of the platform client: login with JWT bearer tokens, articles, price-and-stock
// pushes, package components, tax assignments, tags, categories, tax types, branches, received
// orders and folio links, user registration and the session check.
//
// Records are kept as the platform answers them: JSON objects whose keys are the sent keys in
// camel case ("Clave_Prod_Serv" is kept as "clave_Prod_Serv"). Every request is recorded
// (method, path, raw query, headers, body). Faults are scripted per method and path. Tests may
// still replace one route with server().on(...).
//
// Requests under "/__double/" drive the double from another process (see
// tests/tools/platform_double_main.cpp): POST /__double/seed, /__double/fault, /__double/reset,
// GET /__double/requests, /__double/state. They are not recorded.
class PlatformDouble : public QObject {
    Q_OBJECT
public:
    explicit PlatformDouble(QObject *parent = nullptr);
    ~PlatformDouble() override;

    LoopbackServer &server() { return m_server; }
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.port(); }
    QString baseUrl() const { return m_server.baseUrl(); }

    // ---- Accounts and tokens ----
    void addUser(const PlatformUser &user);
    // Lifetime of the tokens issued at login (default 1 h), from Clock::nowUtc().
    void setTokenLifetime(std::chrono::seconds lifetime) { m_tokenLifetime = lifetime; }
    // On (default): every route but the login and the registration wants a live token it issued
    // (or accepted), else 401.
    void setRequireAuth(bool on) { m_requireAuth = on; }
    // A JWT for `user` expiring at `expiry` (UTC), accepted from now on.
    QString issueToken(const QString &user, const QDateTime &expiry);
    void acceptToken(const QString &token) { m_tokens.insert(token); }
    // Every token issued so far is refused from now on (401).
    void revokeTokens();
    // A "cauth" header on every login answer, refusals included.
    void setLoginCauth(const QByteArray &value) { m_loginCauth = value; }
    // Wraps the login answer in {"data": ...}.
    void setLoginWrappedInData(bool on) { m_loginInData = on; }
    int loginCount() const;

    // ---- Catalogue and sales (JSON as the platform answers) ----
    Json putArticulo(Json articulo); // assigns "id" when missing; gives the stored object
    std::optional<Json> articulo(const QString &clave) const;
    QList<Json> articulos() const { return m_articulos.values(); }
    QList<Json> pushes() const { return m_pushes; } // price-and-stock bodies received, in order
    Json putCategoria(Json categoria);
    std::optional<Json> categoria(const QString &clave) const;
    Json putEtiqueta(Json etiqueta);
    std::optional<Json> etiqueta(const QString &clave) const;
    void addTipoImpuesto(Json tipo);
    void addSucursal(Json sucursal);
    QList<Json> impuestosArticulos() const { return m_impuestos.values(); }
    void setComponentes(qint64 articuloId, const Json &componentes);
    std::optional<Json> componentes(qint64 articuloId) const;
    // An order updated at `actualizada` (the received-orders window filters on it).
    void addVenta(Json venta, const QDateTime &actualizada);
    void addFolio(Json folio);
    QList<Json> folios() const { return m_folios; }
    QList<Json> usuarios() const;

    // ---- Faults ----
    // `times` < 0: every matching request. `path` with or without its leading "/".
    void fail(const QByteArray &method, const QString &path, PlatformFault fault, int times = 1);
    void failAlways(const QByteArray &method, const QString &path, PlatformFault fault) {
        fail(method, path, std::move(fault), -1);
    }
    void clearFaults() { m_faults.clear(); }
    // Replaces the work of one route (method and exact path) with `handler`. Unlike
    // server().on(...), the token check and the scripted faults still apply to the route.
    void setRoute(const QByteArray &method, const QString &path,
                  std::function<LoopbackReply(const RecordedRequest &)> handler);
    // Forgets every record, account, token, fault and recorded request.
    void reset();

    // ---- Recorded requests (control requests left out) ----
    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const;
    int countOf(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_server.clearRequests(); }

    // Loads accounts and records from a JSON object: "users" [{user, clave, usuarioId,
    // empresaId, sucursalId, rol, correo}], "articulos", "categorias", "etiquetas",
    // "tiposImpuesto", "sucursales", "folios" (arrays of objects), "ventas" [{"venta": {...},
    // "actualizada": ISO-8601}], "tokenLifetimeSeconds", "requireAuth". Throws JsonReadError.
    void seed(const Json &data);
    // Everything the double holds, as one JSON object (for /__double/state).
    Json state() const;

    // Keys in camel case, recursively (the platform's answer form).
    static Json camelCased(const Json &value);

private:
    struct ScriptedFault {
        PlatformFault fault;
        int remaining;
    };

    LoopbackReply dispatch(const RecordedRequest &request);
    LoopbackReply route(const RecordedRequest &request);
    LoopbackReply control(const RecordedRequest &request);
    std::optional<LoopbackReply> checkAuth(const RecordedRequest &request) const;
    std::optional<PlatformFault> takeFault(const RecordedRequest &request);
    qint64 nextId() { return ++m_lastId; }

    LoopbackReply login(const RecordedRequest &request);
    LoopbackReply loginAnswer(const RecordedRequest &request);
    LoopbackReply articulos(const RecordedRequest &request);
    // The stored article with this id taken out of the catalogue, if there is one.
    std::optional<Json> takeArticuloById(std::optional<qint64> id);
    Json withImpuestos(Json articulo) const;
    void storeImpuesto(qint64 id, const Json &impuesto);
    LoopbackReply pushArticulo(const RecordedRequest &request);
    LoopbackReply componentesRoute(const RecordedRequest &request);
    LoopbackReply impuestoArticulo(const RecordedRequest &request);
    LoopbackReply etiquetas(const RecordedRequest &request);
    LoopbackReply categorias(const RecordedRequest &request);
    LoopbackReply tiposImpuesto(const RecordedRequest &request);
    LoopbackReply sucursales(const RecordedRequest &request);
    LoopbackReply ventasPorFecha(const RecordedRequest &request);
    LoopbackReply ventaPorId(const RecordedRequest &request);
    LoopbackReply postFolio(const RecordedRequest &request);
    LoopbackReply foliosPorVenta(const RecordedRequest &request);
    LoopbackReply usuariosRoute(const RecordedRequest &request);

    LoopbackServer m_server;
    qint64 m_lastId = 1000;
    bool m_requireAuth = true;
    std::chrono::seconds m_tokenLifetime{3600};
    QByteArray m_loginCauth;
    bool m_loginInData = false;
    QHash<QString, PlatformUser> m_users; // by user name
    QHash<QString, QDateTime> m_tokenExpiry;
    QSet<QString> m_tokens;
    QSet<QString> m_revoked;
    QHash<QString, Json> m_articulos;        // by clave
    QMultiHash<qint64, QString> m_claveById; // article id -> clave, for the requests that name the id
    QList<Json> m_pushes;
    QHash<QString, Json> m_categorias;                     // by clave_Categoria
    QHash<QString, Json> m_etiquetas;                      // by clave_Etiqueta
    QHash<qint64, Json> m_impuestos;                       // by id
    QHash<qint64, std::set<qint64>> m_impuestosByArticulo; // article id -> its assignments' ids
    QHash<qint64, Json> m_componentes;                     // by package id
    QList<Json> m_tiposImpuesto;
    QList<Json> m_sucursales;
    QList<std::pair<Json, QDateTime>> m_ventas;
    QList<Json> m_folios;
    QList<Json> m_registered;
    QHash<QString, QList<ScriptedFault>> m_faults;                                  // "METHOD /path"
    QHash<QString, std::function<LoopbackReply(const RecordedRequest &)>> m_routes; // "METHOD /path"
};

} // namespace corvane::test
