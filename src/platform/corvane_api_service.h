#pragma once

#include "platform/api_corvane.h"
#include "platform/folio_lookup.h"
#include "platform/platform_lookup.h"

#include "records/articulo.h"
#include "records/articulo_simple.h"
#include "records/documento_folios_origen.h"
#include "records/venta.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class CorvaneErpBd;
class FirebirdBD;
struct HttpRequest;
struct HttpResponse;

// The platform service that engines, providers and the sales screen use. It reads the stored
// session (Preferences) once, when it is made, and builds its APICorvane client; a token
// renewed by that client is stored enciphered for the services made afterwards.
//
// Catalogue lookups never fail (a failure is logged and gives none or an empty list); writes
// log and let the failure through (APICorvaneException or a reading failure). The order and
// folio-link calls build their requests themselves (see below).
//
// The object must outlive every task it starts. One caller at a time, on the event loop of the
// thread that made it.
class CorvaneApiService {
public:
    static constexpr std::chrono::seconds ordersTimeLimit{300};
    static constexpr std::chrono::seconds ventaTimeLimit{30};
    static constexpr std::chrono::seconds postFolioTimeLimit{30};
    static constexpr std::chrono::seconds folioLookupTimeLimit{10};
    static constexpr std::chrono::milliseconds failedPushPause{500};

    // The store handles are used only by restaurarDiferencias (never owned, never
    // dereferenced). Preferences must have been initialised. No network call is made.
    explicit CorvaneApiService(FirebirdBD *firebirdDB = nullptr, CorvaneErpBd *sqliteDB = nullptr);
    ~CorvaneApiService();
    CorvaneApiService(const CorvaneApiService &) = delete;
    CorvaneApiService &operator=(const CorvaneApiService &) = delete;

    APICorvane *client() { return m_client.get(); }
    // The preference urlApi as read at construction.
    QString urlApi() const { return m_urlApi; }

    // ---- Catalogue (title "DesktopSyncService" unless said) ----

    // None when absent; a failure is logged twice (article key, then "DESKTOP_SYNC_ARTICLE").
    QCoro::Task<std::optional<Articulo>> getArtByClave(QString clave);
    // The same look-ups with a failure told apart from "absent" (logged as above). Without a
    // client the look-up has failed.
    QCoro::Task<PlatformLookup<Articulo>> findArtByClave(QString clave);
    QCoro::Task<PlatformLookup<Categoria>> findCategoriaByClave(QString clave);
    QCoro::Task<PlatformLookup<Etiqueta>> findEtiquetaByClave(QString clave);
    // The package's component list: found (possibly empty) or failed.
    QCoro::Task<PlatformLookup<std::vector<ComponenteArticulo>>> findComponentesByArticuloId(qint64 articuloId,
                                                                                             QString logKey);
    // Neither catches nor logs.
    QCoro::Task<bool> deleteArtCorvane(qint64 articuloId);
    // Logged twice and rethrown.
    QCoro::Task<Articulo> saveArtCorvane(Articulo articulo);
    // Title "CorvaneApiService", key `logKey`; logged and rethrown.
    QCoro::Task<ImpuestoArticulo> saveImpuestoArticulo(ImpuestoArticulo impuesto, QString logKey);
    // Title "CorvaneApiService", key `logKey`; logged, false.
    QCoro::Task<bool> saveComponentesArticulo(std::vector<ComponenteArticulo> componentes, qint64 articuloId,
                                              QString logKey);
    // Title "CorvaneApiService", key `logKey`; logged, empty list.
    QCoro::Task<std::vector<ComponenteArticulo>> getComponentesByArticuloId(qint64 articuloId, QString logKey);
    // Key "DESKTOP_SYNC_ETIQUETA"; logged and rethrown.
    QCoro::Task<Etiqueta> saveEtiquetaCorvane(Etiqueta etiqueta);
    // Key "DESKTOP_SYNC_ETIQUETA"; logged, none.
    QCoro::Task<std::optional<Etiqueta>> getEtiquetaByClave(QString clave);
    // Key "DESKTOP_SYNC_CATEGORIA"; logged and rethrown.
    QCoro::Task<Categoria> saveCategoriaCorvane(Categoria categoria);
    // Key "DESKTOP_SYNC_CATEGORIA"; logged, none.
    QCoro::Task<std::optional<Categoria>> getCategoriaByClave(QString clave);
    // Title "CorvaneApiService", key "null"; an empty list for none or a failure.
    QCoro::Task<std::vector<TipoImpuesto>> getTipoImpuesto();
    // Key "DESKTOP_SYNC_SUCURSALES"; logged and rethrown.
    QCoro::Task<std::optional<std::vector<Sucursal>>> getSucursales(QString busqueda);

