/*
 * Runs the article export as a chain of coroutines: start() takes the single job slot, run() keeps
 * the display awake around a cached or a full run, and both runs end in the workbook step. A full
 * run gathers pages of articles, then the images of each, and on success leaves its rows in the
 * state for later cached runs. m_held spans the whole job, while m_token exists only between
 * taking the lock and the end of a run. Failures are noted inside handlers and reported after
 * them, because C++ does not allow co_await in a catch block.
 */
#include "state/export_job.h"

#include "core/async/clock.h"
#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/notifications/app_notifications_service.h"
#include "core/power/keep_awake.h"
#include "core/preferences/configuration.h"
#include "erp/api_velnor_service.h"
#include "state/erp_service.h"
#include "state/local_articles.h"
#include "sync/job/cancellation_token.h"
#include "sync/job/cancelled_sync_exception.h"
#include "sync/job/exception_text.h"
#include "sync/job/start_detached.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>

#include <cmath>
#include <stdexcept>

namespace corvane {

namespace {

const QString kTitle = QString::fromUtf8(ExportJob::logTitle);
const QString kCompleted = QStringLiteral("Exportación completada");
const QString kCancelledTitle = QStringLiteral("Exportación cancelada");
const QString kCancelledStatus = QStringLiteral("Cancelado por el usuario");
const QString kCancelledBody = QStringLiteral("Cancelaste la operación de exportación de artículos.");
const QString kFailedTitle = QStringLiteral("Error en exportación");
const QString kKeepAwakeReason = QStringLiteral("Exportando artículos a Excel");
constexpr double kEpsilon = 1e-9; // sums of shares land a hair below a round figure

// In a double 0.29 * 100 is 28.999999999999996, which floor alone would turn into 28; the small
// addition gives 29.
int wholePercent(double share) {
    return int(std::floor(share * 100.0 + kEpsilon));
}

QCoro::Task<void> progressToast(int percent) {
    co_await AppNotificationsService::showProgress(QStringLiteral("Progreso: %1%").arg(percent), percent);
}

} // namespace

ExportJob::ExportJob(ErpService &erp, AppStores &stores, UiState &ui, KeepAwake &keepAwake, QObject *parent)
    : QObject(parent)
    , m_erp(erp)
    , m_stores(stores)
    , m_ui(ui)
    , m_keepAwake(keepAwake) {
    connect(&m_erp.facade(), &AsyncValueBase::changed, this, [this] { facadeChanged(); });
}

ExportJob::~ExportJob() {
    if (m_token)
        m_token->cancel();
}

// A missing argument leaves its field as it was, so an ending that passes no progress keeps the
// bar where it stopped.
void ExportJob::set(std::optional<double> progress, std::optional<QString> status) {
    if (progress)
        m_state.progress = *progress;
    if (status)
        m_state.status = *status;
    emit stateChanged();
}

void ExportJob::setInBackground(bool inBackground) {
    m_state.inBackground = inBackground;
    emit stateChanged();
}

void ExportJob::facadeChanged() {
    const std::shared_ptr<ApiVelnorService> current = m_erp.current();
    // Facades are compared by identity: a rebuilt one drops the cache even when its settings are
    // equal.
    if (m_state.cachedArts && (!current || current != m_cacheFacade.lock())) {
        m_state.cachedArts.reset(); // another ERP configuration: its catalogue is not this one
        emit stateChanged();
    }
}

bool ExportJob::cacheUsable() const {
    if (!m_state.hasCache() || !m_state.lastExportAt)
        return false;
    const std::shared_ptr<ApiVelnorService> current = m_erp.current();
    // The null test comes first because an expired weak pointer also locks to null and would
    // otherwise match an absent facade.
    if (!current || current != m_cacheFacade.lock())
        return false;
    // The bound is exclusive: after an export at 10:00:00 the cache serves until 10:09:59 and no
    // longer at 10:10:00.
    return Clock::nowLocal() < m_state.lastExportAt->addSecs(kCacheAge.count());
}

void ExportJob::start() {
    if (m_held) {
        logDebug(QStringLiteral("Export ya está corriendo, se ignora start()"), kTitle, kTitle);
        return;
    }
    // Set before the coroutine is created, so a second start() is turned away even while the first
    // still waits for its lock.
    m_held = true;
    // A cancel that arrives after the last job dropped its token but before its slot was freed
    // also sets this flag; it must not stop the new job.
    m_cancelEarly = false;
    startDetached(run(cacheUsable()), kTitle, kTitle);
}

void ExportJob::cancel() {
    if (m_token)
        m_token->cancel();
    else if (m_held)
        m_cancelEarly = true; // before the token exists: it is made cancelled
}

// Called with the lock held. A cancel noted earlier is moved onto the new token, so a full run
// stops at the first check of its page loop.
std::shared_ptr<CancellationToken> ExportJob::makeToken() {
    m_token = std::make_shared<CancellationToken>(kCancelReason);
    if (m_cancelEarly)
        m_token->cancel();
    return m_token;
}

bool ExportJob::endIsFailure(const QString &status) {
    // These prefixes match the status texts written by fullRun, endFailed and endCancelled, so a
    // change there needs one here. "Falló" is a UTF-16 literal because QLatin1String would read
    // the two UTF-8 bytes of its accented letter as two characters.
    return status.startsWith(QLatin1String("Error")) || status.startsWith(QStringLiteral("Falló")) ||
           status.startsWith(QLatin1String("Cancelado")) || status.contains(QLatin1String("cancelada"));
}

QCoro::Task<void> ExportJob::idle() {
    // Tested again after each signal, since a slot of jobEnded may already have started the next
    // job.
    while (m_held)
        co_await qCoro(this, &ExportJob::jobEnded);
}

QCoro::Task<bool> ExportJob::idleWithin(std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (m_held) {
        // The limit covers the whole wait, not each job: with 5000 ms, a job that ends after 2000
        // ms and is followed by another leaves 3000 ms.
        const std::chrono::milliseconds left = limit - std::chrono::milliseconds(clock.elapsed());
        if (left.count() <= 0)
            co_return false;
        co_await qCoro(this, &ExportJob::jobEnded, left);
    }
    co_return true;
}

QCoro::Task<void> ExportJob::run(bool cached) {
    // Taken before the first suspension, so a facade rebuilt during the waits below does not
    // change the one this run reads from.
    const std::shared_ptr<ApiVelnorService> service = m_erp.current();
    co_await m_keepAwake.hold(kKeepAwakeReason);
    std::exception_ptr other;
    try {
        if (cached)
            co_await cachedRun();
        else
            co_await fullRun(service);
    } catch (...) {
        // Kept until the end so that the display is released and the slot freed before the
        // exception leaves.
        other = std::current_exception();
    }
    co_await m_keepAwake.release();
    // Cleared before the signals, so a slot may call start() at once and idle() sees the job as
    // over.
    m_held = false;
    emit stateChanged();
    emit jobEnded();
    if (other)
        std::rethrow_exception(other);
}

// Needs makeToken() to have run, as the request copies m_token. The window state is passed as a
// function, so hiding the window in mid-run still counts when the workbook step asks.
ExportWorkbook::Request ExportJob::workbookRequest(std::shared_ptr<const std::vector<ExportRow>> rows, bool toasts) {
    ExportWorkbook::Request request;
    request.rows = std::move(rows);
    request.token = m_token;
    request.inBackground = [this] { return m_state.inBackground; };
    request.progress = [this, toasts](double share, const QString &status) {
        set(share, status);
        // The image loop brings a run with rows to 0.35 + 0.6 = 0.95, so the toast stays at 95
        // during the workbook step. It is detached because this callback cannot await.
        if (toasts)
            startDetached(progressToast(95), kTitle, kTitle);
    };
    request.saveAs = m_saveAs;
    request.ui = &m_ui;
    request.downloadsDir = m_downloadsDir;
    return request;
}

QCoro::Task<void> ExportJob::fullRun(std::shared_ptr<ApiVelnorService> service) {
    co_await AppNotificationsService::showIndeterminateProgress();
    co_await m_lock.acquire();
    const std::shared_ptr<CancellationToken> token = makeToken();
    m_state.isRunning = true;
    set(0.0, QStringLiteral("Iniciando exportación de artículos..."));

    // Starts as error, so the two general handlers need only supply the text.
    End end = End::error;
    Collected got;
    QString errorText;
    try {
        // Partial sync needs the facade too, since the images are read from it whatever the source
        // of the articles.
        if (!service)
            throw std::runtime_error("No hay un servicio ERP disponible.");
        got = co_await collectAndWrite(service, token);
        end = got.ok ? End::success : End::failure;
    } catch (const CancelledSyncException &) {
        end = End::cancelled;
    } catch (const std::exception &e) {
        errorText = exceptionText(e);
    } catch (...) {
        errorText = exceptionText(std::current_exception());
    }

    switch (end) {
    case End::success:
        // Stored on success only, together with the facade the rows came from; cacheUsable()
        // compares that facade with the current one.
        m_state.cachedArts = got.rows;
        m_cacheFacade = service;
        m_state.lastExportAt = Clock::nowLocal();
        set(1.0, kCompleted);
        co_await AppNotificationsService::completeProgress(got.message, kCompleted);
        break;
    case End::failure:
        co_await endFailed(got.message);
        break;
    case End::cancelled:
        co_await endCancelled();
        break;
    case End::error:
        logError(QStringLiteral("Error en export job: ") + errorText, kTitle, kTitle, errorText);
        set(std::nullopt, QStringLiteral("Error: ") + errorText);
        co_await AppNotificationsService::completeProgress(
            QStringLiteral("Ocurrió un error durante la exportación de artículos."), kFailedTitle);
        break;
    }
    // Dropped before the lock is released, so the next holder of the lock starts with a token of
    // its own.
    m_token.reset();
    m_state.isRunning = false;
    emit stateChanged();
    m_lock.release();
}

QCoro::Task<void> ExportJob::endFailed(QString message) {
    set(std::nullopt, QStringLiteral("Falló: ") + message);
    co_await AppNotificationsService::completeProgress(message, kFailedTitle);
}

QCoro::Task<void> ExportJob::endCancelled() {
    set(std::nullopt, kCancelledStatus);
    co_await AppNotificationsService::completeProgress(kCancelledBody, kCancelledTitle);
}

QCoro::Task<void> ExportJob::cachedRun() {
    co_await AppNotificationsService::showIndeterminateProgress();
    co_await m_lock.acquire();
    makeToken();
    m_state.isRunning = true;
    set(0.0, QStringLiteral("Generando Excel desde caché..."));

    End end = End::error;
    ExportWorkbook::Result result;
    std::exception_ptr other;
    try {
        // The rows already carry their images from the full run, so nothing is read from the ERP;
        // no toasts are asked for.
        result = co_await ExportWorkbook::generate(workbookRequest(m_state.cachedArts, false));
        end = result.ok ? End::success : End::failure;
    } catch (const CancelledSyncException &) {
        end = End::cancelled;
    } catch (...) {
        // Passed on to run() only after the token is dropped and the lock released.
        other = std::current_exception();
    }

    switch (end) {
    case End::success:
        // A cached export renews the period as well: a full run at 10:00 and a cached one at 10:08
        // keep the cache usable until 10:18.
        m_state.lastExportAt = Clock::nowLocal();
        m_state.lastFilePath = result.message;
        set(1.0, QStringLiteral("Exportación completada (caché)"));
        co_await AppNotificationsService::completeProgress(result.message, kCompleted);
        break;
    case End::failure:
        // Reported as a full run reports it, so a failed save never looks finished.
        co_await endFailed(result.message);
        break;
    case End::cancelled:
        co_await endCancelled();
        break;
    case End::error:
        break;
    }
    m_token.reset();
    m_state.isRunning = false;
    emit stateChanged();
    if (end == End::cancelled || end == End::error)
        co_await AppNotificationsService::completeProgress(QStringLiteral("Se canceló la notificación de progreso."),
                                                           kCancelledTitle);
    m_lock.release();
    if (other)
        std::rethrow_exception(other);
}

// Works in two phases, first the pages of articles, then the images and the workbook. Failures
// come back as a result with ok false, while a cancellation leaves as an exception for fullRun to
// tell apart.
QCoro::Task<ExportJob::Collected> ExportJob::collectAndWrite(std::shared_ptr<ApiVelnorService> service,
                                                             std::shared_ptr<CancellationToken> token) {
    logDebug(QStringLiteral("Iniciando exportado de articulos a excel..."), kTitle, kTitle);
    const bool syncParcial = Configuration::syncParcial();
    const bool useSyncService = Configuration::useSyncService();
    LocalArticles local(m_stores, useSyncService);

    std::vector<Almacen> almacenes;
    if (!syncParcial) {
        // A failed read is not fatal: the list stays empty, and the page loop then uses
        // getArticulos instead of getArticulosTotal.
        ErpResult<std::vector<Almacen>> read = co_await service->getAlmacenes();
        if (!read.failed())
            almacenes = std::move(read.result);
    }

    // Pages of the local selection are counted from 1, those of the ERP from 0.
    int page = syncParcial ? 1 : 0;
    int pagesRead = 0;
    int tries = 0;
    int dots = 0;
    double progress = 0.0;
    size_t lastPageSize = 0;
    std::optional<QString> firstPageError; // no page arrived and the first one failed
    std::vector<ExportRow> collected;
    // An empty page ends the loop, not a short one: 250 articles arriving as 100, 100 and 50 take
    // a fourth read that brings nothing.
    do {
        token->throwIfCancelled();
        // Reaching the limit is not a failure; the rows gathered so far go on to the second phase.
        if (pagesRead >= kMaxPages) {
            logError(QStringLiteral("Se alcanzó el límite de %1 páginas; se exporta lo obtenido.").arg(kMaxPages),
                     kTitle, kTitle);
            break;
        }
        // Filled in the handler and acted on after it, because the pause before a retry has to be
        // awaited.
        std::optional<QString> failure;
        bool ended = false;
        try {
            std::vector<Articulo> read;
            if (syncParcial) {
                try {
                    read = co_await local.partialPage(kPageSize, page, QString());
                } catch (const CancelledSyncException &) {
                    // Rethrown unchanged, so a cancellation is not wrapped as a read error and
                    // tried again.
                    throw;
                } catch (const std::exception &) {
                    throw std::runtime_error((QStringLiteral("Error al obtener artículos para sync parcial: ") +
                                              exceptionMessage(std::current_exception()))
                                                 .toStdString());
                }
                token->throwIfCancelled();
                if (read.empty()) {
                    logError(QStringLiteral("No hay más articulos por exportar."), kTitle, kTitle);
                    ended = true;
                }
            } else {
                ErpResult<std::vector<Articulo>> answer;
                if (almacenes.empty())
                    answer = co_await service->getArticulos(kPageSize, page);
                else
                    answer = co_await service->getArticulosTotal(almacenes, page);
                // Turned into an exception so that an ERP error takes the same retry path as one
                // thrown by the call.
                if (answer.failed())
                    throw std::runtime_error(answer.error->toStdString());
                read = std::move(answer.result);
                if (read.empty()) {
                    logDebug(QStringLiteral("No hay más articulos por sincronizar."), kTitle, kTitle);
                    ended = true;
                }
            }
            if (!ended) {
                collected.reserve(collected.size() + read.size());
                for (const Articulo &a : read)
                    collected.push_back(ExportRow::fromArticulo(a));
                lastPageSize = read.size();
                ++page;
                ++pagesRead;
                // Counts failures in a row, so a page that arrives gives the next one all its
                // tries again.
                tries = 0;
                dots = (dots + 1) % 4;
                // The first 35 pages bring the bar to 0.35, and later ones leave bar and status
                // alone. The epsilon keeps a sum just under 0.35 from adding a 36th step.
                if (progress < 0.35 - kEpsilon) {
                    progress += 0.01;
                    set(progress, QStringLiteral("Obteniendo artículos ") + QString(dots, QLatin1Char('.')));
                    token->throwIfCancelled();
                }
            }
        } catch (const CancelledSyncException &) {
            throw;
        } catch (const std::exception &e) {
            failure = exceptionText(e);
        }
        if (ended)
            break;
        if (failure) {
            logError(QStringLiteral("Error al obtener articulos: ") + *failure, kTitle, kTitle);
            if (pagesRead == 0) {
                firstPageError = failure; // nothing arrived: the export fails, it never looks finished
                break;
            }
            // The 600th failure in a row gives up, after 599 pauses of 100 ms, about 60 seconds
            // besides the requests themselves. The rows gathered so far are not returned.
            if (++tries >= kMaxPageTries) {
                logError(QStringLiteral("La página %1 falló %2 veces seguidas; se detiene la exportación.")
                             .arg(page)
                             .arg(tries),
                         kTitle, kTitle);
                co_return Collected{false, *failure, {}};
            }
            // The page number has not moved, so the next turn asks for the same page, after
            // checking for a cancel.
            co_await Pauses::pause(std::chrono::milliseconds(100));
        }
    } while (lastPageSize > 0);

    if (firstPageError)
        co_return Collected{false, *firstPageError, {}};

    // Shared so that the workbook step and the cache use the same rows without copying them.
    auto rows = std::make_shared<std::vector<ExportRow>>(std::move(collected));
    std::optional<QString> failure;
    ExportWorkbook::Result result;
    try {
        const int total = int(rows->size());
        set(0.35, QStringLiteral("Artículos obtenidos: %1. Procesando datos...").arg(total));
        co_await AppNotificationsService::showProgress(QStringLiteral("Progreso: 35%"), 35);
        token->throwIfCancelled();
        logDebug(QStringLiteral("Total de articulos obtenidos: %1").arg(total), kTitle, kTitle);
        logDebug(QStringLiteral("Generando archivo excel..."), kTitle, kTitle);

        // Spreads 0.6 over the articles: 200 of them give 0.003 each, from 0.35 up to 0.95. The
        // test avoids a division by zero when there are none.
        const double step = total > 0 ? 0.6 / total : 0.0;
        double running = 0.35;
        for (ExportRow &row : *rows) {
            token->throwIfCancelled();
            logDebug(QStringLiteral("Obteniendo imágenes para el artículo: ") + row.clave, kTitle, kTitle);
            const double before = running;
            running += step;
            set(running, QStringLiteral("Obteniendo imágenes del artículo ") + row.clave + QStringLiteral("..."));
            // True for the article that crosses a mark. With steps of 0.003, the 50th reaches 0.5
            // and the 134th reaches 0.752, shown as 75%. A single article crosses both marks at
            // once and gives one toast, at 95%.
            const bool milestone = (before < 0.5 - kEpsilon && running >= 0.5 - kEpsilon) ||
                                   (before < 0.75 - kEpsilon && running >= 0.75 - kEpsilon);
            if (milestone)
                co_await progressToast(wholePercent(running));
            token->throwIfCancelled();
            const std::vector<Imagen> images = co_await service->getImagenesProducto(row.clave);
            // Replaces the images taken from the article itself; an empty answer leaves all five
            // places empty.
            row.setImagenes(images);
            token->throwIfCancelled();
        }
        result = co_await ExportWorkbook::generate(workbookRequest(rows, true));
    } catch (const CancelledSyncException &) {
        throw;
    } catch (const std::exception &e) {
        // There is no retry in this phase: an exception while reading one article's images fails
        // the whole export.
        failure = exceptionText(e);
    }
    if (failure) {
        logError(QStringLiteral("Error al exportar articulos a excel: ") + *failure, kTitle, kTitle);
        co_return Collected{false, *failure, rows};
    }
    co_return Collected{result.ok, result.message, rows};
}

} // namespace corvane
