/*
 * Turns a snapshot of plain inputs into the view the bar draws. build() settles the ERP state
 * first, then the state of the service or of the settings rows, and only then lays out buttons.
 * Two row lists play different parts: erpRows decides which controls are available, rowsValue
 * whether a toggle stands on.
 */
#include "state/sync_bar_model.h"

#include "core/helpers/date_helpers.h"
#include "core/paths/app_paths.h"

#include <QDir>

namespace corvane {

namespace {

using Status = AsyncValueBase::Status;
using Button = SyncBarButton;

bool hasRow(const QList<Configuracion> &rows, const QString &nombre) {
    return SyncBarModel::firstRow(rows, nombre).has_value();
}

// A missing row counts as off, and so does any value other than an exact "S".
bool isOn(const QList<Configuracion> &rows, const QString &nombre) {
    const std::optional<Configuracion> row = SyncBarModel::firstRow(rows, nombre);
    return row && row->valor == QLatin1String("S");
}

// A button that needs the ERP settings: unavailable with the requirement tooltip when not met.
Button gated(Button button, bool allowed) {
    // The label, action and log request stay as built; clearing `busy` keeps a spinner off a
    // button that can't be used.
    if (allowed)
        return button;
    button.enabled = false;
    button.busy = false;
    button.icon = Button::Icon::unavailable;
    button.tooltip = SyncBarModel::kNeedsErp;
    return button;
}

// The label names what a press would do, so an engine that is on offers to stop. On a narrow page
// the text moves to the tooltip: with `on` and `narrow` both true, the articles toggle has an
// empty label, the stop icon and the tooltip "Detener Sinc. Artículos".
Button toggle(bool on, const QString &onLabel, const QString &offLabel, bool narrow, bool saving,
              Button::Action action) {
    Button b;
    const QString label = on ? onLabel : offLabel;
    b.label = narrow ? QString() : label;
    b.tooltip = narrow ? label : QString();
    b.icon = on ? Button::Icon::stop : Button::Icon::start;
    b.action = action;
    // A second press while the row is saved would flip it back before the first save ends.
    b.busy = saving;
    return b;
}

Button logButton(const QString &tooltip, LogViewRequest request) {
    Button b;
    b.tooltip = tooltip;
    b.icon = Button::Icon::log;
    b.action = Button::Action::openLog;
    b.log = std::move(request);
    return b;
}

// Being on and being allowed are judged apart. With SYNC_VENTAS at "S" but no CASH_REGISTER_ID
// among the ERP rows, the sales toggle on a wide page keeps the label "Detener Sinc. Ordenes" yet
// is disabled with the unavailable icon.
QList<SyncBarGroup> inAppGroups(const SyncBarInputs &in, bool priceList, bool cashRegister) {
    const QList<Configuracion> &rows = in.rowsValue;
    SyncBarGroup articles;
    articles.toggle =
        gated(toggle(isOn(rows, QStringLiteral("SYNC_ARTICULOS")), QStringLiteral("Detener Sinc. Artículos"),
                     QStringLiteral("Sincron. Artículos Automatica"), in.narrow, in.articlesSaving,
                     Button::Action::toggleArticles),
              priceList);
    articles.log =
        gated(logButton(QStringLiteral("Ver log de artículos"),
                        {QStringLiteral("Log General de articulos"), QStringLiteral("[DESKTOP_SYNC_ARTICLE]"), {}}),
              priceList);
    SyncBarGroup sales;
    sales.toggle = gated(toggle(isOn(rows, QStringLiteral("SYNC_VENTAS")), QStringLiteral("Detener Sinc. Ordenes"),
                                QStringLiteral("Sincron. Ordenes Automatica"), in.narrow, in.salesSaving,
                                Button::Action::toggleSales),
                         cashRegister);
    // The sales log follows the price-list condition, like the article controls.
    sales.log = gated(
        logButton(QStringLiteral("Ver log de ordenes de venta"),
                  {QStringLiteral("Log General de ordenes de venta"), QStringLiteral("[DESKTOP_SYNC_SALES]"), {}}),
        priceList);
    return {articles, sales};
}

// `narrow` isn't consulted here, so this toggle keeps its label at every width. Both texts follow
// `serviceRunning`: a busy button with the service not yet running shows "Iniciando Sync
// Local...".
SyncBarGroup serviceGroup(const SyncBarInputs &in, bool priceList) {
    SyncBarGroup group;
    Button b;
    const bool running = in.serviceRunning;
    b.label = running ? QStringLiteral("Detener Sync Local") : QStringLiteral("Iniciar Sync Local");
    b.icon = running ? Button::Icon::stop : Button::Icon::start;
    b.action = Button::Action::toggleService;
    b.busy = in.serviceBusy;
    b.busyText = running ? QStringLiteral("Deteniendo Sync Local...") : QStringLiteral("Iniciando Sync Local...");
    group.toggle = gated(b, priceList);
    group.log = gated(logButton(QStringLiteral("Ver log del servicio de sincronización"),
                                {QStringLiteral("Log Servicio Sincronizador"), {}, SyncBarModel::serviceLogPath()}),
                      priceList);
    return group;
}

SyncBarView textView(SyncBarView::Kind kind, const QString &text, bool spinner = false) {
    SyncBarView view;
    view.kind = kind;
    view.text = text;
    view.textSpinner = spinner;
    return view;
}

} // namespace

// Names must match exactly, case included. With duplicates the first in list order wins, and the
// caller gets a copy it may change freely.
std::optional<Configuracion> SyncBarModel::firstRow(const QList<Configuracion> &rows, const QString &nombre) {
    for (const Configuracion &row : rows) {
        if (row.nombre == nombre)
            return row;
    }
    return std::nullopt;
}

// The date is put in at each call, so a path kept past midnight names the previous day's file.
QString SyncBarModel::serviceLogPath() {
    return QDir(AppPaths::servicesDir())
        .filePath(QStringLiteral("logs/logSincronizadorCorvaneERP") + DateHelpers::simpleDate() +
                  QStringLiteral(".log"));
}

SyncBarView SyncBarModel::build(const SyncBarInputs &in) {
    // Failure is tested before readiness at each stage, because the readiness test would otherwise
    // catch a failed state and show it as loading.
    if (in.erp.status == Status::failed)
        return textView(SyncBarView::Kind::erpFailed, kErpFailed + in.erp.error);
    if (in.erp.status != Status::ready)
        return textView(SyncBarView::Kind::spinner, {});
    // Only the names count, and only among the rows the ERP service was built from.
    const bool priceList = hasRow(in.erpRows, QStringLiteral("LISTA_PRECIO_ERP"));
    const bool cashRegister = hasRow(in.erpRows, QStringLiteral("CASH_REGISTER_ID"));
    // Service mode returns on its own paths, so the state of the settings rows can't hold up or
    // fail the bar there.
    if (in.useSyncService) {
        if (in.service.status == Status::failed)
            return textView(SyncBarView::Kind::failure, kServiceFailed + in.service.error);
        if (in.service.status != Status::ready)
            return textView(SyncBarView::Kind::message, kServiceLoading);
        SyncBarView view;
        view.kind = SyncBarView::Kind::controls;
        view.groups = {serviceGroup(in, priceList)};
        return view;
    }
    if (in.rows.status == Status::failed)
        return textView(SyncBarView::Kind::failure, kRowsFailed + in.rows.error);
    if (in.rows.status != Status::ready)
        return textView(SyncBarView::Kind::message, kRowsLoading, true);
    SyncBarView view;
    view.kind = SyncBarView::Kind::controls;
    view.groups = inAppGroups(in, priceList, cashRegister);
    return view;
}

} // namespace corvane