    // ---- Price-and-stock push and package components ----

    // Stamps the session's company and branch and pushes the record; true when the platform
    // accepted it. Never fails (a failure is logged twice and followed by a 500 ms pause).
    QCoro::Task<bool> procesarArticuloSimple(ArticuloSimple articulo, QString claveAlmacen, QString claveListaPrecio);
    // Pushes the record: true on success. On failure logs, marks the sent entries in
    // `articulo` (stock/price 0 -> -1.0, else 0.0; the first entry without a warehouse or
    // price-list key takes the given one), runs restaurarDiferencias and gives false. Never
    // fails. `articulo` must stay alive until the task completes.
    QCoro::Task<bool> enviarArtCorvane(ArticuloSimple &articulo, QString claveAlmacen, QString claveListaPrecio);
    // The restore step after a failed push: checks that the store of the active mode is
    // present ("Database no inicializada" otherwise) and stores nothing. True, or throws.
    bool restaurarDiferencias(const ArticuloSimple &articulo);
    // Brings the platform's component list of a package in line with its local items (sends
    // it only when an item is new or a quantity changed), sets the local package's estimated
    // stock and gives the record to push. Throws Failure with the Spanish message on a
    // refused save. `local` is updated in place and must stay alive until the task completes.
    QCoro::Task<ArticuloSimple> syncComponentesArticulosPaquete(Articulo &local, Articulo platform);

    // ---- Orders and folio links ----
    //
    // Direct requests (no transport, no pause, no APICorvaneException): token from the
    // preference `token` (deciphered), base URL urlApi(), form-encoded query, bearer header.
    // A missing token, or a 401/403 answer, renews the token once through the client's login
    // and repeats the request; when that does not help the call reports the failure as said
    // per call. Console lines are debug output (DebugOutput).

    // Received orders updated between the two times. None for 204 or a "no se encontro la
    // venta" body; throws Failure for anything else that is not a 200 JSON array:
    // "Timeout al obtener ventas", "Error al obtener ventas: <status> - <body>", a transport or
    // reading failure, a token that cannot be renewed.
    QCoro::Task<std::optional<std::vector<Venta>>> getOrdenesRecibidas(QDateTime fechaInicio, QDateTime fechaFin,
                                                                       qint64 sucursalId);
    // One order; none on any failure (never throws). Branch: the given one, else the
    // preference sucursalId.
    QCoro::Task<std::optional<Venta>> getVentaById(qint64 id, std::optional<qint64> sucursalId = std::nullopt);
    // Posts the folio link unless existeFolioSistemaOrigen finds it registered; true when
    // posted or found. Throws Failure: "Timeout al enviar folio", "Error al subir el Documento
    // folio de la venta <noOrden>: <status> - <body>", a transport failure, a token that
    // cannot be renewed.
    QCoro::Task<bool> postFolioSistemaOrigen(DocumentoFoliosOrigen folio, QString noOrden);
    // True when the platform already holds this link: a link of the same platform sale with
    // the same ERP folio. False when it cannot tell (no sale id or ERP folio, a failed lookup).
    // Never throws.
    QCoro::Task<bool> existeFolioSistemaOrigen(DocumentoFoliosOrigen folio);
    // The platform's folio links of one sale: GET "DocumentoFoliosOrigen/GetByCorvaneId"
    // with "corvane_Id" and "documento" "R", 10 s. 200 with an array or object: found (an
    // empty array, an empty body or "null": none); 204 and 404: none; anything else: failed.
    // Never throws.
    QCoro::Task<FolioLookup> getFoliosByCorvaneId(qint64 corvaneId);

    // "yyyy-MM-dd HH:mm" of the date's own fields (no conversion).
    static QString formatDateTime(const QDateTime &value);
    // Query text of the items, form-encoded (a blank as "+", everything else but letters,
    // digits and "-._~" percent-encoded in UTF-8).
    static QString formQuery(const QList<std::pair<QString, QString>> &items);

private:
    struct Sent;
    QUrl directUrl(const QString &path, const QList<std::pair<QString, QString>> &query) const;
    // Sends with the stored token; renews it once (login) for a missing token or a 401/403
    // answer and sends again.
    QCoro::Task<Sent> sendAuthorized(HttpRequest request);
    QCoro::Task<std::optional<QString>> renewToken(QString *error);

    FirebirdBD *m_firebirdDB = nullptr;
    CorvaneErpBd *m_sqliteDB = nullptr;
    QString m_urlApi;
    std::unique_ptr<APICorvane> m_client;
};

} // namespace corvane
