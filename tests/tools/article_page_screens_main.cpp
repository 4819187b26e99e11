// Renders the article table, its page bar, the synchronisation information dialog and the
// article page with a running export to PNG files, for docs/screens and for a look by eye:
//
//   corvane_article_page_screens <folder>
//
// Runs on a fresh profile in a temporary folder, against the ERP double; needs a display
// (xvfb-run, or QT_QPA_PLATFORM=offscreen).
#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/erp_service.h"
#include "state/export_job.h"
#include "state/settings_rows.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "support/erp_double.h"
#include "support/screen_tool.h"
#include "ui/articles/article_filter_panel.h"
#include "ui/articles/article_log_dialog.h"
#include "ui/articles/article_page.h"
#include "ui/articles/article_page_actions.h"
#include "ui/articles/article_page_bar.h"
#include "ui/articles/article_picker_dialog.h"
#include "ui/articles/article_row_actions.h"
#include "ui/articles/article_table_view.h"
#include "ui/articles/sync_info_dialog.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using namespace corvane;

// Fills only the fields the sample rows have in common; the flags and the previous price and stock
// stay at their defaults until sampleRows sets them. The update time is fixed, so it reads the
// same in the pictures of every run.
Articulo article(const QString &clave, const QString &nombre, double precio, double existencias) {
    Articulo a;
    a.clave = clave;
    a.sku = QStringLiteral("SKU-") + clave;
    a.nombre = nombre;
    a.precioBase = precio;
    a.existencias = existencias;
    a.fechaActualizacion = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    return a;
}

// One row for each look the table has to show. The order is relied on elsewhere: logShots takes
// rows 0 and 1, and filterShot takes rows 1 and 3 for the confirmations, so new rows belong at the
// end.
std::vector<Articulo> sampleRows() {
    Articulo fresh = article(QStringLiteral("A-1001"), QStringLiteral("Café molido 500 g"), 149.9, 12);
    fresh.esNuevo = true;
    // Price up and stock down: 112.5 against 100 is a rise of 12.5 %, and 30 against 34 is a fall
    // of 4.
    Articulo registered = article(QStringLiteral("A-1002"), QStringLiteral("Taza de cerámica"), 112.5, 30);
    registered.precioAnterior = 100;
    registered.existenciasAnterior = 34;
    // Price down with stock unchanged: 90 against 100 is a fall of 10 %, and the stock is 8 both
    // times.
    Articulo cheaper = article(QStringLiteral("A-1003"), QStringLiteral("Filtro de papel x100"), 90, 8);
    cheaper.precioAnterior = 100;
    cheaper.existenciasAnterior = 8;
    Articulo removed = article(QStringLiteral("A-1004"), QStringLiteral("Molino manual"), 650, 0);
    removed.eliminado = true;
    // The reverse of the row above it: the price stays at 299 while the stock goes from 3 to 5.
    Articulo package = article(QStringLiteral("P-2001"), QStringLiteral("Paquete desayuno"), 299, 5);
    package.esPaquete = QStringLiteral("S");
    package.precioAnterior = 299;
    package.existenciasAnterior = 3;
    return {fresh, registered, cheaper, removed, package};
}

