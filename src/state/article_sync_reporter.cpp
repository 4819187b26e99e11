/*
 * Turns the outcome of an article sync pass into a message and returns the controller to rest. A
 * failure is reported at once, while a finished or cancelled pass is reported after a pause by a
 * detached task. In both cases the running status is switched off before the controller is reset.
 */
#include "state/article_sync_reporter.h"

#include "core/async/pauses.h"
#include "state/articulo_sync_controller.h"
#include "state/snackbar_service.h"
#include "sync/job/start_detached.h"

#include <QPointer>
#include <QTimer>

namespace corvane {

namespace {

QCoro::Task<void> reportLater(QPointer<ArticleSyncReporter> self, ArticuloSyncController *controller,
                              SnackbarService *messages, SyncOutcome outcome, std::function<void()> reload) {
    co_await Pauses::pause(std::chrono::milliseconds(ArticleSyncReporter::kWaitMs));
    // The reporter may be destroyed during the pause; then nothing is shown and the controller is
    // not touched.
    if (!self)
        co_return;
    if (outcome == SyncOutcome::success)
        messages->showCustomSnackBar(ArticleSyncReporter::kCompleted, true, 2, SnackBarType::success);
    else
        messages->showCustomSnackBar(ArticleSyncReporter::kCancelled, true, 2, SnackBarType::alert);
    // The outcome arrives as a copy, so it survives the reset. The reload runs with the status
    // already off and before the outcome is cleared.
    controller->setStatus(false);
    if (reload)
        reload();
    controller->reset();
}

} // namespace

ArticleSyncReporter::ArticleSyncReporter(ArticuloSyncController &controller, SnackbarService &messages, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_messages(messages) {
    connect(&controller.outcome(), &AsyncValueBase::changed, this, &ArticleSyncReporter::outcomeChanged);
}

void ArticleSyncReporter::outcomeChanged() {
    const auto &outcome = m_controller.outcome();
    if (outcome.hasError()) {
        m_messages.showCustomSnackBar(kFailed + outcome.error(), true, 2, SnackBarType::alert);
        // Left as it was, the page would stay "running" with no pass to stop. On the next turn,
        // so that every other listener sees the failure first.
        QPointer<ArticleSyncReporter> self(this);
        QTimer::singleShot(0, this, [self] {
            self->m_controller.setStatus(false);
            self->m_controller.reset();
        });
        return;
    }
    // Covers a pass that has not produced an outcome yet, which is not worth a message.
    if (!outcome.hasValue() || !outcome.value() || !*outcome.value())
        return;
    // A slot cannot wait for the pause, so the task runs on its own with a guarded pointer to this
    // object.
    startDetached(
        reportLater(QPointer<ArticleSyncReporter>(this), &m_controller, &m_messages, **outcome.value(), m_reload),
        QStringLiteral("ArticleSyncReporter"));
}

} // namespace corvane
