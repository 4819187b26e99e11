/*
 * Runs one article synchronisation pass from start to end and reports it as completed, skipped or
 * failed; only a cancel leaves as an exception. A gate first checks store, settings and user and
 * builds the services, and the later steps rely on it having succeeded. Categories and tags come
 * next, because their platform records are handed to the saving of articles and packages.
 * Withdrawn articles follow, then price and stock differences are marked as pending and pushed,
 * and a summary closes the pass. The steps share one object for the store, the services, the
 * counters and the cancellation token, which is tested between the awaited calls.
 */
#include "sync/articles/art_sync_pass.h"

#include "core/async/clock.h"
#include "core/async/pauses.h"
#include "core/helpers/failure.h"
#include "core/log/debug_output.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "core/settings/utils.h"
#include "erp/api_velnor_service.h"
#include "platform/corvane_api_service.h"
#include "store/firebird/firebird_bd.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "sync/articles/art_sync_steps.h"
#include "sync/articles/firebird_art_sync_store.h"
#include "sync/articles/sqlite_art_sync_store.h"
#include "sync/articles/sync_failure_text.h"
#include "sync/job/cancelled_sync_exception.h"

#include <QTimer>
#include <optional>

#include <algorithm>

namespace corvane {

namespace {

// Name of the configuration row that switches automatic passes: "N" turns them off, and other
// values let them run.
const QString kSyncArticulos = QStringLiteral("SYNC_ARTICULOS");

// The counters of one pass, for its summary.
struct Counters {
    // Articles read and saved from the pages, packages included. In a partial pass they come from
    // the local pages, not from the ERP.
    qint64 downloaded = 0;
    qint64 deleted = 0;
    // Pushes attempted, not pushes accepted: an entry that the platform refuses is counted too.
    qint64 processed = 0;
    qint64 local = 0;
};

// Splits a page into its packages (appended to `packages`) and the rest.
std::vector<Articulo> takePackages(std::vector<Articulo> page, std::vector<Articulo> &packages) {
    // Moves every article into one of the two lists and keeps the order within each. A page of
    // five with two packages returns three and adds two to the packages collected so far.
    std::vector<Articulo> rest;
    for (Articulo &articulo : page) {
        if (articulo.esPaquete == QLatin1String("S"))
            packages.push_back(std::move(articulo));
        else
            rest.push_back(std::move(articulo));
    }
    return rest;
}

// Holds the state of a single pass and is used for one run. The services and the steps are null
// until gate() has returned true, so no other step may come before it.
class PassRun {
public:
    // The profile pointer must not be null. The profile is read from m_env after env has been
    // moved into it, which works because m_env is declared before m_profile and members are
    // initialised in that order.
    PassRun(ArtSyncPassEnv env, bool forced, std::shared_ptr<CancellationToken> token)
        : m_env(std::move(env))
        , m_profile(*m_env.profile)
        , m_forced(forced)
        , m_token(std::move(token)) {}

    QCoro::Task<PassOutcome> run();

private:
    void checkpoint() const {
        // Without a token the pass cannot be cancelled and runs to its end.
        if (m_token)
            m_token->throwIfCancelled();
    }
    void info(const QString &message) const { logPass(m_profile, LogLevel::info, message); }
    void warning(const QString &message) const { logPass(m_profile, LogLevel::warning, message); }
    void error(const QString &message, const QString &exception = {}) const {
        logPass(m_profile, LogLevel::error, message, exception);
    }

    // False when the pass is skipped.
    QCoro::Task<bool> gate();
    QCoro::Task<> categoriesAndTags();
    QCoro::Task<> articles();
    QCoro::Task<> deletedArticles();
    QCoro::Task<> differences();
    // Pushes every pending price-and-stock change; each one the platform accepts stops being
    // pending.
    QCoro::Task<> pushPending();
    // Pushes one entry (prices of the ERP's price list only); true when the platform accepted it.
    QCoro::Task<bool> pushEntry(ArticuloSimple entry);
    QCoro::Task<> finish();
    // Tells whether the page loop stops: at its end, or after a failed page (logged) that is
    // not tried again.
    QCoro::Task<bool> pageLoopStops(bool over, std::exception_ptr failure, bool anyFetched, int page, int &attempts);

