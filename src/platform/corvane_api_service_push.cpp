// The price-and-stock push of one article and the component sync of a package.
#include "platform/corvane_api_service.h"

#include "core/async/pauses.h"
#include "core/helpers/failure.h"
#include "core/helpers/general_helpers.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"

#include <exception>

namespace corvane {

namespace {

// Pushes one article's stock and prices to the platform, and works out the component list and
// stock of a package. procesarArticuloSimple stamps the session's company and branch on a record
// and passes it to enviarArtCorvane, which on an exception logs, rewrites the sent entries as
// markers and runs restaurarDiferencias. syncComponentesArticulosPaquete stands before that path:
// it saves the component list when needed and returns a stock record, which its caller still has
// to push.
const QString kDesktopTitle = QStringLiteral("DesktopSyncService");
const QString kServiceTitle = QStringLiteral("CorvaneApiService");
const QString kArticleKey = QStringLiteral("DESKTOP_SYNC_ARTICLE");

// A missing key is logged as the word "null"; a key that is present but empty stays empty.
QString keyText(const std::optional<QString> &key) {
    return key.value_or(QStringLiteral("null"));
}

void logArticleError(const QString &message, const QString &key, const QString &failure) {
    AppLogger::instance().log(LogLevel::error, message, kDesktopTitle, key, failure);
}

// Writes the same failure under the article's own key and under the fixed one, so that it can be
// found by either.
void logTwice(const QString &message, const QString &articleKey, const QString &failure) {
    logArticleError(message, articleKey, failure);
    logArticleError(message, kArticleKey, failure);
}

// A sent value after a failed push: 0 becomes -1.0 and anything else (none included) 0.0.
double markedValue(const std::optional<double> &value) {
    // The result differs from the value that was sent: 0.0 gives -1.0, 12.5 gives 0.0, and a
    // missing value gives 0.0.
    return value && *value == 0.0 ? -1.0 : 0.0;
}

// Text made of blanks alone does not count as blank here.
bool isBlank(const std::optional<QString> &text) {
    return !text || text->isEmpty();
}

} // namespace

QCoro::Task<bool> CorvaneApiService::procesarArticuloSimple(ArticuloSimple articulo, QString claveAlmacen,
                                                            QString claveListaPrecio) {
    QString failure;
    try {
        articulo.empresaId = Preferences::empresaId();
        articulo.sucursalId = Preferences::sucursalId();
        // `articulo` lives in this coroutine's frame, which satisfies the reference
        // enviarArtCorvane keeps while it waits. Its failure marks land in this copy, so the
        // caller's record is not changed. A plain false is returned from here without the log and
        // pause below.
        const bool sent = co_await enviarArtCorvane(articulo, claveAlmacen, claveListaPrecio);
        co_return sent;
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    const QString key = keyText(articulo.clave);
    logTwice(QStringLiteral("ERROR AL PROCESAR ARTICULO ") + key + QStringLiteral(": ") + failure, key, failure);
    // The pause has to stand outside the handler because C++ does not allow co_await inside a
    // catch block; that is why the failure text is carried out in a string.
    co_await Pauses::pause(failedPushPause);
    co_return false;
}

QCoro::Task<bool> CorvaneApiService::enviarArtCorvane(ArticuloSimple &articulo, QString claveAlmacen,
                                                      QString claveListaPrecio) {
    QString failure;
    try {
        if (m_client) {
            // A false answer is returned as it is. Only an exception leads to the logging and
            // marking below.
            const bool sent = co_await m_client->addArticuloSimple(articulo);
            co_return sent;
        }
        // Thrown so that a missing client takes the same path as a failed request, marks included.
        throw Failure(QStringLiteral("El cliente de la plataforma no está inicializado"));
    } catch (const std::exception &e) {
        failure = failureText(e);
    }

    const QString key = keyText(articulo.clave);
    logTwice(QStringLiteral("ERROR AL ENVIAR ARTICULO ") + key + QStringLiteral(": ") + failure, key, failure);

    if (articulo.diferenciaExistencia && articulo.existenciaPublicaciones &&
        !articulo.existenciaPublicaciones->empty()) {
        auto &entries = *articulo.existenciaPublicaciones;
        // Stops after the first entry without a key: with "A" given, the keys "", "B", "" become
        // "A", "B", "".
        for (ExistenciaPublicacion &entry : entries) {
            if (isBlank(entry.claveAlmacen)) {
                entry.claveAlmacen = claveAlmacen;
                break;
            }
        }
        // Unlike the key, the mark goes on every entry: quantities 0 and 7 become -1.0 and 0.0.
        for (ExistenciaPublicacion &entry : entries)
            entry.existencia = markedValue(entry.existencia);
    }
    if (articulo.diferenciaPrecio && articulo.preciosPublicacion && !articulo.preciosPublicacion->empty()) {
        auto &entries = *articulo.preciosPublicacion;
        for (PrecioPublicacion &entry : entries) {
            if (isBlank(entry.claveListaPrecio)) {
                entry.claveListaPrecio = claveListaPrecio;
                break;
            }
        }
        for (PrecioPublicacion &entry : entries)
            entry.precio = markedValue(entry.precio);
    }

    try {
        // A throw from here is logged and swallowed, so the caller gets false whether or not the
        // restore step went through.
        restaurarDiferencias(articulo);
    } catch (const std::exception &e) {
        const QString text = failureText(e);
        DebugOutput::diagnostic(QStringLiteral("❌ Error al restaurar diferencias del artículo ") + key +
                                    QStringLiteral(": ") + text,
                                kServiceTitle, 0, text);
        logArticleError(QStringLiteral("ERROR AL RESTAURAR DIFERENCIAS ARTICULO ") + key + QStringLiteral(": ") + text,
                        key, text);
        // Not logTwice, because the entry under the fixed key has a different message from the one
        // under the article key.
        logArticleError(QStringLiteral("ERROR AL PROCESAR ARTICULO ") + key + QStringLiteral(": ") + text, kArticleKey,
                        text);
    }
    co_return false;
}

bool CorvaneApiService::restaurarDiferencias(const ArticuloSimple &articulo) {
    const QString key = keyText(articulo.clave);
    try {
        const bool firebird = Configuration::useSyncService();
        logInfo(QStringLiteral("RESTAURANDO DIFERENCIAS DEL ARTICULO ") + key, kDesktopTitle, key);
        // Looks at the handle of the active mode alone; the other one may be null.
        const auto requireStore = [&] {
            const bool present = firebird ? m_firebirdDB != nullptr : m_sqliteDB != nullptr;
            if (!present)
                throw Failure(QStringLiteral("Database no inicializada"));
        };
        // The check runs once per entry, so a record with no flagged entries passes even without a
        // store. With one flagged entry and a null handle, the first round throws.
        if (articulo.diferenciaExistencia && articulo.existenciaPublicaciones)
            for (size_t i = 0; i < articulo.existenciaPublicaciones->size(); ++i)
                requireStore();
        if (articulo.diferenciaPrecio && articulo.preciosPublicacion)
            for (size_t i = 0; i < articulo.preciosPublicacion->size(); ++i)
                requireStore();
        return true;
    } catch (const std::exception &e) {
        const QString text = failureText(e);
        DebugOutput::diagnostic(QStringLiteral("❌ Error al restaurar diferencias del artículo ") + key +
                                    QStringLiteral(": ") + text,
                                kServiceTitle, 0, text);
        // Rethrows the original exception, which enviarArtCorvane then logs under the article
        // keys.
        throw;
    }
}

QCoro::Task<ArticuloSimple> CorvaneApiService::syncComponentesArticulosPaquete(Articulo &local, Articulo platform) {
    std::exception_ptr failure;
    ArticuloSimple record;
    try {
        const qint64 packageId = platform.id.value_or(0);
        const QString packageKey = platform.clave.value_or(QString());

        const std::vector<ComponenteArticulo> componentes = co_await getComponentesByArticuloId(packageId, packageKey);
        // `nuevos` keeps pointers into this vector, so it must not be changed or resized before
        // the list to send is built.
        const std::vector<Articulo> items = local.articulosPaquete.value_or(std::vector<Articulo>{});

        // New items, and whether a known item's quantity changed.
        std::vector<const Articulo *> nuevos;
        bool changed = false;
        for (const Articulo &item : items) {
            const ComponenteArticulo *match = nullptr;
            for (const ComponenteArticulo &c : componentes) {
                // Keys are compared as optionals, so two missing keys match each other; with
                // duplicates the first component wins.
                if (c.clave == item.clave) {
                    match = &c;
                    break;
                }
            }
            if (!match || !match->id)
                nuevos.push_back(&item);
            else if (match->existencias.value_or(0.0) != item.cantidadPaquete.value_or(0.0))
                changed = true;
        }

        // Platform components that still have an item, with the item's quantity.
        std::vector<ComponenteArticulo> kept;
        for (const ComponenteArticulo &c : componentes) {
            const Articulo *item = nullptr;
            for (const Articulo &candidate : items) {
                if (candidate.clave == c.clave) {
                    item = &candidate;
                    break;
                }
            }
            // A component whose item is gone from the package is left out of the list to send.
            if (!item)
                continue;
            ComponenteArticulo updated = c;
            updated.existencias = item->cantidadPaquete.value_or(0.0);
            kept.push_back(updated);
        }

        // A removed item alone sends nothing. With A:2 and B:1 on the platform, a local package of
        // A:2 skips the save, while A:3 sends a list holding just A:3.
        if (changed || !nuevos.empty()) {
            std::vector<ComponenteArticulo> toSend;
            for (const Articulo *item : nuevos) {
                ComponenteArticulo c;
                c.id = item->id;
                c.clave = item->clave;
                c.sku = item->sku;
                c.nombre = item->nombre;
                c.precio = item->precioBase;
                c.existencias = item->cantidadPaquete.value_or(0.0);
                c.variante = item->tieneVariante;
                toSend.push_back(c);
            }
            // The full list goes out, unchanged components included, with the new ones first.
            toSend.insert(toSend.end(), kept.begin(), kept.end());
            // A refusal throws before `local` is touched, as its stock is written further down.
            const bool saved = co_await saveComponentesArticulo(toSend, packageId, packageKey);
            if (!saved)
                throw Failure(QStringLiteral("Error al guardar componentes del artículo paquete en Corvane"));
        }

        const qint64 stock = GeneralHelpers::calculateEstimatedPackageExistence(items);
        local.existencias = double(stock);

        // Marks the record as a stock change only, so the price branch of enviarArtCorvane leaves
        // it alone. Company and branch are not set here; procesarArticuloSimple stamps them.
        record.diferenciaExistencia = true;
        record.diferenciaPrecio = false;
        record.existencias = double(stock);
        record.costoUnidad = local.costoUnidad;
        if (!local.existenciaPublicaciones || local.existenciaPublicaciones->empty()) {
            record.clave = local.clave;
            ExistenciaPublicacion entry;
            entry.claveArticulo = QStringLiteral("DEFAULT");
            entry.existencia = double(stock);
            record.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{entry};
        } else {
            // Only the first entry survives, in the record and in `local` alike: entries for
            // warehouses A and B with an estimated stock of 4 become a single A entry of 4.
            ExistenciaPublicacion first = local.existenciaPublicaciones->front();
            first.existencia = double(stock);
            record.clave = local.clave ? *local.clave : QStringLiteral("DEFAULT");
            record.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{first};
            local.existenciaPublicaciones = std::vector<ExistenciaPublicacion>{first};
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        DebugOutput::print(failureText(failure));
        std::rethrow_exception(failure);
    }
    co_return record;
}

} // namespace corvane
