// One list of ERP articles: looked up locally, on the platform and in the ERP, then created on
// the platform or brought in line there, and upserted locally.
#include "sync/articles/art_sync_steps.h"

#include "core/helpers/failure.h"
#include "core/log/debug_output.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "erp/api_velnor_service.h"
#include "platform/corvane_api_service.h"
#include "sync/articles/art_sync_store.h"
#include "sync/articles/sync_failure_text.h"
#include "sync/job/cancelled_sync_exception.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace corvane {

namespace {

const QString kProgressRow = QStringLiteral("PUNTERO_ARTICULO_SYNC");

// The ERP taxes given the platform's tax type of their SAT key; those without one are dropped.
void mapTaxTypes(Articulo &erp, const std::vector<TipoImpuesto> &tipos) {
    if (!erp.impuestosArticulos || erp.impuestosArticulos->empty())
        return;
    std::vector<ImpuestoArticulo> mapped;
    for (ImpuestoArticulo impuesto : *erp.impuestosArticulos) {
        auto tipo =
            std::find_if(tipos.begin(), tipos.end(), [&](const TipoImpuesto &t) { return t.clave == impuesto.clave; });
        impuesto.tipoImpuestosId = tipo != tipos.end() ? tipo->id : std::nullopt;
        if (impuesto.tipoImpuestosId.value_or(0) != 0)
            mapped.push_back(std::move(impuesto));
    }
    erp.impuestosArticulos = std::move(mapped);
}

} // namespace

ArtSyncSteps::ArtSyncSteps(const ArtSyncProfile &profile, ArtSyncStore *store,
                           std::shared_ptr<CorvaneApiService> platform, std::shared_ptr<ApiVelnorService> erp,
                           std::shared_ptr<CancellationToken> token)
    : m_profile(&profile)
    , m_store(store)
    , m_platform(std::move(platform))
    , m_erp(std::move(erp))
    , m_token(std::move(token)) {}

void ArtSyncSteps::checkpoint() const {
    if (m_token)
        m_token->throwIfCancelled();
}

QCoro::Task<int> ArtSyncSteps::guardarArts(std::vector<Articulo> articulos, const std::vector<Categoria> &categorias,
                                           const std::vector<Etiqueta> &etiquetas, std::optional<int> page) {
    if (!m_platform || !m_erp) {
        logPass(*m_profile, LogLevel::error, QStringLiteral("API SERVICES NO INICIALIZADOS"));
        co_return 0;
    }
    if (articulos.empty())
        co_return 0;

    const qint64 empresaId = Preferences::empresaId();
    const qint64 sucursalId = Preferences::sucursalId();
    ListRun run;
    std::exception_ptr failure;
    try {
        co_await guardarEach(articulos, categorias, etiquetas, page, run);
    } catch (...) {
        failure = std::current_exception();
    }
    // The progress row holds the position of the last article that got past the ERP look-up.
    // In the program's own SQLite store nothing reads it while the list runs, so there it is
    // written once when the list is left, however it is left, instead of once per article.
    if (run.progress && !m_store->isFirebird()) {
        std::exception_ptr writeFailure;
        try {
            co_await m_store->saveSetting(kProgressRow, *run.progress, empresaId, sucursalId);
        } catch (...) {
            writeFailure = std::current_exception();
        }
        // What ended the list is what the caller hears about, not a failed write of the row.
        if (writeFailure && !failure)
            failure = writeFailure;
    }
    if (failure)
        std::rethrow_exception(failure);

    checkpoint();
    const int inserted = co_await m_store->syncArticulos(std::move(run.batch), empresaId, sucursalId);
    co_return run.count + inserted;
}

