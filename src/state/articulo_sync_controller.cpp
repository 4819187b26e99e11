/*
 * Runs one manual article pass and turns its end, whether a returned value or an exception, into a
 * single outcome for listeners. Status and outcome are kept apart: sync() sets the status to true,
 * stop() can empty it while sync() is still suspended, and sync() reads it again on resuming to
 * tell a finished pass from an abandoned one.
 */
#include "state/articulo_sync_controller.h"

#include "core/async/pauses.h"
#include "state/app_stores.h"
#include "state/engine_wiring.h"
#include "state/snackbar_service.h"
#include "sync/articles/desktop_art_sync_service.h"
#include "sync/job/cancelled_sync_exception.h"

#include <QPointer>

#include <exception>

namespace corvane {

ArticuloSyncController::ArticuloSyncController(EngineWiring &engines, AppStores &stores, SnackbarService &messages,
                                               QObject *parent)
    : QObject(parent)
    , m_engines(engines)
    , m_stores(stores)
    , m_messages(messages) {
    // Makes the holder ready with an empty outcome instead of idle, the same state that reset()
    // restores.
    m_outcome.set(std::nullopt);
}

void ArticuloSyncController::setStatus(std::optional<bool> status) {
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void ArticuloSyncController::reset() {
    m_outcome.set(std::nullopt);
}

QCoro::Task<void> ArticuloSyncController::sync() {
    // The controller can be destroyed while the pass is awaited; this pointer then turns null and
    // no member is touched.
    QPointer<ArticuloSyncController> self(this);
    m_outcome.setLoading();
    setStatus(true);
    DesktopArtSyncService *engine = m_engines.articles();
    if (!engine) {
        m_outcome.setError(kNoEngine);
        co_return;
    }
    PassOutcome pass;
    QString failure;
    try {
        pass = co_await engine->syncNow(m_stores.sharedFirebird(), m_stores.sharedSqlite());
    } catch (const CancelledSyncException &) {
        pass = PassOutcome::cancelled(QString());
    } catch (const std::exception &e) {
        pass = PassOutcome::failed(QString::fromUtf8(e.what()));
    } catch (...) {
        pass = PassOutcome::failed(QString());
    }
    if (!self)
        co_return;
    switch (pass.kind) {
    case PassOutcomeKind::completed:
        // If stop() emptied the status meanwhile, even a pass that completed counts as cancelled;
        // with the status still true it is a success.
        m_outcome.set(m_status.has_value() ? SyncOutcome::success : SyncOutcome::cancelled);
        break;
    case PassOutcomeKind::cancelled:
        m_outcome.set(SyncOutcome::cancelled);
        break;
    case PassOutcomeKind::skipped:
    case PassOutcomeKind::failed:
        // A pass that did not do its work is never reported as completed.
        m_outcome.setError(pass.text.isEmpty() ? kUnknownFailure : pass.text);
        break;
    }
}

QCoro::Task<void> ArticuloSyncController::stop() {
    QPointer<ArticuloSyncController> self(this);
    // Emptied before the pause, so a pass that ends within those 300 ms is already published as
    // cancelled.
    setStatus(std::nullopt);
    co_await Pauses::pause(kStopDelay);
    if (!self)
        co_return;
    m_messages.danger(kStopping);
    if (DesktopArtSyncService *engine = m_engines.articles())
        co_await engine->cancelCurrentSync();
}

} // namespace corvane
