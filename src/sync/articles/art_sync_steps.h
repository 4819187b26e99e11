#pragma once

#include "records/articulo.h"
#include "records/categoria.h"
#include "records/componente_articulo.h"
#include "records/etiqueta.h"
#include "records/tipo_impuesto.h"
#include "sync/articles/art_sync_profile.h"
#include "sync/job/cancellation_token.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace corvane {

class ApiVelnorService;
class ArtSyncStore;
class CorvaneApiService;

// The steps of one article pass, over the clients and the store that the pass started with:
// categories and tags, one list of ERP articles (a page or the packages), the alignment of a
// platform article with the ERP, package components, deleted articles and the local pages of
// partial mode. The desktop engine and the background task run the same steps; the profile
// tells their log titles and keys and the few places where they differ.
//
// Every step runs on the event loop, one call at a time, each call awaited before the next.
// The token (absent: no checkpoints) is tested between calls; a cancellation always leaves a
// step as CancelledSyncException, never as a failure of the step.
//
// The object must outlive the tasks it starts; the store must outlive the object.
class ArtSyncSteps {
public:
    template <typename T> struct Saved {
        int nuevas = 0;            // stored locally for the first time
        std::vector<T> plataforma; // the platform's records, in the ERP's order
    };

    // A platform look-up that failed (time-out, error status, unreadable answer) while a record
    // was being brought in line: the record is skipped for this pass, never created again.
    class LookupFailed : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    ArtSyncSteps(const ArtSyncProfile &profile, ArtSyncStore *store, std::shared_ptr<CorvaneApiService> platform,
                 std::shared_ptr<ApiVelnorService> erp, std::shared_ptr<CancellationToken> token);

    const ArtSyncProfile &profile() const { return *m_profile; }

    // The ERP's categories (tags) looked up on the platform, created there when missing and
    // stored locally. Without `checkpoints` the token is not tested (the background variant).
    QCoro::Task<Saved<Categoria>> guardarCategorias(std::vector<Categoria> categorias, bool checkpoints = true);
    QCoro::Task<Saved<Etiqueta>> guardarEtiquetas(std::vector<Etiqueta> etiquetas, bool checkpoints = true);

    // One list of ERP articles (a page, or the packages when `page` is absent): each created on
    // the platform or brought in line there, and upserted locally. The number of new local rows.
    QCoro::Task<int> guardarArts(std::vector<Articulo> articulos, const std::vector<Categoria> &categorias,
                                 const std::vector<Etiqueta> &etiquetas, std::optional<int> page);

    // Brings the platform twin `twin` of `articulo` in line with its ERP record `erp` (taxes,
    // images, category, tags, package components). May set the package's estimated stock in
    // `erp`. True when the twin is in line. Throws LookupFailed when the platform's component
    // list of a package cannot be read.
    QCoro::Task<bool> syncChangesArticulos(const Articulo &articulo, Articulo &erp, std::optional<Articulo> twin,
                                           const std::vector<Categoria> &categorias,
                                           const std::vector<Etiqueta> &etiquetas);
    // Rebuilds the component list of the package on the platform and estimates its stock into
    // `erp` when the platform stored the list. Throws LookupFailed when the platform's current
    // list cannot be read.
    QCoro::Task<> syncComponentPackage(const Articulo &articulo, Articulo &erp, Articulo twin);

    // Deletes the articles on the platform and marks them deleted locally; the number of the
    // list's articles marked deleted locally (earlier or now). Failures of one article are
    // logged and end only that article.
    QCoro::Task<int> deleteArticulos(std::vector<Articulo> articulos,
                                     std::optional<std::vector<Articulo>> artExistServer = std::nullopt);

    // One page (from 1) of 100 local articles chosen for partial synchronisation; none when the
    // page is empty. Throws "Error al obtener artículos para sync parcial: ..." on a failed read.
    QCoro::Task<std::optional<std::vector<Articulo>>> getArticulosParciales(int page);

private:
    template <typename Traits>
    QCoro::Task<Saved<typename Traits::Record>> guardarCatalogo(std::vector<typename Traits::Record> records,
                                                                bool checkpoints);

    // What the articles of one list leave for its end.
    struct ListRun {
        std::vector<Articulo> batch;     // upserted locally in one write
        int count = 0;                   // new local rows already written one by one
        std::optional<QString> progress; // the progress row's value, not written yet
    };
    // Each article of a list of guardarArts, up to its local upsert (see ListRun).
    QCoro::Task<> guardarEach(std::vector<Articulo> &articulos, const std::vector<Categoria> &categorias,
                              const std::vector<Etiqueta> &etiquetas, std::optional<int> page, ListRun &run);
    // syncChangesArticulos; true when a failed platform look-up made it skip the article.
    QCoro::Task<bool> alignOrSkip(const Articulo &articulo, Articulo &erp, std::optional<Articulo> twin,
                                  const std::vector<Categoria> &categorias, const std::vector<Etiqueta> &etiquetas);
    // The component list rebuilt from the ERP record and the platform's current list; none
    // when the platform did not store it.
    QCoro::Task<std::optional<std::vector<ComponenteArticulo>>>
    sendComponents(const Articulo &articulo, const Articulo &erp, const Articulo &twin,
                   std::optional<std::vector<ComponenteArticulo>> platformList);
    // The package's stock estimated from the ERP stock of its components, written into `erp`.
    QCoro::Task<> estimatePackageStock(Articulo &erp, std::vector<ComponenteArticulo> componentes);
    // The platform's components of the package, and whether they differ from the ERP's.
    struct PackageState {
        std::vector<ComponenteArticulo> platformList;
        bool changed = false;
    };
    QCoro::Task<PackageState> packageState(const Articulo &erp, const Articulo &twin);
    // The platform's component list of the package; throws LookupFailed (logged) when it
    // cannot be read.
    QCoro::Task<std::vector<ComponenteArticulo>> platformComponents(const Articulo &twin);

    void checkpoint() const;
    bool cancelled() const { return m_token && m_token->isCancelled(); }

    const ArtSyncProfile *m_profile;
    ArtSyncStore *m_store;
    std::shared_ptr<CorvaneApiService> m_platform;
    std::shared_ptr<ApiVelnorService> m_erp;
    std::shared_ptr<CancellationToken> m_token;
};

} // namespace corvane