QCoro::Task<> ArtSyncSteps::guardarEach(std::vector<Articulo> &articulos, const std::vector<Categoria> &categorias,
                                        const std::vector<Etiqueta> &etiquetas, std::optional<int> page, ListRun &run) {
    const qint64 empresaId = Preferences::empresaId();
    const qint64 sucursalId = Preferences::sucursalId();
    checkpoint();
    const std::vector<TipoImpuesto> tipos = co_await m_platform->getTipoImpuesto();
    checkpoint();

    // Whether each article is held locally, read for the whole list at once. A key that comes
    // again in the list is read when its turn comes: the list may have written its row by then.
    QStringList claves;
    claves.reserve(qsizetype(articulos.size()));
    for (const Articulo &articulo : articulos)
        claves.append(articulo.clave.value_or(QString()));
    const std::vector<bool> held = co_await m_store->hasArticulos(claves, sucursalId, empresaId, false);
    QSet<QString> met;

    for (std::size_t index = 0; index < articulos.size(); ++index) {
        Articulo &articulo = articulos[index];
        articulo.empresaApiId = empresaId;
        articulo.sucursalApiId = sucursalId;
        const QString clave = articulo.clave.value_or(QString());

        checkpoint();
        bool hasLocal = false;
        if (index < held.size() && !met.contains(clave))
            hasLocal = held[index];
        else
            hasLocal = co_await m_store->hasArticulo(clave, sucursalId, empresaId, false);
        met.insert(clave);
        checkpoint();
        std::optional<Articulo> twin;
        if (m_platform->client()) {
            PlatformLookup<Articulo> found = co_await m_platform->findArtByClave(clave);
            if (found.failed()) {
                // Unknown whether the platform has it: creating it could make a second copy.
                logUnderBoth(*m_profile, LogLevel::error,
                             QStringLiteral("NO SE PUDO CONSULTAR EL ARTÍCULO ") + articleKeyText(articulo.clave) +
                                 QStringLiteral(" EN CORVANE, SE OMITE EN ESTA SINCRONIZACIÓN: ") + found.error,
                             articulo.clave);
                continue;
            }
            twin = std::move(found.value);
        }
        checkpoint();
        ErpResult<std::optional<Articulo>> detail = co_await m_erp->getArticuloByClave(clave);

        if (detail.failed() && !detail.result) {
            logUnderBoth(*m_profile, LogLevel::error,
                         QStringLiteral("ERROR AL OBTENER DETALLES DEL ARTÍCULO ") + articleKeyText(articulo.clave) +
                             QStringLiteral(" DE VELNOR: ") + detail.error.value_or(QString()) +
                             QStringLiteral(", POSIBLEMENTE FUE ELIMINADO O NO EXISTE"),
                         articulo.clave);
            // Only the ERP's own refusal of the product query means the article is gone from
            // the ERP; a failure without such an answer (time-out, transport, HTTP status,
            // a failed follow-up query) deletes nothing.
            if (detail.erpRefusedQuery()) {
                std::optional<std::vector<Articulo>> twins;
                if (twin) {
                    twins.emplace();
                    twins->push_back(*twin);
                }
                std::vector<Articulo> gone;
                gone.push_back(articulo);
                co_await deleteArticulos(std::move(gone), std::move(twins));
            }
            continue;
        }

        if (!m_profile->background) {
            run.progress = QString::number(page ? qint64(*page) * 100 + qint64(index) : 1 + qint64(index));
            // The Firebird store is shared with the external service, which may follow the
            // pass by this row: there it moves with each article.
            if (m_store->isFirebird())
                co_await m_store->saveSetting(kProgressRow, *run.progress, empresaId, sucursalId);
        }

        if (!detail.result)
            continue; // the ERP has no product with that key
        Articulo erp = std::move(*detail.result);
        if (Configuration::syncParcial())
            erp.syncParcial = QStringLiteral("S");

        if (hasLocal) {
            const bool skipped = co_await alignOrSkip(articulo, erp, std::move(twin), categorias, etiquetas);
            if (!skipped)
                run.batch.push_back(std::move(erp));
            checkpoint();
            continue;
        }

        mapTaxTypes(erp, tipos);

        if (twin) {
            checkpoint();
            const bool skipped = co_await alignOrSkip(articulo, erp, std::move(twin), categorias, etiquetas);
            if (skipped)
                continue;
            // The background variant stores the article as its page delivered it.
            run.batch.push_back(m_profile->background ? articulo : std::move(erp));
            continue;
        }

        // Nobody has it: create it on the platform.
        articulo.id.reset();
        logUnderBothArticleFirst(*m_profile, LogLevel::info,
                                 QStringLiteral("NUEVO ARTICULO SINCRONIZADO: ") + articleKeyText(articulo.clave) +
                                     QStringLiteral(" - ") + articleKeyText(articulo.nombre),
                                 articulo.clave);
        articulo.imagenes = erp.imagenes;
        articulo.impuestosArticulos = erp.impuestosArticulos;
        articulo.preciosPublicacion = erp.preciosPublicacion;
        articulo.existenciaPublicaciones = erp.existenciaPublicaciones;
        std::vector<Categoria> suCategoria;
        const QString claveCategoria = erp.claveCategoria.value_or(QString());
        auto categoria = std::find_if(categorias.begin(), categorias.end(), [&](const Categoria &c) {
            return c.claveCategoria.has_value() && *c.claveCategoria == claveCategoria;
        });
        if (categoria != categorias.end())
            suCategoria.push_back(*categoria);
        articulo.categorias = std::move(suCategoria);
        std::vector<Etiqueta> susEtiquetas;
        if (erp.clavesEtiqueta) {
            for (const QString &claveEtiqueta : *erp.clavesEtiqueta) {
                auto etiqueta = std::find_if(etiquetas.begin(), etiquetas.end(), [&](const Etiqueta &e) {
                    return e.claveEtiqueta.has_value() && *e.claveEtiqueta == claveEtiqueta;
                });
                if (etiqueta != etiquetas.end())
                    susEtiquetas.push_back(*etiqueta);
            }
        }
        articulo.etiquetas = std::move(susEtiquetas);
        logUnderBoth(*m_profile, LogLevel::info,
                     QStringLiteral("ENVIANDO ARTICULO A CORVANE: ") + articleKeyText(articulo.clave) +
                         QStringLiteral(" - ") + articleKeyText(articulo.nombre),
                     articulo.clave);

        std::optional<Articulo> created;
        try {
            checkpoint();
            Articulo saved = co_await m_platform->saveArtCorvane(articulo);
            created = std::move(saved);
        } catch (const CancelledSyncException &) {
            throw;
        } catch (...) {
            DebugOutput::print(syncFailureText(std::current_exception()));
        }
        if (!created) {
            logUnderBoth(*m_profile, LogLevel::error,
                         QStringLiteral("ERROR AL GUARDAR ARTÍCULO ") + articleKeyText(articulo.clave) +
                             QStringLiteral(" EN CORVANE"),
                         articulo.clave);
            continue;
        }

        if (articulo.impuestosArticulos) {
            for (ImpuestoArticulo &impuesto : *articulo.impuestosArticulos)
                impuesto.articuloId = created->id;
            checkpoint();
            for (const ImpuestoArticulo &impuesto : *articulo.impuestosArticulos) {
                checkpoint();
                co_await m_platform->saveImpuestoArticulo(impuesto, clave);
            }
        }

        // A new package gets its components at once, and its stock estimated from them.
        if (erp.esPaquete == QLatin1String("S") && erp.articulosPaquete && !erp.articulosPaquete->empty()) {
            checkpoint();
            bool skipped = false;
            try {
                co_await syncComponentPackage(articulo, erp, *created);
            } catch (const LookupFailed &) {
                skipped = true; // logged; the next pass finds the twin and completes the package
            }
            if (skipped)
                continue;
            articulo.existenciaPublicaciones = erp.existenciaPublicaciones;
            created->existencias = erp.existencias;
        }

        created->preciosPublicacion = articulo.preciosPublicacion;
        created->existenciaPublicaciones = articulo.existenciaPublicaciones;
        checkpoint();
        // (Lists built as plain statements: braced lists inside an awaiting expression trip g++ 12.)
        std::vector<Articulo> single;
        single.push_back(std::move(*created));
        const int inserted = co_await m_store->syncArticulos(std::move(single), empresaId, sucursalId);
        run.count += inserted;
    }
}

