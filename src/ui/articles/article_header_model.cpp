/*
 * Turns the state of the configuration rows, the ERP access and the sync status into what the
 * article header shows. build() tests loading, failure and missing access in that order and
 * returns at the first that holds, so the action buttons and the menu are made only when none
 * does.
 */
#include "ui/articles/article_header_model.h"

namespace corvane {

namespace {

const QString kArticleRow = QStringLiteral("SYNC_ARTICULOS");

// A row with an empty value doesn't count, but the search goes on, so a later row of the same name
// can still qualify.
bool priceListReady(const QList<Configuracion> &rows) {
    for (const Configuracion &row : rows)
        if (row.nombre == QLatin1String("LISTA_PRECIO_ERP") && !row.valor.isEmpty())
            return true;
    return false;
}

std::optional<Configuracion> firstArticleRow(const QList<Configuracion> &rows) {
    for (const Configuracion &row : rows)
        if (row.nombre == kArticleRow)
            return row;
    return std::nullopt;
}

// The status has three states: true offers to stop, false offers to start, and no value means a
// stop is still under way.
ArticleHeaderButton syncButton(std::optional<bool> status) {
    if (!status)
        return {QStringLiteral("sync_art"),
                QStringLiteral("Deteniendo sincronización"),
                OutlineIcon::stop,
                false,
                false,
                true};
    if (*status)
        return {QStringLiteral("sync_art"), QStringLiteral("Detener sincronización"), OutlineIcon::stop};
    return {QStringLiteral("sync_art"), QStringLiteral("Sincronizar ahora"), OutlineIcon::sync};
}

} // namespace

ArticleHeaderView ArticleHeaderView::build(const ArticleHeaderInputs &in) {
    ArticleHeaderView view;
    if (in.rows == ArticleHeaderInputs::Rows::loading) {
        view.body = Body::progress;
        return view;
    }
    if (in.rows == ArticleHeaderInputs::Rows::failed) {
        view.body = Body::configError;
        view.buttons.append({QStringLiteral("sync_art_error"), kConfigError, OutlineIcon::warning, false});
        return view;
    }
    if (!in.erpAccess) {
        view.body = Body::noAccess;
        return view;
    }
    view.body = Body::actions;
    view.selectArticles = in.syncParcial;
    const bool ready = priceListReady(in.configuraciones);
    // The row is looked up even when the price list isn't ready, and stays empty when there is
    // none.
    view.articleRow = firstArticleRow(in.configuraciones);
    if (ready)
        view.buttons.append(syncButton(in.status));
    // The flag turns false only while refreshing with a status of true. An absent status doesn't
    // equal true, so refreshing during a stop leaves it true.
    view.buttons.append({QStringLiteral("refresh_art"), QStringLiteral("Actualizar"), OutlineIcon::sync,
                         !(in.refreshing && in.status == true)});
    view.buttons.append(
        {QStringLiteral("filter_art"), QStringLiteral("Filtros"), OutlineIcon::filter, true, in.showFilters});
    view.buttons.append({QStringLiteral("export_excel_art"), QStringLiteral("Exportar para Corvane"),
                         OutlineIcon::spreadsheet, true, in.exporting});
    // Like the sync button, the menu needs a price list; without one it keeps its default.
    if (ready)
        view.menu = syncMenuEntries(view.articleRow, in.useSyncService);
    return view;
}

} // namespace corvane
