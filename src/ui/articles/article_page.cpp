/*
 * Turns changes of the shared context into three kinds of update. rebuildHeader replaces the whole
 * button row from a fresh inputs() snapshot, followExport moves the export row, and reloadList
 * starts a coroutine that reads rows and count and then fills the table and the page bar. The
 * bar's handlers only set a page on the shared list; the page reads again when that list emits
 * pageChanged. m_syncParcial is read once at construction and selects the list flow for loading,
 * paging and row actions.
 */
#include "ui/articles/article_page.h"

#include "core/preferences/configuration.h"
#include "erp/api_velnor_service.h"
#include "state/app_context.h"
#include "state/article_list.h"
#include "state/articulo_sync_controller.h"
#include "state/erp_service.h"
#include "state/export_job.h"
#include "state/settings_rows.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "sync/articles/desktop_art_sync_service.h"
#include "sync/job/start_detached.h"
#include "ui/articles/article_filter_panel.h"
#include "ui/articles/article_page_actions.h"
#include "ui/articles/article_page_bar.h"
#include "ui/articles/article_picker_dialog.h"
#include "ui/articles/article_row_actions.h"
#include "ui/articles/article_table_view.h"
#include "ui/articles/sync_info_dialog.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/kit/buttons.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/section_container.h"
#include "ui/shell/base_view.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace corvane {

namespace {

// Reads one page of rows and then the count, and hands both to done. The page is held by a
// QPointer because it can be destroyed while the coroutine is suspended; the context is a plain
// reference and must outlive the load.
QCoro::Task<void> loadPage(QPointer<ArticlePage> page, AppContext &context, FlujoProvider flow, int serial,
                           std::function<void(int, std::vector<Articulo>, std::optional<qint64>)> done) {
    // While the ERP facade has no value, the list is given a null service.
    const std::shared_ptr<ApiVelnorService> service =
        context.erp().facade().value().value_or(std::shared_ptr<ApiVelnorService>());
    ArticleList &list = context.articles();
    std::vector<Articulo> rows;
    try {
        rows = co_await list.articulos(service, list.filter(flow), flow);
    } catch (const std::exception &) {
        // A failed read continues with no rows, so the table is emptied and does not keep the rows
        // of an earlier load.
        rows.clear();
    }
    // done captures the page as a raw pointer, so it must not be called once the page is gone. The
    // same check follows the second wait.
    if (!page)
        co_return;
    const std::optional<qint64> count = co_await list.count();
    if (!page)
        co_return;
    // done is called for outdated serials too, because the caller counts finished loads there.
    done(serial, std::move(rows), count);
}

} // namespace