QCoro::Task<bool> ArtSyncSteps::alignOrSkip(const Articulo &articulo, Articulo &erp, std::optional<Articulo> twin,
                                            const std::vector<Categoria> &categorias,
                                            const std::vector<Etiqueta> &etiquetas) {
    bool skipped = false;
    try {
        co_await syncChangesArticulos(articulo, erp, std::move(twin), categorias, etiquetas);
    } catch (const LookupFailed &) {
        skipped = true; // logged where it failed
    }
    co_return skipped;
}

QCoro::Task<int> ArtSyncSteps::deleteArticulos(std::vector<Articulo> articulos,
                                               std::optional<std::vector<Articulo>> artExistServer) {
    const ArtSyncProfile &desktop = ArtSyncProfile::desktop();
    const qint64 empresaId = Preferences::empresaId();
    const qint64 sucursalId = Preferences::sucursalId();
    int count = 0;

    for (Articulo &articulo : articulos) {
        const QString clave = articulo.clave.value_or(QString());
        std::exception_ptr failure;
        try {
            checkpoint();
            const bool deleted = co_await m_store->hasArticulo(clave, sucursalId, empresaId, true);
            if (deleted) {
                ++count;
                continue;
            }
            checkpoint();
            articulo.eliminado = true;
            articulo.syncParcial = QStringLiteral("N");
            articulo.sucursalApiId = sucursalId;
            articulo.empresaApiId = empresaId;

            if (!artExistServer || artExistServer->empty()) {
                const std::optional<Articulo> twin = co_await m_platform->getArtByClave(clave);
                if (!twin)
                    continue; // unknown to the platform: left alone
                co_await m_platform->deleteArtCorvane(twin->id.value_or(0));
            } else {
                co_await m_platform->deleteArtCorvane(artExistServer->front().id.value_or(0));
            }

            const bool written = co_await m_store->markDeleted(articulo, empresaId, sucursalId);
            checkpoint();
            logUnderBoth(desktop, LogLevel::info,
                         QStringLiteral("ARTÍCULO ") + articleKeyText(articulo.clave) +
                             QStringLiteral(" ELIMINADO CORRECTAMENTE DE CORVANE"),
                         articulo.clave);
            if (written)
                ++count;
        } catch (const CancelledSyncException &) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const QString text = syncFailureText(failure);
            logUnderBoth(desktop, LogLevel::error, QStringLiteral("Error al eliminar artículos: ") + text,
                         articulo.clave);
        }
    }
    co_return count;
}

QCoro::Task<std::optional<std::vector<Articulo>>> ArtSyncSteps::getArticulosParciales(int page) {
    const ArtSyncProfile &desktop = ArtSyncProfile::desktop();
    std::vector<Articulo> articulos;
    std::exception_ptr failure;
    try {
        articulos = co_await m_store->getArticulosParciales(Preferences::empresaId(), page, Preferences::sucursalId());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw Failure(QStringLiteral("Error al obtener artículos para sync parcial: ") + syncFailureText(failure));
    if (articulos.empty()) {
        logPass(desktop, LogLevel::warning, QStringLiteral("No hay más artículos para sincronizar."));
        co_return std::nullopt;
    }
    co_return articulos;
}

} // namespace corvane