// Grabs the widget as it stands, so the caller must have shown it and let its events run first. A
// file that can't be written is reported on stderr and the run goes on to the next picture.
void save(QWidget &w, const QString &folder, const QString &name) {
    const QString path = QDir(folder).filePath(name);
    if (!w.grab().save(path))
        std::fprintf(stderr, "no se pudo guardar %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

void tableShot(const QString &folder, int width, const QString &name) {
    QWidget frame;
    frame.setObjectName(QStringLiteral("frame"));
    // The selector ties the background to this one object; a rule without it would be inherited by
    // the child widgets and paint over their own colours.
    frame.setStyleSheet(QStringLiteral("#frame { background: %1; }").arg(AppColors::primaryColor.name()));
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *model = new ArticleTableModel;
    model->setPageBackground(AppColors::scaffoldBackgroundColor);
    model->setArticles(sampleRows(), ArticleTableMode::list);
    // The bar gets sample numbers of its own, which need not agree with the five rows in the table
    // below it.
    column->addWidget(new ArticlePageBar(PaginatedList(0, 20), 95, 20, 1, true, nullptr, {}));
    auto *table = new ArticleTableView(model);
    column->addWidget(table);
    frame.resize(width, 480);
    frame.show();
    // Lets the pending show and layout events run, so that the children have their final places
    // before the grab.
    QApplication::processEvents();
    save(frame, folder, name);
}

void infoShot(const QString &folder, const QList<SyncInfoLine> &lines, const QString &name) {
    SyncInfoDialog dialog(lines);
    // Only the height follows the content: the width is held at 420, so dialogs with different
    // lines come out equally wide.
    dialog.resize(420, dialog.sizeHint().height());
    dialog.show();
    QApplication::processEvents();
    save(dialog, folder, name);
}

using corvane::test::settle;

// Writes one setting and blocks until it is stored, so a reload that follows finds it. The 3 and 5
// are the ids that main gives to Preferences; change them in both places, or the rows belong to
// another company and branch than the one in use.
void store(AppContext &context, const QString &nombre, const QString &valor) {
    QCoro::waitFor(context.stores().sqlite().configuracionesDao().saveDataResponsive(
        Configuracion{std::nullopt, 3, 5, nombre, valor, std::nullopt}));
}

// The log dialog of a registered article with entries and of a new one without.
void logShots(const QString &folder) {
    // Starts from an empty history, so that it holds just the two entries logged below.
    AppLogger::instance().clearHistory();
    logInfo(QStringLiteral("Precio actualizado: $112.50"), QStringLiteral("Sync"), QStringLiteral("A-1002"));
    logError(QStringLiteral("Imagen rechazada por la plataforma"), QStringLiteral("Sync"), QStringLiteral("A-1002"));
    const std::vector<Articulo> rows = sampleRows();
    // Row 1 is A-1002, the key both entries were logged under; row 0 is A-1001, which has none and
    // so gives the empty dialog.
    for (const auto &[index, name] : {std::pair{1, "article_log_entries.png"}, std::pair{0, "article_log_empty.png"}}) {
        ArticleLogDialog dialog(rows[std::size_t(index)]);
        dialog.show();
        QApplication::processEvents();
        save(dialog, folder, QString::fromLatin1(name));
    }
}

// The filter panel over the ERP double, with a search text and two options chosen.
void filterShot(const QString &folder) {
    // Declared before the context, so it is destroyed after it and still answers while the context
    // is taken down.
    test::ErpDouble erp;
    erp.setAccount(QStringLiteral("erp@tienda.example.com"), QStringLiteral("Secreta-ERP-2"), 17);
    VelnorEndpoints endpoints;
    endpoints.apiBase = erp.apiBase();
    endpoints.loginBase = erp.loginBase();
    // Must come before the context is built, so that whatever reads the addresses from then on
    // gets those of the double.
    VelnorEndpoints::setForTests(endpoints);
    AppContext context;
    // The tables have to exist before store can write settings into them.
    QCoro::waitFor(context.stores().migrate());
    // These three rows repeat the account given to the double above, with the branch 17 as text;
    // if they differ, the login no longer matches.
    store(context, QStringLiteral("EMAIL"), QStringLiteral("erp@tienda.example.com"));
    store(context, QStringLiteral("PASSWORD"), QStringLiteral("Secreta-ERP-2"));
    store(context, QStringLiteral("BRANCH_ID"), QStringLiteral("17"));
    QCoro::waitFor(context.erp().reload());
    QWidget frame;
    frame.setObjectName(QStringLiteral("frame"));
    frame.setStyleSheet(QStringLiteral("#frame { background: %1; }").arg(AppColors::primaryColor.name()));
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(16, 16, 16, 16);
    auto *panel = new ArticleFilterPanel(context, FlujoProvider::queryArticles, true);
    column->addWidget(panel);
    frame.resize(1080, 300);
    frame.show();
    // The choices pressed below belong to lists that load on their own, so the panel has to be
    // done with them first.
    settle([panel] { return panel->listsSettled(); });
    // As tall as its groups need at this width (they wrap to a second row when narrow).
    frame.resize(1080, std::max(300, frame.heightForWidth(1080)));
    panel->press(ArticleFilterChoices::Group::favorito, QStringLiteral("Si"));
    panel->press(ArticleFilterChoices::Group::existencias, QStringLiteral("Negativa"));
    // The condition never holds, so this is simply a wait of 300 ms that lets the panel redraw.
    settle([] { return false; }, 300);
    save(frame, folder, QStringLiteral("article_filter_panel.png"));

    // Parent window for the picker and, further down, for the row menu's confirmations. It comes
    // after the context and is therefore destroyed before it.
    QWidget host;
    host.resize(1400, 900);
    host.show();
    auto *picker = new ArticlePickerDialog(context, &host);
    picker->open();
    // A settled list may still be empty, so this waits for rows as well: the loop below needs some
    // to pick.
    settle([picker] { return picker->listSettled() && picker->table()->articleModel()->rowCount() > 0; });
    // Bounded by the row count too: with a single row only that one is picked, and articleAt is
    // not asked for a row that isn't there.
    for (int row = 0; row < 2 && row < picker->table()->articleModel()->rowCount(); ++row)
        picker->setPicked(picker->table()->articleModel()->articleAt(row), true);
    settle([] { return false; }, 300);
    save(*picker->dialog(), folder, QStringLiteral("article_picker_two_selected.png"));
    picker->dialog()->reject();
    settle([] { return false; }, 100);

    // The page with its header's actions and the ERP double's first page.
    store(context, QStringLiteral("LISTA_PRECIO_ERP"), QStringLiteral("1"));
    // Settings and ERP service are both brought up to date after the new row is stored and before
    // the page is built on them.
    QCoro::waitFor(context.settings().refresh());
    QCoro::waitFor(context.erp().reload());
    {
        ArticlePage page(context);
        page.resize(1080, 760);
        page.show();
        // The header's button is awaited separately from the list, because a settled list alone
        // does not show that the actions are in place.
        settle([&page] { return page.listSettled() && page.headerButton(QStringLiteral("sync_art")) != nullptr; },
               20000);
        settle([] { return false; }, 300);
        save(page, folder, QStringLiteral("article_page_1080.png"));
        // The page is destroyed at the end of this block, so any load begun since the picture is
        // given time to finish.
        settle([&page] { return page.listSettled(); });
    }

    // The row menu's two confirmations.
    ArticleRowActions rowActions(context, FlujoProvider::querySyncParcialArticles, &host);
    const std::vector<Articulo> rows = sampleRows();
    for (const auto &[action, name] : {std::pair{ArticleRowAction::deleteFromPlatform, "article_confirm_delete.png"},
                                       std::pair{ArticleRowAction::discard, "article_confirm_discard.png"}}) {
        // Discard is asked about row 1, A-1002, and deletion about row 3, A-1004, the row marked
        // as removed.
        rowActions.run(rows[action == ArticleRowAction::discard ? 1 : 3], action);
        settle([] { return false; }, 200);
        save(*rowActions.openDialog(), folder, QString::fromLatin1(name));
        // Closes the question by rejecting it, so the action is not confirmed and the next one
        // starts with no dialog open.
        rowActions.openDialog()->reject();
        settle([] { return false; }, 100);
    }
    // The double ends with this function, so its addresses must not stay in force after it.
    VelnorEndpoints::setForTests(std::nullopt);
}

// The whole article page while an export reads the images of the catalogue (each image request
// of the ERP double answers slowly, so the row stays up for the picture).
void exportShot(const QString &folder) {
    test::ErpDouble erp;
    erp.setAccount(QStringLiteral("erp@tienda.example.com"), QStringLiteral("Secreta-ERP-2"), 17);
    erp.setRequireToken(false); // the profile keeps the token of the earlier shots' double
    erp.addFault(QStringLiteral("listImages"), test::ErpFault::delayed(std::chrono::milliseconds(1500)));
    VelnorEndpoints endpoints;
    endpoints.apiBase = erp.apiBase();
    endpoints.loginBase = erp.loginBase();
    VelnorEndpoints::setForTests(endpoints);
    {
        AppContext context;
        QCoro::waitFor(context.stores().migrate());
        // Gives the engines the same two stores the context uses, before the export job is
        // started.
        context.engines().handStores(context.stores().sharedFirebird(), context.stores().sharedSqlite());
        store(context, QStringLiteral("EMAIL"), QStringLiteral("erp@tienda.example.com"));
        store(context, QStringLiteral("PASSWORD"), QStringLiteral("Secreta-ERP-2"));
        store(context, QStringLiteral("BRANCH_ID"), QStringLiteral("17"));
        store(context, QStringLiteral("LISTA_PRECIO_ERP"), test::ErpFixture::kListGeneral);
        QCoro::waitFor(context.settings().refresh());
        QCoro::waitFor(context.erp().reload());
        ExportJob &job = context.exportJob();
        // The export writes into a temporary folder that is deleted with this object; it outlives
        // the page, and the job is awaited before either goes.
        QTemporaryDir downloads;
        job.setInBackground(true);
        job.setDownloadsDir(downloads.path());
        {
            ArticlePage page(context);
            page.resize(1280, 800);
            page.show();
            // The list is finished before the export starts, so the picture shows loaded rows
            // together with the running export.
            settle([&page] { return page.listSettled(); }, 30000);
            job.start();
            // Matches the beginning of the job's visible status text. If that wording changes,
            // this waits out its 30 seconds and the picture shows whatever stage the job is in by
            // then.
            settle([&job] { return job.state().status.startsWith(QStringLiteral("Obteniendo imágenes")); }, 30000);
            settle([] { return false; }, 300);
            // Notes the stage the picture catches, on stderr so that it stays apart from the file
            // paths on stdout.
            std::fprintf(stderr, "exportación: %s (%.2f)\n", qPrintable(job.state().status), job.state().progress);
            save(page, folder, QStringLiteral("article_page_export_running.png"));
            job.cancel();
            // Cancelling does not end the job at once. Page and download folder must stay until it
            // has let go.
            settle([&job] { return !job.isHeld(); }, 30000);
            settle([&page] { return page.listSettled(); }, 30000);
        }
        // Runs once the page is gone and before the context is destroyed, and blocks until the
        // shutdown is complete.
        QCoro::waitFor(context.shutdown());
    }
    VelnorEndpoints::setForTests(std::nullopt);
}

} // namespace

// The profile is created before the application object and begun before anything reads preferences
// or opens a store. Without a target folder the exit code is 2.
int main(int argc, char **argv) {
    test::ScreenToolProfile profile;
    QApplication app(argc, argv);
    const std::optional<QString> chosen = profile.begin(argc, argv, "corvane_article_page_screens");
    if (!chosen)
        return 2;
    const QString folder = *chosen;
    // Drops the console's lines, so that they don't mix with the paths printed for the pictures.
    VelnorConsole::setSinkForTests([](const QString &) {});
    Preferences::setEmpresaId(3);
    Preferences::setSucursalId(5);
    // The theme is applied before the first widget is built, since tableShot puts the colours into
    // its style sheet as fixed text.
    AppTheme::instance().apply(true);
    tableShot(folder, 1080, QStringLiteral("article_table_1080.png"));
    tableShot(folder, 900, QStringLiteral("article_table_900.png"));
    infoShot(folder, SyncInfoLines::articles(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), 15, true),
             QStringLiteral("article_sync_info_app.png"));
    infoShot(folder, SyncInfoLines::service(SyncInfoLines::ServiceState::active),
             QStringLiteral("article_sync_info_service.png"));
    logShots(folder);
    // Runs before exportShot on the same profile, so the settings stored here are still there when
    // the export's context opens.
    filterShot(folder);
    exportShot(folder);
    return 0;
}