// m_syncParcial has to be declared before m_rowActions in the class: members are initialised in
// declaration order, and the flow for the row actions is chosen from it.
ArticlePage::ArticlePage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_actions(new ArticlePageActions(context, this))
    , m_syncParcial(Configuration::syncParcial())
    , m_rowActions(new ArticleRowActions(
          context, m_syncParcial ? FlujoProvider::querySyncParcialArticles : FlujoProvider::queryArticles, this)) {
    m_actionRow = new QWidget;
    m_actionLayout = new QHBoxLayout(m_actionRow);
    m_actionLayout->setContentsMargins(0, 0, 0, 0);
    m_actionLayout->setSpacing(8);
    auto *header = new SectionContainer(
        {.action = m_actionRow, .title = kTitle, .description = kDescription, .paddingH = 20, .paddingV = 16});
    m_exportRow = buildExportRow();
    m_filterHolder = new QWidget;
    m_filterLayout = new QVBoxLayout(m_filterHolder);
    m_filterLayout->setContentsMargins(0, 0, 0, 0);
    m_tableSection = new QWidget;
    // The table takes the column's width at every window width; it scrolls sideways below its minimum.
    m_tableSection->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_tableLayout = new QVBoxLayout(m_tableSection);
    m_tableLayout->setContentsMargins(0, 0, 0, 0);
    m_tableLayout->setSpacing(10);
    m_table = new ArticleTableView(new ArticleTableModel);
    m_table->setMinimumHeight(420);
    // The signal carries only a row number, which is looked up in the model at the moment of the
    // choice.
    connect(m_table, &ArticleTableView::actionChosen, this, [this](int row, ArticleRowAction action) {
        m_rowActions->run(m_table->articleModel()->articleAt(row), action);
    });
    connect(m_rowActions, &ArticleRowActions::syncingChanged, m_table->articleModel(), &ArticleTableModel::setSyncing);
    m_tableLayout->addWidget(m_table);
    m_view = new BaseView(context, {header, m_exportRow, m_filterHolder, m_tableSection}, 2, BaseView::Alignment::start,
                          this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_view);

    // Each rebuild starts from the complete current state, so these signals may arrive in any
    // order or repeatedly.
    auto rebuild = [this] { rebuildHeader(); };
    connect(&context.articleSync(), &ArticuloSyncController::statusChanged, this, rebuild);
    connect(&context.settings().configuraciones(), &AsyncValueBase::changed, this, rebuild);
    connect(&context.erp().facade(), &AsyncValueBase::changed, this, rebuild);
    connect(&context.ui(), &UiState::useSyncServiceChanged, this, rebuild);
    connect(&context.articles(), &ArticleList::pageChanged, this, [this] { reloadList(); });
    connect(&context.exportJob(), &ExportJob::stateChanged, this, [this] { followExport(); });
    // Picks up an export that was already running when the page opened. followExport rebuilds the
    // header only when the running flag changes, so the first header still needs the explicit call
    // after it.
    followExport();
    rebuildHeader();
    // The zero timer puts the first read off until the event loop runs, after the constructor has
    // returned. With this as context, it is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_context.articles().refresh(m_syncParcial ? FlujoProvider::querySyncParcialArticles
                                                   : FlujoProvider::queryArticles);
        // Called outright so that the first read does not depend on refresh emitting pageChanged.
        // If both start a load, the serial discards the older one.
        reloadList();
    });
}

ArticlePage::~ArticlePage() = default;

ArticleHeaderInputs ArticlePage::inputs() const {
    ArticleHeaderInputs in;
    auto &rows = m_context.settings().configuraciones();
    // A value takes precedence over an error: rows that hold both count as ready.
    in.rows = rows.hasValue()   ? ArticleHeaderInputs::Rows::ready
              : rows.hasError() ? ArticleHeaderInputs::Rows::failed
                                : ArticleHeaderInputs::Rows::loading;
    in.configuraciones = rows.value().value_or(QList<Configuracion>{});
    const auto &facade = m_context.erp().facade().value();
    // Access needs a facade value, a non-null service in it and credentials. While the facade is
    // still loading, this is therefore false.
    in.erpAccess = facade && *facade && (*facade)->withCredentials();
    in.syncParcial = m_syncParcial;
    in.status = m_context.articleSync().status();
    in.refreshing = m_refreshing;
    in.showFilters = m_showFilters;
    in.useSyncService = m_context.ui().useSyncService();
    in.exporting = m_context.exportJob().state().isRunning;
    return in;
}

KitButton *ArticlePage::headerButton(const QString &tag) const {
    return m_actionRow->findChild<KitButton *>(tag);
}

