/*
 * Wraps the platform client, adding log entries and a set answer to failures. The find methods
 * turn a std::exception into a failure lookup, and the get methods built on them keep just the
 * value. Saving an article, tax, tag or category, and listing branches, logs and then throws the
 * same exception again, whereas saving components and reading tax types end in false or an empty
 * list. Each method first tests the client and answers without a request when there is none. The
 * settings are read once, in the constructor.
 */
#include "platform/corvane_api_service.h"

#include "platform/session_token.h"

#include "core/helpers/failure.h"
#include "core/log/app_logger.h"
#include "core/preferences/preferences.h"

#include <exception>

namespace corvane {

namespace {

const QString kDesktopTitle = QStringLiteral("DesktopSyncService");
const QString kServiceTitle = QStringLiteral("CorvaneApiService");
const QString kArticleKey = QStringLiteral("DESKTOP_SYNC_ARTICLE");
const QString kTagKey = QStringLiteral("DESKTOP_SYNC_ETIQUETA");
const QString kCategoryKey = QStringLiteral("DESKTOP_SYNC_CATEGORIA");
const QString kBranchesKey = QStringLiteral("DESKTOP_SYNC_SUCURSALES");
const QString kNoClient = QStringLiteral("El cliente de la plataforma no está inicializado");

// A record without a key is logged under the word "null".
QString keyText(const std::optional<QString> &key) {
    return key.value_or(QStringLiteral("null"));
}

void logFailure(const QString &message, const QString &title, const QString &key, const QString &failure) {
    AppLogger::instance().log(LogLevel::error, message, title, key, failure);
}

// The same entry under the article's key, then under "DESKTOP_SYNC_ARTICLE".
void logTwice(const QString &message, const QString &articleKey, const QString &failure) {
    // An article with key "A1" gets one entry under "A1" and one under the shared key, so the
    // failure can be found by article or among all article failures.
    logFailure(message, kDesktopTitle, articleKey, failure);
    logFailure(message, kDesktopTitle, kArticleKey, failure);
}

} // namespace

CorvaneApiService::CorvaneApiService(FirebirdBD *firebirdDB, CorvaneErpBd *sqliteDB)
    : m_firebirdDB(firebirdDB)
    , m_sqliteDB(sqliteDB)
    , m_urlApi(Preferences::urlApi()) {
    // A snapshot: preferences changed later do not reach this client. The password goes in as
    // Preferences returns it, and the token as read() returns it.
    CorvaneApiConfig config;
    config.urlApi = m_urlApi;
    config.username = Preferences::username();
    config.password = Preferences::password();
    config.token = SessionToken::read();
    config.empresaId = Preferences::empresaId();
    config.sucursalId = Preferences::sucursalId();
    // Each token the client reports is handed to SessionToken::store, so a renewed token outlives
    // this client. The callback captures nothing, so it does not depend on this object's lifetime.
    m_client =
        std::make_unique<APICorvane>(std::move(config), [](const QString &token) { SessionToken::store(token); });
}

CorvaneApiService::~CorvaneApiService() = default;

// Drops the failure text, so a caller that must tell a missing article from a failed request has
// to use findArtByClave.
QCoro::Task<std::optional<Articulo>> CorvaneApiService::getArtByClave(QString clave) {
    if (!m_client)
        co_return std::nullopt;
    PlatformLookup<Articulo> lookup = co_await findArtByClave(std::move(clave));
    co_return lookup.value;
}

QCoro::Task<PlatformLookup<Articulo>> CorvaneApiService::findArtByClave(QString clave) {
    if (!m_client)
        co_return PlatformLookup<Articulo>::failure(kNoClient);
    QString failure;
    try {
        std::optional<Articulo> found = co_await m_client->getArticulo(clave);
        // An empty optional goes through of() and not failure(), so an article that does not exist
        // is no error and writes no log entry.
        co_return PlatformLookup<Articulo>::of(std::move(found));
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    logTwice(QStringLiteral("ERROR AL OBTENER ARTICULO POR CLAVE ") + clave + QStringLiteral(": ") + failure, clave,
             failure);
    co_return PlatformLookup<Articulo>::failure(failure);
}

QCoro::Task<bool> CorvaneApiService::deleteArtCorvane(qint64 articuloId) {
    if (!m_client)
        co_return false;
    // No handler here: an exception from the client passes to the caller without a log entry.
    const bool deleted = co_await m_client->deleteArticulo(articuloId);
    co_return deleted;
}

QCoro::Task<Articulo> CorvaneApiService::saveArtCorvane(Articulo articulo) {
    if (!m_client)
        co_return Articulo{};
    const QString key = keyText(articulo.clave);
    // Holds the exception beyond its handler, so that it can be logged and then thrown again with
    // its original type.
    std::exception_ptr failure;
    try {
        const Articulo saved = co_await m_client->saveArticulo(articulo);
        co_return saved;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = failureText(failure);
    logTwice(QStringLiteral("ERROR AL GUARDAR ARTICULO ") + key + QStringLiteral(": ") + text, key, text);
    // Does not return, which is why no co_return follows; the caller must be ready for the
    // exception.
    std::rethrow_exception(failure);
}

QCoro::Task<ImpuestoArticulo> CorvaneApiService::saveImpuestoArticulo(ImpuestoArticulo impuesto, QString logKey) {
    if (!m_client)
        co_return ImpuestoArticulo{};
    std::exception_ptr failure;
    try {
        const ImpuestoArticulo saved = co_await m_client->saveImpuestoArticulo(impuesto);
        co_return saved;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = failureText(failure);
    // Goes into the message alone: for articuloId 42 it starts "ERROR AL GUARDAR IMPUESTO ARTICULO
    // 42: ", while the entry is filed under the caller's logKey.
    const QString articuloId = impuesto.articuloId ? QString::number(*impuesto.articuloId) : QStringLiteral("null");
    logFailure(QStringLiteral("ERROR AL GUARDAR IMPUESTO ARTICULO ") + articuloId + QStringLiteral(": ") + text,
               kServiceTitle, logKey, text);
    std::rethrow_exception(failure);
}

// Unlike the other saves it does not pass on a std::exception: false stands for no client, a
// logged failure or the client's own false.
QCoro::Task<bool> CorvaneApiService::saveComponentesArticulo(std::vector<ComponenteArticulo> componentes,
                                                             qint64 articuloId, QString logKey) {
    if (!m_client)
        co_return false;
    QString failure;
    try {
        const bool saved = co_await m_client->saveComponentesArticulo(componentes, articuloId);
        co_return saved;
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    logFailure(QStringLiteral("ERROR AL GUARDAR COMPONENTES DEL ARTICULO ") + QString::number(articuloId) +
                   QStringLiteral(": ") + failure,
               kServiceTitle, logKey, failure);
    co_return false;
}

QCoro::Task<std::vector<ComponenteArticulo>> CorvaneApiService::getComponentesByArticuloId(qint64 articuloId,
                                                                                           QString logKey) {
    if (!m_client)
        co_return std::vector<ComponenteArticulo>{};
    PlatformLookup<std::vector<ComponenteArticulo>> lookup =
        co_await findComponentesByArticuloId(articuloId, std::move(logKey));
    // Whenever the lookup holds no value, the caller gets an empty list, the same as for an
    // article without components.
    co_return lookup.value.value_or(std::vector<ComponenteArticulo>{});
}

QCoro::Task<PlatformLookup<std::vector<ComponenteArticulo>>>
CorvaneApiService::findComponentesByArticuloId(qint64 articuloId, QString logKey) {
    using Lookup = PlatformLookup<std::vector<ComponenteArticulo>>;
    if (!m_client)
        co_return Lookup::failure(kNoClient);
    QString failure;
    try {
        std::vector<ComponenteArticulo> found = co_await m_client->getComponentesArticulo(articuloId);
        Lookup lookup;
        // Set to found even when the list is empty: an article with 0 components is a valid
        // answer, not a missing one.
        lookup.kind = Lookup::Kind::found;
        lookup.value = std::move(found);
        co_return lookup;
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    logFailure(QStringLiteral("ERROR AL OBTENER COMPONENTES DEL ARTICULO ") + QString::number(articuloId) +
                   QStringLiteral(": ") + failure,
               kServiceTitle, logKey, failure);
    co_return Lookup::failure(failure);
}

QCoro::Task<Etiqueta> CorvaneApiService::saveEtiquetaCorvane(Etiqueta etiqueta) {
    if (!m_client)
        co_return Etiqueta{};
    std::exception_ptr failure;
    try {
        const Etiqueta saved = co_await m_client->saveEtiqueta(etiqueta);
        co_return saved;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = failureText(failure);
    // Logs once, under the fixed tag key; the record's own key appears in the message alone. The
    // exception is then thrown again.
    logFailure(QStringLiteral("ERROR AL GUARDAR ETIQUETA ") + keyText(etiqueta.claveEtiqueta) + QStringLiteral(": ") +
                   text,
               kDesktopTitle, kTagKey, text);
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<Etiqueta>> CorvaneApiService::getEtiquetaByClave(QString clave) {
    if (!m_client)
        co_return std::nullopt;
    PlatformLookup<Etiqueta> lookup = co_await findEtiquetaByClave(std::move(clave));
    co_return lookup.value;
}

QCoro::Task<PlatformLookup<Etiqueta>> CorvaneApiService::findEtiquetaByClave(QString clave) {
    if (!m_client)
        co_return PlatformLookup<Etiqueta>::failure(kNoClient);
    QString failure;
    try {
        std::optional<Etiqueta> found = co_await m_client->getEtiqueta(clave);
        co_return PlatformLookup<Etiqueta>::of(std::move(found));
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    logFailure(QStringLiteral("ERROR AL OBTENER ETIQUETA POR CLAVE ") + clave + QStringLiteral(": ") + failure,
               kDesktopTitle, kTagKey, failure);
    co_return PlatformLookup<Etiqueta>::failure(failure);
}

QCoro::Task<Categoria> CorvaneApiService::saveCategoriaCorvane(Categoria categoria) {
    if (!m_client)
        co_return Categoria{};
    std::exception_ptr failure;
    try {
        const Categoria saved = co_await m_client->saveCategoria(categoria);
        co_return saved;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = failureText(failure);
    // A category without claveCategoria is reported as "ERROR AL GUARDAR CATEGORIA null: " and the
    // failure text.
    logFailure(QStringLiteral("ERROR AL GUARDAR CATEGORIA ") + keyText(categoria.claveCategoria) +
                   QStringLiteral(": ") + text,
               kDesktopTitle, kCategoryKey, text);
    std::rethrow_exception(failure);
}

// Returns what findCategoriaByClave found and leaves the failure text behind; by then a failed
// request has been logged.
QCoro::Task<std::optional<Categoria>> CorvaneApiService::getCategoriaByClave(QString clave) {
    if (!m_client)
        co_return std::nullopt;
    PlatformLookup<Categoria> lookup = co_await findCategoriaByClave(std::move(clave));
    co_return lookup.value;
}

QCoro::Task<PlatformLookup<Categoria>> CorvaneApiService::findCategoriaByClave(QString clave) {
    if (!m_client)
        co_return PlatformLookup<Categoria>::failure(kNoClient);
    QString failure;
    try {
        std::optional<Categoria> found = co_await m_client->getCategoria(clave);
        co_return PlatformLookup<Categoria>::of(std::move(found));
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    logFailure(QStringLiteral("ERROR AL OBTENER CATEGORIA POR CLAVE ") + clave + QStringLiteral(": ") + failure,
               kDesktopTitle, kCategoryKey, failure);
    co_return PlatformLookup<Categoria>::failure(failure);
}

// An empty list can mean no client, no list from the client, or a failure, which is logged.
// Callers cannot tell these apart from the result.
QCoro::Task<std::vector<TipoImpuesto>> CorvaneApiService::getTipoImpuesto() {
    std::vector<TipoImpuesto> tipos;
    if (!m_client)
        co_return tipos;
    QString failure;
    try {
        const std::optional<std::vector<TipoImpuesto>> found = co_await m_client->getTipoImpuesto();
        if (found)
            tipos = *found;
        co_return tipos;
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    // No record is involved, so the entry's key is the literal word "null".
    logFailure(QStringLiteral("ERROR AL OBTENER TIPOS DE IMPUESTO: ") + failure, kServiceTitle, QStringLiteral("null"),
               failure);
    co_return tipos;
}

// None means no client or no list from the client; a failed request is thrown instead, so a caller
// must handle both.
QCoro::Task<std::optional<std::vector<Sucursal>>> CorvaneApiService::getSucursales(QString busqueda) {
    if (!m_client)
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        const std::optional<std::vector<Sucursal>> found = co_await m_client->getSucursales(busqueda);
        co_return found;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = failureText(failure);
    logFailure(QStringLiteral("ERROR AL OBTENER SUCURSALES: ") + text, kDesktopTitle, kBranchesKey, text);
    std::rethrow_exception(failure);
}

} // namespace corvane