    ArtSyncPassEnv m_env;
    // A reference into the environment's profile, which has to outlive the pass. Work that may run
    // after the pass needs a copy.
    const ArtSyncProfile &m_profile;
    bool m_forced;
    std::shared_ptr<CancellationToken> m_token;

    // Read once in the gate, so a setting changed during the pass cannot mix partial and full
    // paging.
    bool m_partial = false;
    // Why the gate skipped the pass.
    QString m_skipped;
    std::unique_ptr<ArtSyncStore> m_store;
    std::shared_ptr<ApiVelnorService> m_erp;
    std::shared_ptr<CorvaneApiService> m_platform;
    // Works on a plain pointer to m_store. It is declared after the store and so destroyed before
    // it.
    std::unique_ptr<ArtSyncSteps> m_steps;
    QDateTime m_start;
    // The platform's records with their ids, as returned by the catalogue step, not the rows
    // stored locally.
    std::vector<Categoria> m_categorias;
    std::vector<Etiqueta> m_etiquetas;
    Counters m_counters;
    // The first failure of a page loop that read nothing at all: the ERP could not be read, so
    // the pass ends as failed even though its remaining steps ran.
    std::optional<QString> m_unreadErp;
};

QCoro::Task<PassOutcome> PassRun::run() {
    std::exception_ptr failure;
    try {
        if (m_profile.background) {
            checkpoint();
            DebugOutput::print(QStringLiteral("Iniciando sincronización de artículos ...."));
        }
        checkpoint();
        const bool go = co_await gate();
        // A skipped pass never reaches finish(), so the last synchronisation date stays as it was.
        if (!go)
            co_return PassOutcome::skipped(m_skipped);
        co_await categoriesAndTags();
        co_await articles();
        co_await deletedArticles();
        co_await differences();
        co_await finish();
    } catch (const CancelledSyncException &) {
        AppLogger::instance().log(LogLevel::warning, QStringLiteral("Sync cancelada limpiamente"), m_profile.gateTitle,
                                  m_profile.key);
        // Thrown on so that the caller can tell a cancelled pass from a failed one.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = syncFailureText(failure);
        error(QStringLiteral("Error en sincronización: ") + text, text);
        co_return PassOutcome::failed(text);
    }
    if (m_unreadErp)
        co_return PassOutcome::failed(*m_unreadErp);
    co_return PassOutcome::completed();
}

// The order of the checks matters: the settings can only be read once a store is chosen, and the
// services are asked for last, so a skipped pass creates no clients.
QCoro::Task<bool> PassRun::gate() {
    m_partial = Configuration::syncParcial();
    const bool useFirebird = m_env.firebirdAllowed && Configuration::useSyncService();
    // Only the store that will be used has to exist. A missing SQLite database is no obstacle when
    // Firebird is allowed and enabled, and the reverse holds too.
    if (useFirebird ? m_env.firebirdDB == nullptr : m_env.sqliteDB == nullptr) {
        if (m_env.reportMissingStore)
            m_env.reportMissingStore();
        m_skipped = QStringLiteral("Base de datos no inicializada");
        co_return false;
    }
    if (useFirebird)
        m_store = std::make_unique<FirebirdArtSyncStore>(*m_env.firebirdDB);
    else
        m_store = std::make_unique<SqliteArtSyncStore>(*m_env.sqliteDB);

    // The rows serve twice: for the automatic switch below and for building the ERP service.
    const QList<Configuracion> rows =
        co_await m_store->getConfiguraciones(Preferences::empresaId(), Preferences::sucursalId());
    // A missing row counts as "N". So an unforced pass without the row is skipped, one with "S"
    // runs, and a forced pass runs whatever the row says.
    QString syncArticulos = QStringLiteral("N");
    auto row =
        std::find_if(rows.begin(), rows.end(), [](const Configuracion &c) { return c.nombre == kSyncArticulos; });
    if (row != rows.end())
        syncArticulos = row->valor;
    if (syncArticulos == QLatin1String("N") && !m_forced) {
        AppLogger::instance().log(LogLevel::info,
                                  QStringLiteral("SINCRONIZACIÓN AUTOMÁTICA DE ARTICULOS DESHABILITADA, OMITIENDO..."),
                                  m_profile.gateTitle, m_profile.key);
        m_skipped = QStringLiteral("Sincronización automática de artículos deshabilitada");
        co_return false;
    }
    // Forcing the pass does not get round this check: without a signed-in user it is skipped.
    if (Preferences::userId() == 0) {
        AppLogger::instance().log(LogLevel::error, QStringLiteral("Usuario no autenticado, omitiendo sync"),
                                  m_profile.gateTitle, m_profile.key);
        m_skipped = QStringLiteral("Usuario no autenticado");
        co_return false;
    }
    m_erp = m_env.erpService(rows);
    m_platform = m_env.platformService();
    m_steps = std::make_unique<ArtSyncSteps>(m_profile, m_store.get(), m_platform, m_erp, m_token);
    // Taken after the checks, so the reported duration leaves out the time spent in the gate.
    m_start = Clock::nowLocal();
    co_return true;
}

QCoro::Task<> PassRun::categoriesAndTags() {
    // Only the desktop pass tests for a cancel between two records of the catalogue.
    const bool checkpoints = !m_profile.background;
    info(QStringLiteral("INICIANDO SINCRONIZACIÓN ") + m_profile.word + QStringLiteral(" DE CATEGORÍAS..."));
    checkpoint();
    ErpResult<std::vector<Categoria>> categorias = co_await m_erp->getCategorias();
    checkpoint();
    ArtSyncSteps::Saved<Categoria> savedCategorias =
        co_await m_steps->guardarCategorias(std::move(categorias.result), checkpoints);
    // The platform records are kept for articles(); the count of new rows serves only the log
    // line.
    m_categorias = std::move(savedCategorias.plataforma);
    info(QStringLiteral("DESCARGA DE CATEGORÍAS VELNOR FINALIZADA, ") + QString::number(savedCategorias.nuevas) +
         QStringLiteral(" NUEVAS CATEGORÍAS GUARDADAS"));

    info(QStringLiteral("INICIANDO SINCRONIZACIÓN ") + m_profile.word + QStringLiteral(" DE ETIQUETAS..."));
    checkpoint();
    ErpResult<std::vector<Etiqueta>> etiquetas = co_await m_erp->getEtiquetas();
    checkpoint();
    ArtSyncSteps::Saved<Etiqueta> savedEtiquetas =
        co_await m_steps->guardarEtiquetas(std::move(etiquetas.result), checkpoints);
    m_etiquetas = std::move(savedEtiquetas.plataforma);
    info(QStringLiteral("DESCARGA DE ETIQUETAS VELNOR FINALIZADA, ") + QString::number(savedEtiquetas.nuevas) +
         QStringLiteral(" NUEVAS ETIQUETAS GUARDADAS"));
}

// Both page loops call this after every round. The end of the data stops the loop and a good round
// goes on. A failed round is logged and followed by a pause, and then the same page is tried again
// unless one of the two limits below applies.
QCoro::Task<bool> PassRun::pageLoopStops(bool over, std::exception_ptr failure, bool anyFetched, int page,
                                         int &attempts) {
    if (over)
        co_return true;
    if (!failure)
        co_return false;
    const QString text = syncFailureText(failure);
    error(QStringLiteral("Error al obtener articulos: ") + text);
    co_await Pauses::pause(ArtSyncPass::kFailedPagePause);
    // When no page was ever read the loop ends without another try. The first such failure is
    // kept, so a later loop that fails the same way does not replace its text.
    if (!anyFetched) {
        if (!m_unreadErp)
            m_unreadErp = text;
        co_return true;
    }
    // The callers set attempts back to 0 after each finished page, so this counts failures in a
    // row on one page. With a limit of 3, two failures and a success start the count again.
    if (++attempts >= ArtSyncPass::kMaxPageAttempts) {
        error(QStringLiteral("SE ABANDONA LA PÁGINA ") + QString::number(page) + QStringLiteral(" TRAS ") +
              QString::number(attempts) + QStringLiteral(" INTENTOS FALLIDOS"));
        co_return true;
    }
    co_return false;
}

QCoro::Task<> PassRun::articles() {
    info(QStringLiteral("INICIANDO SINCRONIZACIÓN ") + m_profile.word + QStringLiteral(" DE ARTICULOS..."));
    checkpoint();
    std::vector<Articulo> packages;
    // The local pages of a partial pass are numbered from 1, those of the ERP from 0.
    int page = m_partial ? 1 : 0;
    // Counted apart from page, since page may start at 0 or 1; the limit is then the same number
    // of finished pages in both modes.
    int pagesRead = 0;
    int attempts = 0;
    bool anyFetched = false;
    while (true) {
        checkpoint();
        if (pagesRead >= ArtSyncPass::kMaxPages) {
            warning(QStringLiteral("SE ALCANZÓ EL LÍMITE DE ") + QString::number(ArtSyncPass::kMaxPages) +
                    QStringLiteral(" PÁGINAS DE ARTÍCULOS"));
            break;
        }
        // The failure is carried out of the handler because C++ does not allow co_await inside a
        // catch block, and the pause after a failed page is awaited.
        std::exception_ptr failure;
        bool over = false;
        try {
            std::vector<Articulo> items;
            if (m_partial) {
                // No list means the end of the local pages. A list that is present but empty is an
                // ordinary page, and the loop goes on.
                std::optional<std::vector<Articulo>> local = co_await m_steps->getArticulosParciales(page);
                if (local)
                    items = std::move(*local);
                else
                    over = true;
            } else {
                ErpResult<std::vector<Articulo>> fetched = co_await m_erp->getArticulos(ArtSyncPass::kPageSize, page);
                checkpoint();
                // An error reported in the result is turned into an exception, so it takes the
                // same path as one thrown by the call.
                if (fetched.failed())
                    throw Failure(*fetched.error);
                items = std::move(fetched.result);
                if (items.empty()) {
                    warning(QStringLiteral("No hay más artículos para sincronizar."));
                    over = true;
                }
            }
            if (!over) {
                // Set before the page is saved: a first page that was read but could not be saved
                // is tried again and does not count as an unreadable ERP.
                anyFetched = true;
                const qint64 size = qint64(items.size());
                checkpoint();
                std::vector<Articulo> rest = takePackages(std::move(items), packages);
                checkpoint();
                std::optional<int> pageNumber;
                // The background pass saves without a page number.
                if (!m_profile.background)
                    pageNumber = page;
                co_await m_steps->guardarArts(std::move(rest), m_categorias, m_etiquetas, pageNumber);
                // The counter and the page number move only after the save returned, so a failed
                // save leaves page unchanged and the next round reads the same page.
                m_counters.downloaded += size;
                ++page;
                ++pagesRead;
                attempts = 0;
            }
        } catch (const CancelledSyncException &) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        const bool stop = co_await pageLoopStops(over, failure, anyFetched, page, attempts);
        if (stop)
            break;
    }

    info(QStringLiteral("DESCARGA DE ARTICULOS VELNOR FINALIZADA"));
    info(QStringLiteral("INICIANDO SINCRONIZACIÓN ") + m_profile.word + QStringLiteral(" DE PAQUETES..."));
    checkpoint();
    // Packages wait until the page loop is over and are saved in one call. This also happens when
    // the loop stopped at a limit or after failures, with the packages collected until then.
    const int paquetes = co_await m_steps->guardarArts(std::move(packages), m_categorias, m_etiquetas, std::nullopt);
    info(QStringLiteral("SINCRONIZACIÓN ") + m_profile.word + QStringLiteral(" DE PAQUETES FINALIZADA, ") +
         QString::number(paquetes) + QStringLiteral(" PAQUETES GUARDADOS"));
    info(QStringLiteral("TOTAL DE ARTÍCULOS EN VELNOR: ") + QString::number(m_counters.downloaded));
}

// Follows the paging of articles(), but always reads from the ERP starting at page 0, in a partial
// pass as well. Packages are again collected and handled after the other articles.
QCoro::Task<> PassRun::deletedArticles() {
    info(QStringLiteral("INICIANDO PROCESO DE ARTÍCULOS ELIMINADOS EN VELNOR..."));
    checkpoint();
    std::vector<Articulo> packages;
    int page = 0;
    int attempts = 0;
    bool anyFetched = false;
    while (true) {
        checkpoint();
        // Pages start at 0 and advance only when finished, so page is also the number of pages
        // handled.
        if (page >= ArtSyncPass::kMaxPages) {
            warning(QStringLiteral("SE ALCANZÓ EL LÍMITE DE ") + QString::number(ArtSyncPass::kMaxPages) +
                    QStringLiteral(" PÁGINAS DE ARTÍCULOS ELIMINADOS"));
            break;
        }
        std::exception_ptr failure;
        bool over = false;
        try {
            ErpResult<std::vector<Articulo>> fetched = co_await m_erp->getDeleteArticulos(ArtSyncPass::kPageSize, page);
            checkpoint();
            if (fetched.failed())
                throw Failure(*fetched.error);
            if (fetched.result.empty()) {
                warning(QStringLiteral("No hay más artículos para sincronizar."));
                over = true;
            } else {
                anyFetched = true;
                checkpoint();
                std::vector<Articulo> rest = takePackages(std::move(fetched.result), packages);
                checkpoint();
                const int deleted = co_await m_steps->deleteArticulos(std::move(rest));
                // Adds the number the deletion step reports, which need not be the size of the
                // page.
                m_counters.deleted += deleted;
                ++page;
                attempts = 0;
            }
        } catch (const CancelledSyncException &) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        const bool stop = co_await pageLoopStops(over, failure, anyFetched, page, attempts);
        if (stop)
            break;
    }
    checkpoint();
    const int deleted = co_await m_steps->deleteArticulos(std::move(packages));
    m_counters.deleted += deleted;
    info(QStringLiteral("PROCESO DE ARTÍCULOS ELIMINADOS EN VELNOR FINALIZADO, ") +
         QString::number(m_counters.deleted) + QStringLiteral(" ARTÍCULOS ELIMINADOS"));
}

QCoro::Task<> PassRun::differences() {
    info(QStringLiteral("Iniciando proceso de artículos con diferencias..."));
    const qint64 empresaId = Preferences::empresaId();
    const qint64 sucursalId = Preferences::sucursalId();

    // The changes the difference query finds are kept as pending first: the push below reads
    // every pending change, so a change whose push fails (or never happens because the pass
    // ends) is pushed again by a later pass, until the platform accepted it.
    int page = 1;
    while (true) {
        checkpoint();
        if (page > ArtSyncPass::kMaxPages) {
            warning(QStringLiteral("SE ALCANZÓ EL LÍMITE DE ") + QString::number(ArtSyncPass::kMaxPages) +
                    QStringLiteral(" PÁGINAS DE DIFERENCIAS"));
            break;
        }
        std::vector<ArticuloSimple> entries;
        std::exception_ptr failure;
        try {
            entries = co_await m_store->getDiferencias(empresaId, page, sucursalId, m_partial);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            error(QStringLiteral("Error al obtener diferencias de artículos: ") + syncFailureText(failure));
            // A failed query ends the loop in the same way as an empty page. What was marked
            // before it, now or in an earlier pass, is still pushed below.
            entries.clear();
        }
        if (entries.empty()) {
            warning(QStringLiteral("No hay diferencias encontradas"));
            break;
        }
        for (ArticuloSimple &entry : entries) {
            // An entry with neither a stock nor a price difference has nothing to send.
            if (!entry.diferenciaExistencia && !entry.diferenciaPrecio)
                continue;
            checkpoint();
            // An article withdrawn from the ERP keeps its last differences; pushing them would
            // bring it back to the platform.
            const bool deleted =
                co_await m_store->isMarkedDeleted(entry.clave.value_or(QString()), empresaId, sucursalId);
            if (deleted)
                continue;
            std::exception_ptr markFailure;
            try {
                co_await m_store->markPendientes(entry, empresaId, sucursalId);
            } catch (...) {
                markFailure = std::current_exception();
            }
            if (markFailure) {
                error(QStringLiteral("Error al registrar los cambios pendientes del artículo ") +
                      articleKeyText(entry.clave) + QStringLiteral(": ") + syncFailureText(markFailure));
                // Not kept: pushed now, as it was found.
                co_await pushEntry(std::move(entry));
            }
        }
        ++page;
    }
    co_await pushPending();
    info(QStringLiteral("TERMINADO PROCESO DE ARTICULOS CON DIFERENCIA"));
    info(QStringLiteral("TOTAL DE ARTÍCULOS CON DIFERENCIAS PROCESADOS: ") + QString::number(m_counters.processed));
}

// Works on its own copy of the entry, because it filters the prices and then gives the entry away.
QCoro::Task<bool> PassRun::pushEntry(ArticuloSimple entry) {
    // The conditional yields a temporary list, and binding it to a const reference keeps it alive
    // to the end of the function. A service without settings gives an empty list.
    const QList<Config> &configs = m_erp->configs() ? *m_erp->configs() : QList<Config>{};
    const QString claveAlmacen = Utils::getValueByCfg(configs, QStringLiteral("BRANCH_ID"));
    const QString claveLista = Utils::getValueByCfg(configs, QStringLiteral("LISTA_PRECIO_ERP"));
    // Without a configured list all prices are sent. With list "1" and prices of lists "1", "2"
    // and "1", the two of list "1" remain. If none belongs to it, the entry goes out with an empty
    // price list.
    if (!claveLista.isEmpty() && entry.preciosPublicacion) {
        std::vector<PrecioPublicacion> precios;
        for (PrecioPublicacion &precio : *entry.preciosPublicacion) {
            if (precio.claveListaPrecio == claveLista) {
                // Cleared only after the comparison; the key of the list is passed to the platform
                // separately in the call below.
                precio.claveListaPrecio.reset();
                precios.push_back(std::move(precio));
            }
        }
        entry.preciosPublicacion = std::move(precios);
    }
    ++m_counters.processed;
    QString message = QStringLiteral("PREPARANDO PARA ENVIAR EL ARTÍCULO ") + articleKeyText(entry.clave);
    if (entry.diferenciaExistencia)
        message += QStringLiteral(", SE ENVIARÁ LA EXISTENCIA ") + realText(entry.existencias.value_or(0.0));
    if (entry.diferenciaPrecio)
        message += QStringLiteral(", SE ENVIARÁ EL PRECIO ") + realText(entry.precio.value_or(0.0));
    // Logged before the call, because the entry is moved into it and its fields cannot be relied
    // on afterwards.
    logUnderBoth(m_profile, LogLevel::warning, message, entry.clave);
    checkpoint();
    const bool accepted = co_await m_platform->procesarArticuloSimple(std::move(entry), claveAlmacen, claveLista);
    co_return accepted;
}

// Walks the pending changes page by page, sends each one and takes its mark away only after the
// platform accepted it. A pass that stops halfway therefore leaves the unsent ones for later.
QCoro::Task<> PassRun::pushPending() {
    const qint64 empresaId = Preferences::empresaId();
    const qint64 sucursalId = Preferences::sucursalId();

    // Empty for the first page, then the position the store returned with the page before.
    // Accepted entries lose their marks during the walk, so numbered pages would shift and could
    // skip some.
    std::optional<QString> after;
    for (int pages = 0;; ++pages) {
        checkpoint();
        if (pages >= ArtSyncPass::kMaxPages) {
            warning(QStringLiteral("SE ALCANZÓ EL LÍMITE DE ") + QString::number(ArtSyncPass::kMaxPages) +
                    QStringLiteral(" PÁGINAS DE CAMBIOS PENDIENTES"));
            break;
        }
        PaginaPendientes pending;
        std::exception_ptr failure;
        try {
            pending = co_await m_store->getPendientes(empresaId, sucursalId, m_partial, after);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // Nothing is lost: the changes stay pending for the next pass.
            error(QStringLiteral("Error al obtener los cambios pendientes de enviar: ") + syncFailureText(failure));
            break;
        }
        for (ArticuloSimple &entry : pending.articulos) {
            checkpoint();
            // The push drops prices and clears list keys, so the marks could not be matched from
            // what it leaves; this copy is made before the entry is moved.
            const ArticuloSimple stored = entry; // the rows as stored, for taking their marks away
            const bool accepted = co_await pushEntry(std::move(entry));
            if (!accepted)
                continue; // stays pending
            std::exception_ptr clearFailure;
            try {
                co_await m_store->clearPendientes(stored, empresaId, sucursalId);
            } catch (...) {
                clearFailure = std::current_exception();
            }
            // The change was accepted but remains marked, so a later pass sends it again; the rest
            // of the page continues.
            if (clearFailure)
                error(QStringLiteral("Error al quitar los cambios enviados del artículo ") +
                      articleKeyText(stored.clave) + QStringLiteral(": ") + syncFailureText(clearFailure));
        }
        // The store's position decides the end, not the number of articles: an empty page that
        // names a next one does not stop the walk.
        if (!pending.siguiente)
            break;
        after = pending.siguiente;
    }
}

QCoro::Task<> PassRun::finish() {
    const QDateTime now = Clock::nowLocal();
    // Stored before the last checkpoint and the count, so the date stands even when one of those
    // ends the pass.
    Preferences::setLastSyncDate(ArtSyncPass::lastSyncDateText(now));
    // Whole seconds, with the fraction cut off: 12999 ms are reported as 12.
    const qint64 seconds = m_start.msecsTo(now) / 1000;
    checkpoint();
    m_counters.local = co_await m_store->countArticulos(Preferences::empresaId(), Preferences::sucursalId());
    info(QStringLiteral("SINCRONIZACIÓN FINALIZADA EN ") + QString::number(seconds) + QStringLiteral("S"));

    // The summary follows on its own; nothing waits for it.
    const ArtSyncProfile profile = m_profile;
    // The timer fires after the pass object may be gone, so the summary works on copies of the
    // profile and the counters and captures no reference to the object.
    const Counters counters = m_counters;
    QTimer::singleShot(Pauses::scaled(ArtSyncPass::kSummaryDelay), [profile, counters] {
        logPass(profile, LogLevel::info, QStringLiteral("RESUMEN DE SINCRONIZACIÓN:"));
        logPass(profile, LogLevel::info,
                QStringLiteral("- Total de artículos en bd local: ") + QString::number(counters.local));
        logPass(profile, LogLevel::info,
                QStringLiteral("- Total de artículos descargados de VELNOR: ") + QString::number(counters.downloaded));
        // The background summary leaves out the number of deleted articles.
        if (!profile.background)
            logPass(profile, LogLevel::info,
                    QStringLiteral("- Total de artículos eliminados de VELNOR: ") + QString::number(counters.deleted));
        logPass(profile, LogLevel::info,
                QStringLiteral("- Total de artículos con diferencias procesados: ") +
                    QString::number(counters.processed));
    });
}

} // namespace

QCoro::Task<PassOutcome> ArtSyncPass::run(ArtSyncPassEnv env, bool forced, std::shared_ptr<CancellationToken> token) {
    // The run object is kept in this coroutine's frame, so it lives until the awaited pass has
    // ended.
    PassRun pass(std::move(env), forced, std::move(token));
    PassOutcome outcome = co_await pass.run();
    co_return outcome;
}

QString ArtSyncPass::lastSyncDateText(const QDateTime &time) {
    // Milliseconds are written with three digits, 45 ms as .045, and no time zone is added; the
    // text means the local time it was given.
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace corvane
