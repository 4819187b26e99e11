#pragma once

#include "core/json/json.h"
#include "core/net/http_client.h"
#include "core/settings/config.h"
#include "erp/conversor.h"
#include "erp/models/agent.h"
#include "erp/models/price_list.h"
#include "erp/models/product_list.h"
#include "erp/models/product_mixer_details.h"
#include "erp/sale/agent_id.h"
#include "erp/sale/datos_extra_venta.h"
#include "erp/sale/product_for_sku.h"
#include "erp/sale/sale.h"
#include "erp/sale/sale_consult.h"
#include "erp/sale/self_user.h"
#include "erp/velnor_endpoints.h"
#include "erp/velnor_error.h"
#include "erp/velnor_rest_result.h"
#include "records/almacen.h"
#include "records/articulo.h"
#include "records/documento_folios_origen.h"
#include "records/imagen.h"
#include "records/impuesto_articulo.h"
#include "records/venta.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// The settings entries of the ERP client: one list object shared by whoever built the client,
// the client and its converter; a token renewal writes into it in place.
using SharedConfigs = std::shared_ptr<QList<Config>>;

// Called after a token renewal with a one-element list holding the renewed "ACCESS_TOKEN"
// entry; the renewal waits for it. The callable is kept in the client, so a coroutine lambda
// given here may capture (its captures live as long as the client).
using TokenSaver = std::function<QCoro::Task<void>(QList<Config>)>;

// The outcome of the two-step login. `token` is the "cauth" header's value; `error` is the
// failure's text form ("Exception: No se pudo autenticar"...), empty on success.
struct VelnorLoginResult {
    std::optional<QString> token;
    QString error;
    ErpErrorKind errorKind = ErpErrorKind::none;
    bool ok() const { return token && !token->isEmpty(); }
};

// The filters of the product list (each absent or empty value means no filter).
struct ArticulosFilter {
    QString almacen;   // accepted, not used
    qint64 stock = 1;  // the ERP's stock code
    QString categoria; // category key
    QString departamento;
    QString description;
    std::optional<bool> favorite;
    std::optional<bool> bulk;
    std::optional<double> maximumStock;
    std::optional<double> minimumStock;
    std::optional<qint64> stockStatus; // below 0 counts as absent
};

// The client of the Velnor cloud ERP: the REST and GraphQL transports, the two-step login and
// its bearer token, the catalogue queries and the reference lists. Every operation runs on the
// event loop of the thread that made the client; the client must outlive every call made on
// it (hold it in a shared_ptr across awaits). Failures of the queries are VelnorException
// (JsonReadError of a reader is turned into one); the transports' own failures never escape
// getResponseVelnor.
class APIVelnor {
public:
    static constexpr std::chrono::seconds kRestTimeLimit{120};
    static constexpr std::chrono::seconds kGraphTimeLimit{300};
    static constexpr std::chrono::seconds kTokenMargin{30};
    static constexpr int kMaxAgentPages = 500;

    explicit APIVelnor(SharedConfigs configs, TokenSaver tokenSaver = {},
                       std::optional<VelnorEndpoints> endpoints = std::nullopt);
    explicit APIVelnor(QList<Config> configs, TokenSaver tokenSaver = {},
                       std::optional<VelnorEndpoints> endpoints = std::nullopt);
    ~APIVelnor();
    APIVelnor(const APIVelnor &) = delete;
    APIVelnor &operator=(const APIVelnor &) = delete;

    const SharedConfigs &configs() const { return m_configs; }
    Conversor &conversor() { return *m_conversor; }
    const VelnorEndpoints &endpoints() const { return m_endpoints; }
    // The API base followed by `path`.
    QUrl apiUrl(const QString &path) const;
    // The GraphQL endpoint of the catalogue and lists ("graph/v1/"), made once per client.
    QUrl graphUrl() const { return m_graphUrl; }

    // --- Transports ---------------------------------------------------------------------

    // POSTs the JSON text to the API base (with the bearer token) or, with `useLoginURL`, to
    // the login base (without it). Never throws. The post reaches the ERP at most once: a
    // connection lost after the request was written is ErpErrorKind::connectionLost (an
    // unknown outcome), one that never delivered it is ErpErrorKind::transport.
    QCoro::Task<VelnorRestResult> getResponseVelnor(QString path, QString body, bool useLoginURL = false);
    // Runs one GraphQL query with its variables and gives the answer's data object. Throws
    // VelnorException: link failures, GraphQL errors, null or empty data, the 300 s limit; no
    // token (noToken): the query is then not sent.
    QCoro::Task<Json> postGraph(QUrl endpoint, QString document, Json variables = Json::object());
    // The reader applied to a data object; a reader failure becomes a VelnorException
    // (badAnswer, its own text) after the same console lines as any GraphQL failure.
    template <typename Reader>
    static auto readGraph(const QUrl &endpoint, const Json &data, Reader &&reader) -> decltype(reader(data)) {
        try {
            return reader(data);
        } catch (...) {
            throw graphFatal(endpoint, std::current_exception());
        }
    }
    // The one-second pause between paced requests (scaled by Pauses in tests).
    static QCoro::Task<> SLEEP();

    // --- Login and token ------------------------------------------------------------------

    // The lowercase hexadecimal SHA-512 of the UTF-8 bytes of the password.
    static QString passwordHash(const QString &password);
    // First step: e-mail and password hash (both trimmed) for a jwt; none on any failure.
    QCoro::Task<std::optional<QString>> account(QString email, QString passwordHash);
    // Both steps: the token of the "cauth" header. Never throws.
    QCoro::Task<VelnorLoginResult> login(QString email, QString passwordHash, qint64 branchId);
    // A token valid for at least 30 s more, renewing it when needed; none when it cannot be had.
    QCoro::Task<std::optional<QString>> validarToken();
    // Logs in again with "EMAIL", "PASSWORD" and "BRANCH_ID" of the entries and keeps the token
    // in "ACCESS_TOKEN" (adding that entry when missing) and "S" in "UPDATE_TOKEN", then hands
    // the entry to the token saver. None on any failure.
    QCoro::Task<std::optional<QString>> refreshToken();