void ArticlePage::rebuildHeader() {
    // Kept as a member because the menu, runMenuEntry and showSyncInfo read it after this call,
    // including the article row.
    m_header = ArticleHeaderView::build(inputs());
    while (QLayoutItem *item = m_actionLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Gone from the row at once; deleted later since a press of it may be running.
            w->hide();
            // Without its name, the old button cannot be found by headerButton while it waits for
            // deletion beside its replacement.
            w->setObjectName(QString());
            w->deleteLater();
        }
        // takeAt hands over the layout item, and deleting that item does not delete its widget,
        // hence the two separate deletions.
        delete item;
    }
    switch (m_header.body) {
    case ArticleHeaderView::Body::progress: {
        auto *bar = new QProgressBar;
        // An empty range makes the bar a busy indicator without a percentage.
        bar->setRange(0, 0);
        bar->setFixedWidth(160);
        m_actionLayout->addWidget(bar);
        break;
    }
    case ArticleHeaderView::Body::noAccess: {
        auto *text = new QLabel(ArticleHeaderView::kNoAccess);
        // In the theme's text colour: the header card is light in the light theme.
        text->setStyleSheet(
            QStringLiteral("color: %1; font-size: 11pt; font-weight: 500;").arg(AppTheme::current().textColor.name()));
        m_actionLayout->addWidget(text);
        break;
    }
    // Both bodies draw whatever build put into the view, so an empty button list or menu adds
    // nothing to the row.
    case ArticleHeaderView::Body::configError:
    case ArticleHeaderView::Body::actions:
        if (m_header.selectArticles) {
            // Compactness is measured when the row is built: a window 999 wide gives the compact
            // button, one 1000 wide does not, and a later resize shows only at the next rebuild.
            auto *select = Buttons::buttonPrimary(
                [this] {
                    auto *picker = new ArticlePickerDialog(m_context, this);
                    connect(picker, &ArticlePickerDialog::closed, picker, &QObject::deleteLater);
                    picker->open();
                },
                {.text = ArticleHeaderView::kSelectArticles,
                 .icon = OutlineIcon::check,
                 .compact = window() && window()->width() < 1000,
                 .backgroundColor = AppColors::buttonFocus});
            select->setObjectName(QStringLiteral("select_art"));
            m_actionLayout->addWidget(select);
        }
        for (const ArticleHeaderButton &b : m_header.buttons) {
            std::function<void()> action;
            // The status is an optional, so only a held true selects the stop; false and none both
            // select a new pass. The choice is fixed when the button is made, which is why
            // statusChanged has to rebuild the header.
            if (b.enabled && b.tag == QLatin1String("sync_art"))
                action = m_context.articleSync().status() == true
                             ? std::function<void()>([this] { startDetached(m_actions->syncStop(), {}); })
                             : std::function<void()>([this] { m_actions->syncNow(); });
            else if (b.enabled && b.tag == QLatin1String("refresh_art"))
                action = [this] { pressRefresh(); };
            else if (b.tag == QLatin1String("filter_art"))
                action = [this] { toggleFilters(); };
            else if (b.tag == QLatin1String("export_excel_art"))
                action = [this] { pressExport(); };
            const double iconSize = b.tag == QLatin1String("export_excel_art") ? 22 : 25;
            KitButton *button = Buttons::floatingButton(
                b.icon, action,
                {.enabled = b.enabled, .iconSize = iconSize, .selected = b.selected, .toolTip = b.toolTip});
            button->setObjectName(b.tag);
            m_actionLayout->addWidget(button);
        }
        if (!m_header.menu.isEmpty()) {
            KitButton *menuButton =
                Buttons::floatingButton(OutlineIcon::settings,
                                        [this] {
                                            auto *menu = new QMenu(this);
                                            menu->setAttribute(Qt::WA_DeleteOnClose);
                                            for (ArticleHeaderView::MenuEntry entry : m_header.menu)
                                                menu->addAction(ArticleHeaderView::menuText(entry), this,
                                                                [this, entry] { runMenuEntry(entry); });
                                            // Looked up by name because this handler is created
                                            // before its button exists. The point (0, height)
                                            // opens the menu at the button's lower left corner.
                                            if (KitButton *b = headerButton(QStringLiteral("setting_sync_art")))
                                                menu->popup(b->mapToGlobal(QPoint(0, b->height())));
                                        },
                                        {.toolTip = QStringLiteral("Configuración de sincronización")});
            menuButton->setObjectName(QStringLiteral("setting_sync_art"));
            m_actionLayout->addWidget(menuButton);
        }
        break;
    }
    // The same signal also ends an accepted list load, so a listener cannot tell from it which of
    // the two happened.
    emit rebuilt();
}

