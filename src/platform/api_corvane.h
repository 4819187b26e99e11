#pragma once

#include "platform/api_corvane_exception.h"
#include "platform/api_result.h"
#include "platform/corvane_api_config.h"
#include "platform/token_corvane_api.h"

#include "records/articulo.h"
#include "records/articulo_simple.h"
#include "records/categoria.h"
#include "records/componente_articulo.h"
#include "records/etiqueta.h"
#include "records/impuesto_articulo.h"
#include "records/sucursal.h"
#include "records/tipo_impuesto.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class HttpClient;

// The client of the Corvane platform's JSON REST API. Every endpoint goes through one
// transport (getResponseCorvane) that never fails and answers with an ApiResult; the endpoints
// turn a failed result into an APICorvaneException with their operation tag. Before every
// request but the login the transport gets a valid bearer token (validarToken), logging in
// again when the token is missing, unreadable or expires within 30 s.
//
// The object must outlive every task it starts; it is used by one caller at a time, on the
// event loop of the thread that made it.
class APICorvane {
public:
    // Stores a renewed plain token (CorvaneApiService enciphers it into the preferences).
    using TokenSaver = std::function<void(const QString &)>;

    static constexpr std::chrono::seconds requestTimeLimit{120}; // up to the answer's headers
    static constexpr std::chrono::seconds tokenMargin{30};
    static constexpr std::chrono::milliseconds sleepDuration{1000};
    static inline const QString noServerMessage = QStringLiteral("No se pudo conectar con el servidor CORVANE API");

    APICorvane(CorvaneApiConfig config, TokenSaver tokenSaver);
    ~APICorvane();
    APICorvane(const APICorvane &) = delete;
    APICorvane &operator=(const APICorvane &) = delete;

    const CorvaneApiConfig &config() const { return m_config; }
    // The HTTP client of this platform session (shared with the service's direct calls).
    HttpClient &http() { return *m_http; }

    // ---- Transport, token and errors ----

    // One request to the base URL followed by `path` (which may carry a query as built by the
    // endpoint). `body` is JSON text; `method` is GET, POST, PUT or DELETE. Never fails.
    QCoro::Task<ApiResult> getResponseCorvane(QString path, std::optional<QString> body = std::nullopt,
                                              bool isLogin = false, QString method = QStringLiteral("GET"));
    // The bearer token to send. Throws only when the login it needs fails.
    QCoro::Task<QString> validarToken();
    // Logs in with the session's user name and deciphered password, hands the new token to
    // the token saver and keeps it for the next calls. Throws APICorvaneException "LOGIN" when
    // the platform refuses, or the failure that prevented reading the answer.
    QCoro::Task<TokenCorvaneApi> login();
    // The exception of a failed result, its message rendered from the platform's error body.
    static APICorvaneException createException(const QString &metodo, const ApiResult &result);
    // The 1 s pause after the write endpoints and the two list readers (scaled by Pauses).
    static QCoro::Task<> sleep();
    // An HTML answer: by its content type (text/html, application/xhtml...) or, without one
    // that says so, by its first non-blank character being "<". Never by a substring inside
    // a JSON body.
    static bool withHTMLResponse(const QString &text, const QString &contentType = QString());
    // The failure of an answer nested deeper than the JSON bound.
    static QString tooDeepMessage();

    // ---- Catalogue: writes (1 s pause after the call, success or failure) ----

    // PUT the price-and-stock push, stamped with the session's company and branch.
    QCoro::Task<bool> addArticuloSimple(ArticuloSimple articulo);
    // DELETE by platform id; 200 and 204 are success.
    QCoro::Task<bool> deleteArticulo(qint64 articuloId);
    // PUT when the id is 1 or more, else POST; stamped with the session's company and branch.
    QCoro::Task<Articulo> saveArticulo(Articulo articulo);
    // POST without id, else PUT.
    QCoro::Task<ImpuestoArticulo> saveImpuestoArticulo(ImpuestoArticulo impuesto);
    QCoro::Task<bool> saveComponentesArticulo(std::vector<ComponenteArticulo> componentes, qint64 articuloId);
    // POST without id, else PUT; stamped with the session's branch.
    QCoro::Task<Etiqueta> saveEtiqueta(Etiqueta etiqueta);
    QCoro::Task<Categoria> saveCategoria(Categoria categoria);

    // ---- Catalogue: lookups (none for 204 or the platform's not-found text) ----

    QCoro::Task<std::optional<Articulo>> getArticulo(QString clave);
    QCoro::Task<std::optional<Etiqueta>> getEtiqueta(QString clave);
    QCoro::Task<std::optional<Categoria>> getCategoria(QString clave);
    // Pauses 1 s after every outcome.
    QCoro::Task<std::optional<std::vector<TipoImpuesto>>> getTipoImpuesto();
    // "&busqueda=" only for a non-empty search text.
    QCoro::Task<std::optional<std::vector<Sucursal>>> getSucursales(QString busqueda);
    // 204 gives an empty list. Pauses 1 s after every outcome.
    QCoro::Task<std::vector<ComponenteArticulo>> getComponentesArticulo(qint64 articuloId);

private:
    CorvaneApiConfig m_config;
    TokenSaver m_tokenSaver;
    std::unique_ptr<HttpClient> m_http;
};

} // namespace corvane
