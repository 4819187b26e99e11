/*
 * Brings ERP articles onto the platform and then into the local store. A registration reads the
 * article's ERP detail, makes sure its category and tags exist, and looks the article up on the
 * platform; that answer selects either the update path or the create path. Both paths end by
 * storing the article locally, so a failure on the platform side leaves the local copy untouched.
 * Errors travel as exceptions up to the single-article entry point, which turns them into a
 * message and an empty result. The batch entry point builds on that result and carries on after a
 * failed article.
 */
#include "state/article_registration.h"

#include "core/helpers/failure.h"
#include "core/log/debug_output.h"
#include "core/preferences/preferences.h"
#include "core/settings/utils.h"
#include "erp/api_velnor_service.h"
#include "platform/corvane_api_service.h"
#include "state/app_stores.h"
#include "state/snackbar_service.h"
#include "state/ui_state.h"
#include "store/firebird/firebird_bd.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/articulo_dao.h"

#include <algorithm>
#include <exception>

namespace corvane {

namespace {

// A missing URL reads as an empty one, so two images without a URL count as the same image.
QString urlOf(const Imagen &image) {
    return image.urlImagen.value_or(QString());
}

// The first type with an equal clave wins. No value means the tax cannot be linked to a platform
// type, and both callers then skip it.
std::optional<qint64> tipoIdOf(const std::vector<TipoImpuesto> &tipos, const std::optional<QString> &clave) {
    for (const TipoImpuesto &t : tipos)
        if (t.clave == clave)
            return t.id;
    return std::nullopt;
}

// The found record of a look-up; a failed look-up stops the registration.
template <typename T> std::optional<T> foundOrThrow(const PlatformLookup<T> &lookup) {
    if (lookup.failed())
        throw Failure(lookup.error);
    // An empty value here means the look-up worked and found nothing, which callers take as leave
    // to create the record.
    return lookup.value;
}

} // namespace

ArticleRegistration::ArticleRegistration(AppStores &stores, UiState &ui, SettingsRows &settings,
                                         SnackbarService &messages, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_ui(ui)
    , m_settings(settings)
    , m_messages(messages) {}

QCoro::Task<std::optional<Articulo>> ArticleRegistration::saveArtERP(std::optional<Articulo> articulo,
                                                                     std::shared_ptr<ApiVelnorService> service) {
    if (!articulo || !service)
        co_return std::nullopt;
    // Lives in this coroutine's frame, so the reference handed to register_ stays valid until the
    // await below finishes.
    CorvaneApiService api(&m_stores.firebird(), &m_stores.sqlite());
    try {
        Articulo saved = co_await register_(*articulo, service, api);
        co_return saved;
    } catch (const std::exception &failure) {
        const QString text = failureText(failure);
        DebugOutput::print(QStringLiteral("Error saving art to ERP: ") + text);
        m_messages.showCustomSnackBar(text, true, 4, SnackBarType::danger);
    }
    co_return std::nullopt;
}

// Three versions of the article meet here: a is the caller's and is what gets returned, d is the
// ERP's detail, and p further down is the platform's copy. Differences are found between d and p,
// and the results are written back into a.
QCoro::Task<Articulo> ArticleRegistration::register_(Articulo a, std::shared_ptr<ApiVelnorService> service,
                                                     CorvaneApiService &api) {
    const std::vector<TipoImpuesto> tipos = co_await api.getTipoImpuesto();
    const auto erp = co_await service->getArticuloByClave(a.clave.value_or(QString()));
    // Checked before the first save, so an article the ERP does not return leaves the platform
    // unchanged.
    if (!erp.result)
        throw Failure(QStringLiteral("Artículo no encontrado"));
    Articulo d = *erp.result;

    const std::optional<Categoria> categoria =
        foundOrThrow(co_await api.findCategoriaByClave(a.claveCategoria.value_or(QString())));
    // Only the first category is created, and only when the platform has none under the article's
    // claveCategoria.
    if (!categoria && a.categorias && !a.categorias->empty())
        co_await api.saveCategoriaCorvane(a.categorias->front());
    for (const Etiqueta &tag : a.etiquetas.value_or(std::vector<Etiqueta>{})) {
        const std::optional<Etiqueta> known =
            foundOrThrow(co_await api.findEtiquetaByClave(tag.claveEtiqueta.value_or(QString())));
        if (!known)
            co_await api.saveEtiquetaCorvane(tag);
    }
    // Decides between update and create. A failed look-up throws, so it cannot lead to a second
    // copy of an existing article.
    const std::optional<Articulo> platform = foundOrThrow(co_await api.findArtByClave(a.clave.value_or(QString())));

    if (platform) {
        const Articulo &p = *platform;
        // Taxes the platform's copy lacks.
        std::vector<ImpuestoArticulo> missing;
        // Taken by value because the type and article ids are filled in before the tax is queued.
        for (ImpuestoArticulo t : d.impuestosArticulos.value_or(std::vector<ImpuestoArticulo>{})) {
            const auto &mine = p.impuestosArticulos.value_or(std::vector<ImpuestoArticulo>{});
            const auto same =
                std::find_if(mine.begin(), mine.end(), [&](const ImpuestoArticulo &m) { return m.clave == t.clave; });
            // A platform tax without an id does not count as saved and is sent again.
            if (same != mine.end() && same->id)
                continue;
            t.tipoImpuestosId = tipoIdOf(tipos, t.clave);
            if (!t.tipoImpuestosId)
                continue;
            t.articuloId = p.id;
            missing.push_back(t);
        }
        for (ImpuestoArticulo t : missing) {
            const ImpuestoArticulo saved = co_await api.saveImpuestoArticulo(t, a.clave.value_or(QString()));
            t.id = saved.id;
            // The tax is saved on the platform either way; the returned article lists it only if
            // it already carried a tax list.
            if (a.impuestosArticulos)
                a.impuestosArticulos->push_back(t);
        }

        // Images: new on the ERP side, gone from it.
        const std::vector<Imagen> erpImages = d.imagenes.value_or(std::vector<Imagen>{});
        // Images are matched by URL. With u1 and u2 on the ERP and saved u2 and u3 on the
        // platform, u1 is added, u3 is removed and the merged list is u2, u1.
        const std::vector<Imagen> mineImages = p.imagenes.value_or(std::vector<Imagen>{});
        std::vector<Imagen> added;
        for (const Imagen &i : erpImages) {
            const bool known = std::any_of(mineImages.begin(), mineImages.end(),
                                           [&](const Imagen &m) { return urlOf(m) == urlOf(i) && m.id; });
            if (!known)
                added.push_back(i);
        }
        std::vector<Imagen> removed;
        for (const Imagen &m : mineImages) {
            const bool kept =
                std::any_of(erpImages.begin(), erpImages.end(), [&](const Imagen &i) { return urlOf(i) == urlOf(m); });
            if (!kept)
                removed.push_back(m);
        }
        // The article is saved again only when the image sets differ.
        if (!added.empty() || !removed.empty()) {
            std::vector<Imagen> merged = mineImages;
            merged.insert(merged.end(), added.begin(), added.end());
            std::erase_if(merged, [&](const Imagen &i) {
                return std::any_of(removed.begin(), removed.end(),
                                   [&](const Imagen &r) { return urlOf(r) == urlOf(i); });
            });
            // The platform's id, so the save updates its copy instead of creating a second one.
            Articulo withImages = a;
            withImages.id = p.id;
            withImages.imagenes = merged;
            co_await api.saveArtCorvane(withImages);
            a.imagenes = merged;
        }

        std::optional<ArticuloSimple> package;
        if (d.esPaquete == QStringLiteral("S") && d.articulosPaquete && !d.articulosPaquete->empty()) {
            package = co_await syncItemsPackage(*service, api, d, p);
            // The package record's stock replaces the ERP detail's, so the stock comparison below
            // works with the figures returned by the component sync.
            d.existencias = package->existencias.value_or(0.0);
            d.existenciaPublicaciones = package->existenciaPublicaciones;
            a.existencias = d.existencias;
            a.existenciaPublicaciones = package->existenciaPublicaciones;
        }

        // At most one price is carried, the first that is new or different. With L1 at 10 and L2
        // at 20 on the platform, and 10 and 25 on the ERP, the change is L2 at 25.
        std::optional<PrecioPublicacion> priceChange;
        const auto &myPrices = p.preciosPublicacion.value_or(std::vector<PrecioPublicacion>{});
        for (const PrecioPublicacion &row : d.preciosPublicacion.value_or(std::vector<PrecioPublicacion>{})) {
            const auto same = std::find_if(myPrices.begin(), myPrices.end(), [&](const PrecioPublicacion &m) {
                return m.claveListaPrecio == row.claveListaPrecio;
            });
            if (same == myPrices.end() || same->precio != row.precio) {
                PrecioPublicacion change;
                change.claveListaPrecio = row.claveListaPrecio.value_or(QString());
                change.precio = row.precio.value_or(0.0);
                priceChange = change;
                break;
            }
        }
        std::optional<ExistenciaPublicacion> stockChange;
        const auto &myStock = p.existenciaPublicaciones.value_or(std::vector<ExistenciaPublicacion>{});
        const auto &erpStock = d.existenciaPublicaciones.value_or(std::vector<ExistenciaPublicacion>{});
        // Rows are compared by warehouse only when the platform already has stock rows, and again
        // the first difference ends the search.
        if (!myStock.empty()) {
            for (const ExistenciaPublicacion &row : erpStock) {
                const auto same = std::find_if(myStock.begin(), myStock.end(), [&](const ExistenciaPublicacion &m) {
                    return m.claveAlmacen == row.claveAlmacen;
                });
                if (same == myStock.end() || same->existencia != row.existencia) {
                    ExistenciaPublicacion change;
                    change.claveAlmacen = row.claveAlmacen;
                    change.existencia = row.existencia;
                    stockChange = change;
                    break;
                }
            }
        } else if (package) {
            // A package with no stock rows on the platform always sends one: the first row of its
            // record, or 0 with an empty warehouse when the record has none.
            ExistenciaPublicacion change;
            change.claveAlmacen = erpStock.empty() ? QString() : erpStock.front().claveAlmacen.value_or(QString());
            change.existencia = erpStock.empty() ? 0.0 : erpStock.front().existencia.value_or(0.0);
            stockChange = change;
        }
        if (priceChange || stockChange) {
            ArticuloSimple push;
            // The platform's own company and branch take precedence; the session's fill in only
            // where they are absent.
            push.empresaId = p.empresaId ? p.empresaId : std::optional<qint64>(Preferences::empresaId());
            push.sucursalId = p.sucursalId ? p.sucursalId : std::optional<qint64>(Preferences::sucursalId());
            push.clave = p.clave;
            push.sku = p.sku;
            push.nombre = p.nombre;
            push.costoUnidad = p.costoUnidad;
            // Both lists are created empty, since the push_back calls below need a list to exist
            // and a side without a change is sent as an empty list.
            push.preciosPublicacion = std::vector<PrecioPublicacion>{};
            push.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{};
            if (priceChange) {
                push.diferenciaPrecio = true;
                push.preciosPublicacion->push_back(*priceChange);
            }
            if (stockChange) {
                push.diferenciaExistencia = true;
                push.existenciaPublicaciones->push_back(*stockChange);
            }
            // Without loaded settings an empty list is passed on, so the two look-ups below still
            // run.
            const QList<Config> configs = service->configs() ? *service->configs() : QList<Config>{};
            co_await api.procesarArticuloSimple(push, Utils::getValueByCfg(configs, QStringLiteral("BRANCH_ID")),
                                                Utils::getValueByCfg(configs, QStringLiteral("LISTA_PRECIO_ERP")));
        }
        // Comes after every platform call of the update path, so a local copy is written only once
        // they have all succeeded.
        co_await storeLocally(a);
        co_return a;
    }

    // Not on the platform yet: create it with its taxes.
    a.imagenes = d.imagenes;
    a.impuestosArticulos = d.impuestosArticulos;
    a.categorias = d.categorias;
    a.etiquetas = d.etiquetas;
    // The ERP's images, taxes, categories and tags have replaced the caller's by now. The taxes
    // need the id this call returns, so they are saved afterwards.
    const Articulo created = co_await api.saveArtCorvane(a);
    std::vector<ImpuestoArticulo> taxes;
    for (ImpuestoArticulo t : a.impuestosArticulos.value_or(std::vector<ImpuestoArticulo>{})) {
        t.tipoImpuestosId = tipoIdOf(tipos, t.clave);
        // Here a type id of 0 is treated like a missing one.
        if (!t.tipoImpuestosId || *t.tipoImpuestosId == 0)
            continue;
        t.articuloId = created.id;
        const ImpuestoArticulo saved = co_await api.saveImpuestoArticulo(t, a.clave.value_or(QString()));
        t.id = saved.id;
        taxes.push_back(t);
    }
    // Keeps just the taxes that were saved, with their new ids; those without a known type drop
    // out of the article.
    a.impuestosArticulos = taxes;
    a.id = created.id;
    // The package's stock figures go only into this copy, which is stored locally; the returned
    // article keeps its own. It is taken after the id is set, so the component sync receives the
    // new platform id.
    Articulo copy = a;
    if (a.esPaquete == QStringLiteral("S") && a.articulosPaquete && !a.articulosPaquete->empty()) {
        const ArticuloSimple record = co_await syncItemsPackage(*service, api, d, copy);
        copy.existencias = record.existencias.value_or(0.0);
        copy.existenciaPublicaciones = record.existenciaPublicaciones;
    }
    co_await storeLocally(copy);
    // Reached only for a created article; an update returns earlier without a message.
    m_messages.success(kRegistered);
    co_return a;
}

// Company and branch come from the session, not from the article. Both stores take a list, so the
// article is wrapped in a list of one, and the operating mode picks the store.
QCoro::Task<void> ArticleRegistration::storeLocally(Articulo articulo) {
    const qint64 empresa = Preferences::empresaId();
    const qint64 sucursal = Preferences::sucursalId();
    std::vector<Articulo> one(1, std::move(articulo));
    if (m_ui.useSyncService())
        co_await m_stores.firebird().syncArticulos(std::move(one), empresa, sucursal);
    else
        co_await m_stores.sqlite().articuloDao().syncFromVelnor(std::move(one), empresa, sucursal);
}

// The detail must hold a component list, as it is read without a test. It arrives by value, so ids
// written to its items do not reach the caller.
QCoro::Task<ArticuloSimple> ArticleRegistration::syncItemsPackage(ApiVelnorService &service, CorvaneApiService &api,
                                                                  Articulo detail, Articulo platform) {
    try {
        for (Articulo &item : *detail.articulosPaquete) {
            const std::optional<Articulo> known =
                foundOrThrow(co_await api.findArtByClave(item.clave.value_or(QString())));
            if (known) {
                item.id = known->id;
                continue;
            }
            // A component the platform lacks is fetched in full from the ERP, because the
            // package's item is not what gets saved. If the ERP has no such article, the sync
            // stops, but components already created stay.
            const auto erp = co_await service.getArticuloByClave(item.clave.value_or(QString()));
            if (!erp.result)
                throw Failure(QStringLiteral("Componente del paquete no encontrado en Velnor"));
            co_await api.saveArtCorvane(*erp.result);
        }
        // Runs only after the loop has gone through every component, since the alignment refers to
        // them.
        co_return co_await api.syncComponentesArticulosPaquete(detail, platform);
    } catch (const std::exception &failure) {
        DebugOutput::print(failureText(failure));
        // Logged here and thrown on unchanged, so saveArtERP can still show the original text.
        throw;
    }
}

QCoro::Task<bool> ArticleRegistration::saveMassive(std::shared_ptr<ApiVelnorService> service,
                                                   std::vector<Articulo> articulos) {
    // Stays true for an empty list, which therefore ends with the success message.
    bool all = true;
    for (Articulo a : articulos) {
        a.syncParcial = QStringLiteral("S");
        // Awaited one by one. A failed article shows its own message and the loop goes on with the
        // next, so the summary comes on top of those messages.
        const std::optional<Articulo> saved = co_await saveArtERP(a, service);
        if (!saved)
            all = false;
    }
    if (all)
        m_messages.success(kAllSaved);
    else
        m_messages.danger(kSomeFailed);
    co_return all;
}

} // namespace corvane
