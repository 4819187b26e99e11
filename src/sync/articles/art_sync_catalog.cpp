// Categories and tags: looked up on the platform by key, created there when missing, then
// stored locally in one write.
#include "sync/articles/art_sync_steps.h"

#include "core/preferences/preferences.h"
#include "platform/corvane_api_service.h"
#include "sync/articles/art_sync_store.h"

namespace corvane {

namespace {

// The type-specific half of guardarCatalogo: the template handles order, cancellation and errors,
// and asks this struct for the key field, the log texts, the platform calls and the local write.
// EtiquetaTraits has to offer the same members with the same shapes, since the template calls them
// by name.
struct CategoriaTraits {
    using Record = Categoria;
    static std::optional<QString> &clave(Categoria &c) { return c.claveCategoria; }
    static QString errorText(const QString &clave) {
        return QStringLiteral("ERROR AL GUARDAR CATEGORÍA ") + clave + QStringLiteral(" EN CORVANE");
    }
    static QString lookupFailedText(const QString &clave) {
        return QStringLiteral("NO SE PUDO CONSULTAR LA CATEGORÍA ") + clave +
               QStringLiteral(" EN CORVANE, SE OMITE EN ESTA SINCRONIZACIÓN: ");
    }
    static QCoro::Task<PlatformLookup<Categoria>> find(CorvaneApiService &platform, QString clave) {
        return platform.findCategoriaByClave(std::move(clave));
    }
    static QCoro::Task<Categoria> create(CorvaneApiService &platform, Categoria record) {
        return platform.saveCategoriaCorvane(std::move(record));
    }
    static QCoro::Task<int> store(ArtSyncStore &store, std::vector<Categoria> records, qint64 empresa,
                                  qint64 sucursal) {
        return store.syncCategorias(std::move(records), empresa, sucursal);
    }
    // A created category is stored as the platform returned it, apart from its cleared id, so
    // nothing is carried over from the ERP record.
    static void keepLocalParts(Categoria &, const Categoria &) {}
};

struct EtiquetaTraits {
    using Record = Etiqueta;
    static std::optional<QString> &clave(Etiqueta &e) { return e.claveEtiqueta; }
    static QString errorText(const QString &clave) {
        return QStringLiteral("ERROR AL GUARDAR ETIQUETA ") + clave + QStringLiteral(" EN CORVANE");
    }
    static QString lookupFailedText(const QString &clave) {
        return QStringLiteral("NO SE PUDO CONSULTAR LA ETIQUETA ") + clave +
               QStringLiteral(" EN CORVANE, SE OMITE EN ESTA SINCRONIZACIÓN: ");
    }
    static QCoro::Task<PlatformLookup<Etiqueta>> find(CorvaneApiService &platform, QString clave) {
        return platform.findEtiquetaByClave(std::move(clave));
    }
    static QCoro::Task<Etiqueta> create(CorvaneApiService &platform, Etiqueta record) {
        return platform.saveEtiquetaCorvane(std::move(record));
    }
    static QCoro::Task<int> store(ArtSyncStore &store, std::vector<Etiqueta> records, qint64 empresa, qint64 sucursal) {
        return store.syncEtiquetas(std::move(records), empresa, sucursal);
    }
    // The platform's copy of a created tag carries no parent; the local row keeps the one built
    // from the ERP tag (its category name, "" without one), as for a tag found on the platform.
    static void keepLocalParts(Etiqueta &stored, const Etiqueta &erp) {
        // An absent parent and an empty one both end as "", so the stored field always holds a
        // value; "BEBIDAS" stays "BEBIDAS". The optional is dereferenced only after the emptiness
        // test has shown that it holds text.
        stored.padre = erp.padre.value_or(QString()).isEmpty() ? QStringLiteral("") : *erp.padre;
    }
};

} // namespace

// Builds two lists from one loop: saved.plataforma gets the platform's own records with their ids,
// for the article steps, and toStore gets the local rows with the id cleared. The write comes
// after the loop, so a cancel or an exception on the way leaves without storing any row.
template <typename Traits>
QCoro::Task<ArtSyncSteps::Saved<typename Traits::Record>>
ArtSyncSteps::guardarCatalogo(std::vector<typename Traits::Record> records, bool checkpoints) {
    using Record = typename Traits::Record;
    Saved<Record> saved;
    if (!m_platform || !m_erp) {
        logPass(*m_profile, LogLevel::error, QStringLiteral("API SERVICES NO INICIALIZADOS"));
        co_return saved;
    }
    // An empty list ends here, so the store is never asked to synchronise with nothing.
    if (records.empty())
        co_return saved;

    const qint64 empresaId = Preferences::empresaId();
    const qint64 sucursalId = Preferences::sucursalId();
    std::vector<Record> toStore;
    // With checkpoints false, as in the background pass, a cancel is noticed by the caller's own
    // checkpoints before and after this call, not between two records.
    if (checkpoints)
        checkpoint();

    for (Record &record : records) {
        record.empresaApiId = empresaId;
        record.sucursalApiId = sucursalId;
        if (checkpoints)
            checkpoint();
        // A record without a key is looked up under the empty string.
        const QString clave = Traits::clave(record).value_or(QString());
        std::optional<Record> found;
        if (m_platform->client()) {
            PlatformLookup<Record> lookup = co_await Traits::find(*m_platform, clave);
            if (lookup.failed()) {
                // Unknown whether the platform has it: creating it could make a second copy.
                logPass(*m_profile, LogLevel::error,
                        Traits::lookupFailedText(articleKeyText(Traits::clave(record))) + lookup.error);
                // The record enters neither list, so the article steps of this pass will not find
                // its key among the platform records.
                continue;
            }
            found = std::move(lookup.value);
        }
        // For a known record the platform list takes the platform's copy, while the local row is
        // made from the ERP record.
        if (found) {
            saved.plataforma.push_back(*found);
            record.id.reset();
            toStore.push_back(record);
            continue;
        }
        record.id.reset();
        record.sucursalId = sucursalId;
        if (checkpoints)
            checkpoint();
        // Without a client the lookup above was passed over too, so found is empty here for every
        // record and each one is logged and left out.
        if (!m_platform->client()) {
            // The service has no client: the create gives no record.
            logPass(*m_profile, LogLevel::error, Traits::errorText(articleKeyText(Traits::clave(record))));
            continue;
        }
        Record created = co_await Traits::create(*m_platform, record);
        // The copy for the platform list is taken before the id is cleared: that list needs the
        // platform id, the local row must go without it.
        saved.plataforma.push_back(created);
        created.id.reset();
        Traits::keepLocalParts(created, record);
        toStore.push_back(std::move(created));
    }

    if (checkpoints)
        checkpoint();
    saved.nuevas = co_await Traits::store(*m_store, std::move(toStore), empresaId, sucursalId);
    co_return saved;
}

// The template body is in this source file, so it is instantiated here, once for categories and
// once for tags; other sources call these two plain methods.
QCoro::Task<ArtSyncSteps::Saved<Categoria>> ArtSyncSteps::guardarCategorias(std::vector<Categoria> categorias,
                                                                            bool checkpoints) {
    Saved<Categoria> saved = co_await guardarCatalogo<CategoriaTraits>(std::move(categorias), checkpoints);
    co_return saved;
}

QCoro::Task<ArtSyncSteps::Saved<Etiqueta>> ArtSyncSteps::guardarEtiquetas(std::vector<Etiqueta> etiquetas,
                                                                          bool checkpoints) {
    Saved<Etiqueta> saved = co_await guardarCatalogo<EtiquetaTraits>(std::move(etiquetas), checkpoints);
    co_return saved;
}

} // namespace corvane
