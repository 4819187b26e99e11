// Bringing a platform article in line with its ERP record, and the components and estimated
// stock of a package.
#include "sync/articles/art_sync_steps.h"

#include "core/helpers/general_helpers.h"
#include "core/log/debug_output.h"
#include "erp/api_velnor_service.h"
#include "platform/corvane_api_service.h"
#include "sync/articles/sync_failure_text.h"
#include "sync/job/cancelled_sync_exception.h"

#include <algorithm>

namespace corvane {

namespace {

// A package flagged "S" with an absent or empty component list counts as having none: its platform
// list is then not read and its stock is not estimated.
bool hasComponents(const Articulo &erp) {
    return erp.esPaquete == QLatin1String("S") && erp.articulosPaquete && !erp.articulosPaquete->empty();
}

// Gives a reference to the held list, or to one shared empty list per element type, so nothing is
// copied. The reference is good only while the optional stays unchanged, which is why callers copy
// the list before they assign a longer one to the same field.
template <typename T> const std::vector<T> &orEmpty(const std::optional<std::vector<T>> &list) {
    static const std::vector<T> empty;
    return list ? *list : empty;
}

// Here existencias carries the quantity of the component inside one package, not its stock: a
// component with cantidadPaquete 3 gives existencias 3.0, and one without a quantity gives 0.0.
// The comparison, the sending and the stock estimate all read it that way.
ComponenteArticulo componentOf(const Articulo &component) {
    return ComponenteArticulo{
        .id = component.id,
        .clave = component.clave,
        .sku = component.sku,
        .nombre = component.nombre,
        .precio = component.precioBase,
        .existencias = component.cantidadPaquete.value_or(0.0),
        .variante = component.tieneVariante,
    };
}

} // namespace

// New taxes are sent one by one as soon as they are known; images, category and tags are gathered
// in the twin and go out in one save; components follow in a call of their own. The result is true
// when no save was needed or the save succeeded. A refused component list is logged but does not
// turn it false.
QCoro::Task<bool> ArtSyncSteps::syncChangesArticulos(const Articulo &articulo, Articulo &erp,
                                                     std::optional<Articulo> twinFound,
                                                     const std::vector<Categoria> &categorias,
                                                     const std::vector<Etiqueta> &etiquetas) {
    if (!twinFound || !m_platform) {
        AppLogger::instance().log(LogLevel::error, QStringLiteral("PARÁMETROS NO VÁLIDOS PARA syncChangesArticulos"),
                                  m_profile->title, m_profile->invalidKey);
        co_return false;
    }
    Articulo twin = std::move(*twinFound);
    const QString twinKey = twin.clave.value_or(QString());
    checkpoint();

    // Taxes: an ERP tax that the twin does not hold with an id is new for the platform.
    std::vector<ImpuestoArticulo> nuevos;
    if (erp.impuestosArticulos) {
        for (ImpuestoArticulo &impuesto : *erp.impuestosArticulos) {
            const std::vector<ImpuestoArticulo> &held = orEmpty(twin.impuestosArticulos);
            auto match = std::find_if(held.begin(), held.end(),
                                      [&](const ImpuestoArticulo &m) { return m.clave == impuesto.clave; });
            // A tax held with an id is settled. One held without an id falls through and is sent
            // as new, reusing what the twin knows of it.
            if (match != held.end() && match->id)
                continue;
            const bool found = match != held.end();
            // Any match that gets this far has no id, so impuesto.id ends empty in both cases. The
            // type id and the factor come from the twin's entry when there is one and are emptied
            // otherwise. The ERP article itself is changed here, not a copy.
            impuesto.articuloId = twin.id;
            impuesto.tipoImpuestosId = found ? match->tipoImpuestosId : std::nullopt;
            impuesto.id = found ? match->id : std::nullopt;
            impuesto.tipoFactor = found ? match->tipoFactor : std::nullopt;
            nuevos.push_back(impuesto);
        }
    }
    if (!nuevos.empty()) {
        checkpoint();
        for (const ImpuestoArticulo &impuesto : nuevos) {
            checkpoint();
            co_await m_platform->saveImpuestoArticulo(impuesto, twinKey);
        }
    }

    // Images: the ERP images whose address the twin does not hold with an id.
    bool imagesChanged = false;
    std::vector<Imagen> nuevasImagenes;
    for (const Imagen &imagen : orEmpty(erp.imagenes)) {
        const std::vector<Imagen> &held = orEmpty(twin.imagenes);
        // The address alone is not enough: a twin image with the same address but no id still
        // counts as missing.
        const bool known = std::any_of(held.begin(), held.end(), [&](const Imagen &h) {
            return h.urlImagen == imagen.urlImagen && h.id.has_value();
        });
        if (!known)
            nuevasImagenes.push_back(imagen);
    }
    if (!nuevasImagenes.empty()) {
        // The save gets the twin's images followed by the new ones, so two held and one new make a
        // list of three.
        std::vector<Imagen> imagenes = orEmpty(twin.imagenes);
        imagenes.insert(imagenes.end(), nuevasImagenes.begin(), nuevasImagenes.end());
        twin.imagenes = std::move(imagenes);
        imagesChanged = true;
    } else {
        twin.imagenes = std::vector<Imagen>{}; // a save then sends no image
    }

    // Category: the platform category of the ERP key, when the twin lacks it.
    bool categoryChanged = false;
    const QString claveCategoria = erp.claveCategoria.value_or(QString());
    // A category without a key never matches, not even when the ERP article has no key and the
    // search text is empty.
    auto categoria = std::find_if(categorias.begin(), categorias.end(), [&](const Categoria &c) {
        return c.claveCategoria.has_value() && *c.claveCategoria == claveCategoria;
    });
    if (categoria != categorias.end()) {
        const std::vector<Categoria> &held = orEmpty(twin.categorias);
        const bool known = std::any_of(held.begin(), held.end(), [&](const Categoria &c) {
            return c.claveCategoria == categoria->claveCategoria;
        });
        if (!known) {
            // held refers into twin.categorias, so the list is copied, extended and moved back.
            // Categories are only added: a twin in A whose ERP key is B is saved with A and B.
            std::vector<Categoria> updated = held;
            updated.push_back(*categoria);
            twin.categorias = std::move(updated);
            categoryChanged = true;
        }
    }

    // Tags: the platform tags of the ERP keys that the twin lacks.
    bool tagsChanged = false;
    if (erp.clavesEtiqueta) {
        for (const QString &clave : *erp.clavesEtiqueta) {
            auto etiqueta = std::find_if(etiquetas.begin(), etiquetas.end(), [&](const Etiqueta &e) {
                return e.claveEtiqueta.has_value() && *e.claveEtiqueta == clave;
            });
            // A key without a platform record, for example because its lookup failed earlier in
            // the pass, is left for a later pass.
            if (etiqueta == etiquetas.end())
                continue;
            // The twin's tags are read afresh for every key, so a key that the ERP lists twice is
            // already known the second time and is added once.
            const std::vector<Etiqueta> &held = orEmpty(twin.etiquetas);
            const bool known = std::any_of(held.begin(), held.end(), [&](const Etiqueta &e) {
                return e.claveEtiqueta == etiqueta->claveEtiqueta;
            });
            if (!known) {
                std::vector<Etiqueta> updated = held;
                updated.push_back(*etiqueta);
                twin.etiquetas = std::move(updated);
                tagsChanged = true;
            }
        }
    }

    // Package: the platform's twin never carries its components, so they are read from the
    // platform's component list; a package is changed only when that list differs.
    bool packageChanged = false;
    std::optional<std::vector<ComponenteArticulo>> platformList;
    if (hasComponents(erp)) {
        // When the component list cannot be read this throws, before the article is saved. The
        // list read here is kept for sendComponents, which then needs no second request.
        PackageState state = co_await packageState(erp, twin);
        packageChanged = state.changed;
        platformList = std::move(state.platformList);
    }

    // Taxes do not count as a change here because they have been sent already. The package stock
    // is still estimated, since it depends on the stock of the components, which can move while
    // the package stays the same.
    if (!imagesChanged && !categoryChanged && !tagsChanged && !packageChanged) {
        if (hasComponents(erp)) {
            std::vector<ComponenteArticulo> componentes;
            for (const Articulo &component : *erp.articulosPaquete)
                componentes.push_back(componentOf(component));
            co_await estimatePackageStock(erp, std::move(componentes));
        }
        co_return true;
    }

    bool saved = false;
    try {
        checkpoint();
        co_await m_platform->saveArtCorvane(twin);
        // A cancel has to leave as a cancel; the general handler below would turn it into a failed
        // save.
        saved = true;
    } catch (const CancelledSyncException &) {
        throw;
    } catch (...) {
        DebugOutput::print(syncFailureText(std::current_exception()));
    }
    // After a failed save neither the components nor the stock estimate are attempted.
    if (!saved) {
        logUnderBoth(*m_profile, LogLevel::error,
                     QStringLiteral("ERROR AL ACTUALIZAR ARTÍCULO ") + articleKeyText(articulo.clave) +
                         QStringLiteral(" EN CORVANE"),
                     articulo.clave);
        co_return false;
    }

    if (packageChanged) {
        checkpoint();
        // An empty result means that the platform refused the list; the ERP record then keeps the
        // stock it came with.
        std::optional<std::vector<ComponenteArticulo>> sent =
            co_await sendComponents(articulo, erp, twin, std::move(platformList));
        if (sent)
            co_await estimatePackageStock(erp, std::move(*sent));
    } else if (hasComponents(erp)) {
        std::vector<ComponenteArticulo> componentes;
        for (const Articulo &component : *erp.articulosPaquete)
            componentes.push_back(componentOf(component));
        co_await estimatePackageStock(erp, std::move(componentes));
    }
    co_return true;
}

// Compares in both directions. The first loop finds ERP components that the platform lacks or
// holds in another quantity, the second finds platform components that the ERP dropped. With A x2
// and B x1 on the platform and only A x2 in the ERP, the first loop sees no change and the second
// reports B.
QCoro::Task<ArtSyncSteps::PackageState> ArtSyncSteps::packageState(const Articulo &erp, const Articulo &twin) {
    PackageState state;
    state.platformList = co_await platformComponents(twin);
    const std::vector<Articulo> &componentes = orEmpty(erp.articulosPaquete);
    for (const Articulo &component : componentes) {
        auto held = std::find_if(state.platformList.begin(), state.platformList.end(),
                                 [&](const ComponenteArticulo &p) { return p.clave == component.clave && p.id; });
        // A missing quantity is compared as 0.0 on both sides, so an absent one and an explicit
        // zero are equal.
        if (held == state.platformList.end() ||
            held->existencias.value_or(0.0) != component.cantidadPaquete.value_or(0.0))
            state.changed = true;
    }
    for (const ComponenteArticulo &held : state.platformList) {
        const bool wanted = std::any_of(componentes.begin(), componentes.end(),
                                        [&](const Articulo &c) { return c.clave == held.clave; });
        if (!wanted)
            state.changed = true;
    }
    co_return state;
}

QCoro::Task<std::vector<ComponenteArticulo>> ArtSyncSteps::platformComponents(const Articulo &twin) {
    const QString twinKey = twin.clave.value_or(QString());
    PlatformLookup<std::vector<ComponenteArticulo>> lookup =
        co_await m_platform->findComponentesByArticuloId(twin.id.value_or(0), twinKey);
    if (lookup.failed()) {
        // Read as "no components", the whole list would be sent again as new.
        const QString message = QStringLiteral("NO SE PUDIERON CONSULTAR LOS COMPONENTES DEL PAQUETE ") +
                                articleKeyText(twin.clave) +
                                QStringLiteral(" EN CORVANE, SE OMITE EN ESTA SINCRONIZACIÓN: ") + lookup.error;
        logUnderBoth(*m_profile, LogLevel::error, message, twin.clave);
        // Neither caller in this file catches this, so nothing of the package is sent after an
        // unreadable list.
        throw LookupFailed(message.toStdString());
    }
    // An answer without a value is a real empty list, not a failure: all ERP components are then
    // new.
    co_return lookup.value.value_or(std::vector<ComponenteArticulo>{});
}

// For a caller that has not read the platform's list: passing no list makes sendComponents read it
// first.
QCoro::Task<> ArtSyncSteps::syncComponentPackage(const Articulo &articulo, Articulo &erp, Articulo twin) {
    std::optional<std::vector<ComponenteArticulo>> sent = co_await sendComponents(articulo, erp, twin, std::nullopt);
    if (sent)
        co_await estimatePackageStock(erp, std::move(*sent));
}

// Sends the complete wanted list, not only the differences. With A x2 and B x1 held on the
// platform with ids, and A x3 and C x1 in the ERP, it sends C x1 and A x3, and B is left out. It
// returns the list that was sent, or nothing when the platform refused it.
QCoro::Task<std::optional<std::vector<ComponenteArticulo>>>
ArtSyncSteps::sendComponents(const Articulo &articulo, const Articulo &erp, const Articulo &twin,
                             std::optional<std::vector<ComponenteArticulo>> platformList) {
    const ArtSyncProfile &desktop = ArtSyncProfile::desktop();
    const qint64 twinId = twin.id.value_or(0);
    const QString twinKey = twin.clave.value_or(QString());
    std::vector<ComponenteArticulo> platform;
    // Only an absent list causes a read; a list that is present but empty is taken as the
    // platform's answer.
    if (platformList)
        platform = std::move(*platformList);
    else
        platform = co_await platformComponents(twin);

    const std::vector<Articulo> &componentes = orEmpty(erp.articulosPaquete);
    // These point into the ERP record's component list, which is const here and outlives the loop
    // that reads them.
    std::vector<const Articulo *> nuevos;
    for (const Articulo &component : componentes) {
        const bool held = std::any_of(platform.begin(), platform.end(), [&](const ComponenteArticulo &p) {
            return p.clave == component.clave && p.id.has_value();
        });
        if (!held)
            nuevos.push_back(&component);
    }
    std::vector<ComponenteArticulo> kept;
    for (ComponenteArticulo &held : platform) {
        auto match = std::find_if(componentes.begin(), componentes.end(),
                                  [&](const Articulo &c) { return c.clave == held.clave; });
        if (match == componentes.end())
            continue;
        // A kept component holds on to the platform's id and other fields and takes only its
        // quantity from the ERP, 0.0 when that is missing.
        held.existencias = match->cantidadPaquete.value_or(0.0);
        kept.push_back(held);
    }

    std::vector<ComponenteArticulo> list;
    if (!nuevos.empty()) {
        checkpoint();
        for (const Articulo *component : nuevos) {
            checkpoint();
            list.push_back(componentOf(*component));
        }
    }
    list.insert(list.end(), kept.begin(), kept.end());

    checkpoint();
    const bool stored = co_await m_platform->saveComponentesArticulo(list, twinId, twinKey);
    if (!stored) {
        logUnderBoth(desktop, LogLevel::error,
                     QStringLiteral("ERROR AL ACTUALIZAR COMPONENTES DEL PAQUETE ") + articleKeyText(articulo.clave) +
                         QStringLiteral(" EN CORVANE"),
                     articulo.clave);
        co_return std::nullopt;
    }
    logUnderBoth(desktop, LogLevel::info,
                 QStringLiteral("COMPONENTES DEL PAQUETE ") + articleKeyText(articulo.clave) +
                     QStringLiteral(" ACTUALIZADOS EN CORVANE"),
                 articulo.clave);
    co_return list;
}

// Reads each component from the ERP, pairs its stock with the quantity needed per package and
// writes the resulting number of packages into the ERP record. The caller's object is changed, so
// later steps see the estimate instead of the stock that was downloaded.
QCoro::Task<> ArtSyncSteps::estimatePackageStock(Articulo &erp, std::vector<ComponenteArticulo> componentes) {
    const ArtSyncProfile &desktop = ArtSyncProfile::desktop();
    checkpoint();
    if (!m_erp)
        co_return;
    std::vector<Articulo> estimate;
    for (const ComponenteArticulo &component : componentes) {
        ErpResult<std::optional<Articulo>> found =
            co_await m_erp->getArticuloByClave(component.clave.value_or(QString()));
        // An error counts only when no article came with it; an answer with both is used.
        if (found.failed() && !found.result) {
            logPass(desktop, LogLevel::error,
                    QStringLiteral("ERROR AL OBTENER DETALLES DEL ARTÍCULO ") + articleKeyText(component.clave) +
                        QStringLiteral(" DE VELNOR PARA DIFERIR INVENTARIO: ") + found.error.value_or(QString()));
            continue;
        }
        if (!found.result)
            continue; // unknown to the ERP: left out
        Articulo stock = std::move(*found.result);
        // The article brings its stock from the ERP, and the quantity per package comes from the
        // list, where existencias holds it.
        stock.cantidadPaquete = component.existencias;
        estimate.push_back(std::move(stock));
    }
    checkpoint();
    // When no component could be read there is nothing to estimate from, and the record's stock is
    // left as it was.
    if (estimate.empty())
        co_return;
    const qint64 packages = GeneralHelpers::calculateEstimatedPackageExistence(estimate);
    checkpoint();
    erp.existencias = double(packages);
    ExistenciaPublicacion entry;
    bool found = false;
    if (erp.existenciaPublicaciones) {
        for (const ExistenciaPublicacion &e : *erp.existenciaPublicaciones) {
            // The row without a warehouse is the one that stands for the package as a whole. The
            // first such row is reused with its other fields; without one, a row holding only the
            // article key is made.
            if (!e.claveAlmacen) {
                entry = e;
                found = true;
                break;
            }
        }
    }
    if (!found)
        entry = ExistenciaPublicacion{.claveArticulo = erp.clave};
    entry.existencia = double(packages);
    // The other rows are replaced, not joined. Two warehouse rows and one general row, with an
    // estimate of 4, become the general row alone with existencia 4.0.
    std::vector<ExistenciaPublicacion> only;
    only.push_back(std::move(entry));
    erp.existenciaPublicaciones = std::move(only);
}

} // namespace corvane