// Both periodic entries pass the article row as it stood at the last header build, and the action
// saves the flipped copy. The rebuild here does not wait for that save; a later change of the
// settings rows rebuilds the header again.
void ArticlePage::runMenuEntry(ArticleHeaderView::MenuEntry entry) {
    switch (entry) {
    case ArticleHeaderView::MenuEntry::startPeriodic:
        startDetached(m_actions->startPeriodicSync(m_header.articleRow), {});
        rebuildHeader();
        break;
    case ArticleHeaderView::MenuEntry::stopPeriodic:
        startDetached(m_actions->stopSync(m_header.articleRow), {});
        rebuildHeader();
        break;
    case ArticleHeaderView::MenuEntry::info:
        showSyncInfo();
        break;
    }
}

void ArticlePage::showSyncInfo() {
    const bool serviceMode = m_context.ui().useSyncService();
    QList<SyncInfoLine> lines;
    if (serviceMode) {
        lines = SyncInfoLines::service(SyncInfoLines::serviceState(m_context.syncServiceStatus().value()));
    } else {
        // A missing row counts as off, as does any value other than exactly "S".
        const bool rowOn = m_header.articleRow && m_header.articleRow->valor == QLatin1String("S");
        lines = SyncInfoLines::articles(DesktopArtSyncService::getLastSyncDate(),
                                        Configuration::syncArticulosInterval(), rowOn);
    }
    // m_info is a QPointer that becomes null once a closed dialog is deleted, so only one that
    // still exists is replaced here.
    if (m_info)
        m_info->deleteLater();
    m_info = new SyncInfoDialog(lines, this);
    m_info->setAttribute(Qt::WA_DeleteOnClose);
    if (serviceMode) {
        // The service's line follows its state while the dialog is open.
        SyncInfoDialog *dialog = m_info;
        // With the dialog as context object the connection ends when it is destroyed, so the
        // captured raw pointer is not used after that.
        connect(&m_context.syncServiceStatus().value(), &AsyncValueBase::changed, dialog, [this, dialog] {
            dialog->setLines(
                SyncInfoLines::service(SyncInfoLines::serviceState(m_context.syncServiceStatus().value())));
        });
    }
    m_info->open();
}

// The panel is built anew at each opening and deleted at closing. The header is rebuilt as well,
// since inputs() passes the flag on to it.
void ArticlePage::toggleFilters() {
    m_showFilters = !m_showFilters;
    if (m_filters)
        m_filters->deleteLater();
    // The panel edits the list flow's filter in both modes.
    if (m_showFilters) {
        m_filters = new ArticleFilterPanel(m_context, FlujoProvider::queryArticles, true);
        m_filterLayout->addWidget(m_filters);
    }
    rebuildHeader();
}

