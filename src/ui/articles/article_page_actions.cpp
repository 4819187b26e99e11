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

namespace {
const QString kDateFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");
} // namespace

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
    row->valor = row->valor == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S");
    return *row;
}

QCoro::Task<void> ArticlePageActions::startPeriodicSync(std::optional<Configuracion> row) {
    AppContext &context = m_context;
    context.engines().activateArticlesPeriodic();
    co_await context.settings().saveConfigAndRefresh(toggled(std::move(row)));
    context.messages().success(kPeriodicStarted.arg(Configuration::syncArticulosInterval()));
}

QCoro::Task<void> ArticlePageActions::stopSync(std::optional<Configuracion> row) {
    AppContext &context = m_context;
    startDetached(context.engines().stopArticlesPeriodic(), QStringLiteral("Detener sincronización de artículos"));
    co_await context.settings().saveConfigAndRefresh(toggled(std::move(row)));
    context.messages().showCustomSnackBar(kPeriodicStopped, true, 2, SnackBarType::info);
}

QList<SyncInfoLine> ArticlePageActions::inAppInfo(std::optional<QDateTime> last, int intervalMinutes, bool rowOn) {
    using Tone = SyncInfoLine::Tone;
    QList<SyncInfoLine> lines;
    if (!last) {
        lines.append({QStringLiteral("No hay sincronización previa"), Tone::muted, 14, false});
    } else {
        lines.append(
            {QStringLiteral("Última sincronización:\n") + last->toString(kDateFormat), Tone::muted, 14, false});
        const QDateTime next = last->addSecs(qint64(intervalMinutes) * 60);
        lines.append({QStringLiteral("Próxima sincronización:\n") + next.toString(kDateFormat),
                      rowOn ? Tone::green : Tone::muted, 14, true});
    }
    if (!rowOn)
        lines.append({QStringLiteral("La sincronización automática\nestá desactivada"), Tone::orange, 12, false});
    lines.append({QStringLiteral("Frecuencia: Cada %1 minutos\nSolo mientras app esté abierta (desktop)\nSolo con "
                                 "conexión a internet")
                      .arg(intervalMinutes),
                  Tone::muted, 12, false});
    return lines;
}

QList<SyncInfoLine> ArticlePageActions::serviceInfo(ServiceState state) {
    using Tone = SyncInfoLine::Tone;
    QList<SyncInfoLine> lines;
    lines.append({QStringLiteral("La sincronización automática está gestionada\npor el servicio de sincronización."),
                  Tone::muted, 14, false});
    switch (state) {
    case ServiceState::loading:
        lines.append({QStringLiteral("Obteniendo estado del servicio..."), Tone::muted, 12, false});
        break;
    case ServiceState::failed:
        lines.append({QStringLiteral("Error al obtener el estado del servicio."), Tone::red, 12, false});
        break;
    case ServiceState::active:
        lines.append({QStringLiteral("El servicio de sincronización está activo."), Tone::green, 12, false});
        break;
    case ServiceState::inactive:
        lines.append({QStringLiteral("El servicio de sincronización está inactivo."), Tone::orange, 12, false});
        break;
    }
    lines.append({QStringLiteral("Frecuencia: Cada minuto\nSolo mientras el servicio continúe activo\nSolo con "
                                 "conexión a internet"),
                  Tone::muted, 12, false});
    return lines;
}

} // namespace corvane