    // --- Catalogue ------------------------------------------------------------------------

    QCoro::Task<std::vector<Articulo>> getArticulos(int items, int page, ArticulosFilter filter = {});
    // The declaration list "($stock: Int!, ...)" of the product-list query.
    QString getQueryArticulos(const ArticulosFilter &filter, int items, const QString &priceNumber,
                              const QString &priceListId, const QString &warehouse) const;
    QCoro::Task<std::vector<Articulo>> getDeleteArticulos(int items, int page);
    // None when the ERP has no such product. A failure of a follow-up query (taxes) is marked
    // as such on the exception (VelnorException::subQuery).
    QCoro::Task<std::optional<Articulo>> getArticuloByClave(QString clave);
    QCoro::Task<std::vector<Articulo>> getArticulosByClaves(QStringList claves);
    QCoro::Task<ProductList> getProductListByClave(QString clave, QString almacen = {}, QString priceListId = {});
    QCoro::Task<ProductList> getProductListByClaves(QStringList claves, QString almacen, QString priceListId);
    QCoro::Task<std::vector<Imagen>> getImagenes(QString clave);
    QCoro::Task<ImpuestoArticulo> getImpuesto(QString clave);
    QCoro::Task<ProductMixerDetails> getProductDetails(QString clave);
    QCoro::Task<PriceList> predeterminedPriceList();
    // The predetermined list's key, "" when it cannot be read; always followed by SLEEP.
    QCoro::Task<QString> getPrecioIdPrincipal();
    // Always empty; nothing is asked of the ERP.
    QCoro::Task<std::vector<Almacen>> getAlmacenes();

    // --- Reference lists -----------------------------------------------------------------

    QCoro::Task<std::vector<Etiqueta>> getEtiquetas();
    QCoro::Task<std::vector<Categoria>> getCategorias();
    QCoro::Task<Categoria> getCategoriaByUuid(QString uuid);
    QCoro::Task<std::vector<Catalogo>> getDepartaments();
    QCoro::Task<std::vector<CajaCobro>> getCajasCobro();
    QCoro::Task<std::vector<FormaPago>> getFormasPago();
    QCoro::Task<std::vector<ListaPrecio>> getListaDePrecios();
    QCoro::Task<std::vector<ClienteVM>> getClientes();
    // Every agent page, one second apart, at most kMaxAgentPages pages.
    QCoro::Task<std::vector<Agent>> getAgents();

    // --- Sales (erp/sale/api_velnor_sales.cpp) ---------------------------------------------

    // The reads of the sale conversion. Each throws VelnorException, except getSelfUser
    // (none on any failure, logged).
    QCoro::Task<ProductForSku> getProductListBySKU(QString sku);
    QCoro::Task<std::optional<SelfUser>> getSelfUser();
    QCoro::Task<std::optional<Agent>> getAgent(QString agentId);
    QCoro::Task<DatosExtraVenta> getDatosExtraVenta();
    // Called by postVenta once the document is converted and a token is had, immediately before
    // the sale is posted. A failure of it ends postVenta with that failure and nothing posted.
    using BeforeSalePost = std::function<QCoro::Task<void>()>;
    // Registers the sale in the ERP (a cancelled sale is cancelled instead) and gives its folio
    // links. Throws SalePostException (a VelnorException) with the ERP's error text or the
    // conversion's message and what is known of the document's fate.
    QCoro::Task<std::vector<DocumentoFoliosOrigen>> postVenta(Venta venta, BeforeSalePost beforePost = {});
    // Cancels in the ERP every document named by the sale's folio links; gives those links.
    // Throws VelnorException when there is none or a document can not be cancelled.
    QCoro::Task<std::vector<DocumentoFoliosOrigen>> cancelVenta(Venta venta);
    // True when the ERP accepted the cancel body (200 or 201). Never throws.
    QCoro::Task<bool> cancelSale(SaleCancel cancel);
    // The ERP document of a folio link, none when the ERP knows none. Throws VelnorException
    // when the query fails.
    QCoro::Task<std::optional<SaleConsult>> getSaleConsult(DocumentoFoliosOrigen folio, QString branchId);
    // The error text of a failed REST answer: the ERP's error body's text, else the body.
    static QString getError(const VelnorRestResult &result);
    // The kind of a request that got no answer (none for an answer).
    static ErpErrorKind transportKind(const HttpResponse &response);

    // The console lines and the diagnostic of a failed GraphQL call; gives the failure as a
    // VelnorException to throw.
    static VelnorException graphFatal(const QUrl &endpoint, std::exception_ptr failure);

private:
    QString setting(const QString &name) const;
    // The price-list key: the given one, else "LISTA_PRECIO_ERP", else the predetermined list.
    QCoro::Task<QString> choosePriceList(QString given);
    // Sends a by-key products document with the price-list and warehouse variables (each only
    // when not empty) added to `variables` and its placeholders replaced; the list it answers.
    QCoro::Task<ProductList> postProductsByKey(QString document, Json variables, QString priceList, QString warehouse);

    SharedConfigs m_configs;
    TokenSaver m_tokenSaver;
    VelnorEndpoints m_endpoints;
    QUrl m_graphUrl;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<Conversor> m_conversor;
};

} // namespace corvane