// Sets the bar and label that followExport writes to, so it must run before the first
// followExport. The row starts hidden and is shown from there.
QWidget *ArticlePage::buildExportRow() {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("export_row"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(10);
    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    m_exportBar = new QProgressBar;
    m_exportBar->setRange(0, 1000);
    m_exportBar->setTextVisible(false);
    m_exportBar->setFixedHeight(8);
    m_exportStatus = new QLabel;
    m_exportStatus->setObjectName(QStringLiteral("export_status"));
    column->addWidget(m_exportBar);
    column->addWidget(m_exportStatus);
    layout->addLayout(column, 1);
    KitButton *stop = Buttons::floatingButton(OutlineIcon::close, [this] { m_context.exportJob().cancel(); },
                                              {.toolTip = QStringLiteral("Detener proceso")});
    stop->setObjectName(QStringLiteral("stop_job_art"));
    layout->addWidget(stop, 0, Qt::AlignBottom);
    row->hide();
    return row;
}

void ArticlePage::followExport() {
    const ExportArtState &state = m_context.exportJob().state();
    // Progress is a fraction scaled to the bar's 1000 steps: 0.5 gives 500, while 1.2 is clamped
    // to 1 and gives 1000.
    m_exportBar->setValue(int(std::clamp(state.progress, 0.0, 1.0) * 1000));
    m_exportStatus->setText(state.status);
    m_exportRow->setVisible(state.isRunning);
    // Progress steps arrive here too, but the header is rebuilt only when the export starts or
    // ends; otherwise its buttons would be replaced at each step.
    if (state.isRunning != m_exporting) {
        m_exporting = state.isRunning;
        rebuildHeader();
    }
}

void ArticlePage::pressExport() {
    // A press while an export runs does nothing; the job keeps the display awake while it runs.
    if (m_context.exportJob().state().isRunning || m_context.exportJob().isHeld())
        return;
    // The export row and the header are not touched here; they follow from the job's stateChanged
    // signal.
    m_context.exportJob().start();
}

// The refreshing state lasts a fixed second, whether the read takes less time or more. New rows
// arrive through the list's pageChanged signal, not from this method.
void ArticlePage::pressRefresh() {
    m_refreshing = true;
    rebuildHeader();
    m_context.articles().refresh(m_syncParcial ? FlujoProvider::querySyncParcialArticles
                                               : FlujoProvider::queryArticles);
    QTimer::singleShot(1000, this, [this] {
        m_refreshing = false;
        rebuildHeader();
    });
}

void ArticlePage::reloadList() {
    const FlujoProvider flow = m_syncParcial ? FlujoProvider::querySyncParcialArticles : FlujoProvider::queryArticles;
    // Loads can overlap and finish out of order. If loads 4 and 5 are running and 4 ends last, its
    // serial no longer equals m_loadSerial, which is 5, and its rows are dropped.
    const int serial = ++m_loadSerial;
    ++m_loadsRunning;
    QPointer<ArticlePage> self(this);
    startDetached(loadPage(self, m_context, flow, serial,
                           [this, flow](int at, std::vector<Articulo> rows, std::optional<qint64> count) {
                               // Counted down before the serial check, because an outdated load
                               // has ended too; otherwise listSettled would stay false after an
                               // overlap.
                               --m_loadsRunning;
                               if (at != m_loadSerial)
                                   return;
                               // The model must have its rows before fillBar runs, as the bar
                               // shows their number.
                               m_table->articleModel()->setArticles(std::move(rows),
                                                                    ArticleTableModel::modeOf(flow, m_syncParcial));
                               // Without a count the present bar stays as it is. A count of 0 is
                               // passed on as 1, so the bar is given a total of at least one.
                               if (count)
                                   fillBar(std::max<qint64>(*count, 1));
                               emit rebuilt();
                           }),
                  QStringLiteral("Cargar artículos"));
}

// Replaces the bar after a load and does not update the old one, because its handlers hold copies
// of the page they were built for.
void ArticlePage::fillBar(qint64 total) {
    const FlujoProvider flow = m_syncParcial ? FlujoProvider::querySyncParcialArticles : FlujoProvider::queryArticles;
    ArticleList &list = m_context.articles();
    const PaginatedList page = list.page(flow);
    const int first = ArticleList::firstPage(flow);
    ArticlePageBar::Actions actions{
        [&list, flow, first](const QString &text) {
            // A new size returns to the first page, since the old page number would cover other
            // rows. Typing 50 gives pages of 50; text that is not a whole number gives 20.
            bool ok = false;
            const int size = text.toInt(&ok);
            list.setPage(flow, PaginatedList(first, ok ? size : 20));
        },
        [&list, flow, page, first] {
            // On the first page, going back does nothing. The limit comes from the flow, not from
            // a fixed number.
            if (page.pagina > first)
                list.setPage(flow, PaginatedList(page.pagina - 1, page.tamanioPagina));
        },
        [&list, flow, page] { list.setPage(flow, PaginatedList(page.pagina + 1, page.tamanioPagina)); }};
    // Deleted later because a load that finishes without suspending can reach this point from
    // within the old bar's own handler.
    if (m_bar)
        m_bar->deleteLater();
    m_bar = new ArticlePageBar(page, total, m_table->articleModel()->articles().size(),
                               flow == FlujoProvider::querySyncParcialArticles ? 0 : 1, true, nullptr, actions);
    m_tableLayout->insertWidget(0, m_bar);
}

} // namespace corvane
