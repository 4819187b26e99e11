/*
 * Carries out the header's list-wide commands through the context's controller, engines and
 * settings, and reports them as messages. The periodic commands act on the engine first, then save
 * the flipped row and only then announce the change.
 */
#include "ui/articles/article_page_actions.h"

#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_context.h"
#include "state/articulo_sync_controller.h"
#include "state/engine_wiring.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"
#include "sync/job/start_detached.h"

namespace corvane {

ArticlePageActions::ArticlePageActions(AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context) {}

void ArticlePageActions::syncNow() {
    m_context.messages().showCustomSnackBar(kSyncing, true, 2, SnackBarType::info);
    startDetached(m_context.articleSync().sync(), QStringLiteral("Sincronización manual de artículos"));
}

QCoro::Task<void> ArticlePageActions::syncStop() {
    co_await m_context.articleSync().stop();
}

Configuracion ArticlePageActions::toggled(std::optional<Configuracion> row) {
    if (!row) {
        Configuracion made;
        made.empresaApiId = Preferences::empresaId();
        made.sucursalApiId = Preferences::sucursalId();
        made.nombre = kArticleRow;
        made.valor = QStringLiteral("S");
        return made;
    }
    // The row is a copy, so the caller's stays unchanged, and its other fields are kept. The
    // comparison is exact: a lowercase "s" also becomes "S".
    row->valor = row->valor == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S");
    return *row;
}

QCoro::Task<void> ArticlePageActions::startPeriodicSync(std::optional<Configuracion> row) {
    // The reference lives in the coroutine's frame, so the code after the wait does not go through
    // this object, which may have been destroyed with its page.
    AppContext &context = m_context;
    context.engines().activateArticlesPeriodic();
    co_await context.settings().saveConfigAndRefresh(toggled(std::move(row)));
    context.messages().success(kPeriodicStarted.arg(Configuration::syncArticulosInterval()));
}

QCoro::Task<void> ArticlePageActions::stopSync(std::optional<Configuracion> row) {
    AppContext &context = m_context;
    // Stopping is not awaited, so saving the row does not wait for a running pass to end.
    startDetached(context.engines().stopArticlesPeriodic(), QStringLiteral("Detener sincronización de artículos"));
    co_await context.settings().saveConfigAndRefresh(toggled(std::move(row)));
    context.messages().showCustomSnackBar(kPeriodicStopped, true, 2, SnackBarType::info);
}

} // namespace corvane
