/*
 * Builds the sales page and connects it to its state. The filter widgets write into the state's
 * query, reload() and the paging actions start a detached load, and the state's changed signal
 * leads to refresh(), which refills the model, picks the table, empty or loading screen and
 * remakes the page bar. The header controls follow a separate path: rebuildHeader() derives them
 * from the settings rows, the sync mode and the filter panel's visibility. Work that waits on the
 * engine or the platform runs in coroutines that hold the view through a QPointer and test it
 * after each wait before touching it again.
 */
#include "ui/sales/sales_view.h"

#include "core/helpers/failure.h"
#include "core/preferences/preferences.h"
#include "platform/corvane_api_service.h"
#include "state/app_context.h"
#include "state/engine_wiring.h"
#include "state/sales_header_actions.h"
#include "state/sales_page_state.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "sync/job/start_detached.h"
#include "sync/sales/desktop_ventas_sync_service.h"
#include "ui/articles/article_page_bar.h"
#include "ui/articles/sync_info_dialog.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/kit/buttons.h"
#include "ui/kit/custom_dropdowns.h"
#include "ui/kit/date_form_field.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/section_container.h"
#include "ui/kit/text_form_field.h"
#include "ui/sales/sale_detail_dialog.h"
#include "ui/sales/sale_log_dialog.h"
#include "ui/sales/sales_table_delegate.h"
#include "ui/sales/sales_table_model.h"
#include "ui/shell/base_view.h"
#include "ui/theme/app_colors.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("SalesView");
constexpr int kMinTableWidth = 1200;

// Earliest date given to both date fields while no start date narrows the end field.
const QDate kFirstDate(2020, 1, 1);

// Sizes the columns by their factors over the table's width, at least the minimum width.
class ColumnFitter : public QObject {
public:
    // Needs a table that already has its model, because the first fit() sets the widths of
    // existing columns. The table owns the fitter, so the raw pointer does not outlive its target.
    explicit ColumnFitter(QTableView *table)
        : QObject(table)
        , m_table(table) {
        fit();
    }

protected:
    // Returning false lets the event go on to the table, which still has to handle its own resize
    // and show.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            fit();
        return false;
    }

private:
    // Shares the width out by factor. With the factors at 4 x 0.67 and 5 x 1.0 the total is 7.68
    // units; at 1200 px a medium column is 156.25 px, so medium columns get 156 and small ones
    // 104.
    void fit() {
        double units = 0;
        for (int c = 0; c < SalesTableModel::columnTotal; ++c)
            units += SalesTableModel::widthFactor(c);
        const int free = std::max(kMinTableWidth, m_table->viewport()->width());
        const double medium = free / units;
        int used = 0;
        for (int c = 0; c < SalesTableModel::columnTotal; ++c) {
            // The last column takes what rounding down left over, so the widths add up exactly: at
            // 1200 px the first eight use 1040 and the last gets 160.
            const int w = c + 1 == SalesTableModel::columnTotal
                              ? free - used
                              : int(std::floor(medium * SalesTableModel::widthFactor(c)));
            m_table->setColumnWidth(c, w);
            used += w;
        }
    }

    QTableView *m_table;
};

} // namespace

// The engine is handed to the state as a lambda that asks the context for it, not as a fixed
// pointer. The lambda captures the context by reference, so the context has to outlive this view.
// The signal connections come after the widgets are built, because refresh() and rebuildHeader()
// use the table area, the page bar's holder and the filter panel.
SalesView::SalesView(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(new SalesPageState([&context] { return context.engines().sales(); }, context.messages(), this))
    , m_actions(new SalesHeaderActions(context, *m_state, this))
    , m_model(new SalesTableModel(this)) {
    m_table = new QTableView;
    m_table->setModel(m_model);
    m_table->setItemDelegate(new SalesTableDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(48);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setShowGrid(false);
    m_table->setMinimumHeight(420);
    // The columns share the table's width, but never less than the minimum: below it the table
    // scrolls sideways inside its box instead of widening the page.
    m_table->installEventFilter(new ColumnFitter(m_table));
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // Only the actions column opens the menu; a click on another cell does nothing.
        if (index.column() != SalesTableModel::acciones)
            return;
        // exec() blocks until the menu closes, which is why it can live on the stack. The actions
        // keep the row number, not the index object.
        QMenu menu(this);
        menu.addAction(QStringLiteral("Ver detalles"), this, [this, r = index.row()] { showDetails(r); });
        menu.addAction(QStringLiteral("Ver logs"), this, [this, r = index.row()] { showLogs(r); });
        menu.exec(QCursor::pos());
    });

    m_tableArea = new QStackedWidget;
    auto *empty = new QLabel(QStringLiteral("No hay ventas para mostrar"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(AppColors::grisPalido.name()));
    auto *loading = new QWidget;
    auto *spinner = new QProgressBar;
    // An empty range turns the bar into an endless busy indicator, with no percentage to show.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    (new QVBoxLayout(loading))->addWidget(spinner, 0, Qt::AlignCenter);
    // The order of these three calls fixes the page numbers that refresh() uses: 0 table, 1 empty
    // text, 2 loading.
    m_tableArea->addWidget(m_table);
    m_tableArea->addWidget(empty);
    m_tableArea->addWidget(loading);
    m_tableArea->setMinimumHeight(420);
    m_tableArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    SectionOptions body;
    // buildPageBar() runs before the filter panel exists. That works because the bar's callbacks
    // read the filter widgets only when pressed, and takeSearchText() tolerates a missing search
    // field.
    body.children = {buildPageBar(), m_tableArea};
    body.childrenSpacing = 12;
    body.paddingH = 16;
    body.paddingV = 16;
    m_filters = buildFilters();
    m_filters->hide();
    // The table's box takes the column's width at every window width.
    auto *tableBox = new SectionContainer(body);
    tableBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *page = new BaseView(context, {buildHeader(), m_filters, tableBox}, 2, BaseView::Alignment::start);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    connect(m_state, &SalesPageState::changed, this, &SalesView::refresh);
    // The settings rows and the sync mode are header inputs that change outside this page, so each
    // change rebuilds the controls. The third input, the filter panel, triggers its rebuild
    // through showFilters().
    auto rebuild = [this] { rebuildHeader(); };
    connect(&context.settings().configuraciones(), &AsyncValueBase::changed, this, rebuild);
    connect(&context.ui(), &UiState::useSyncServiceChanged, this, rebuild);
    rebuildHeader();
    // Queued so that the first load starts from the event loop, after the constructor has
    // returned. With the view as context object, the call is dropped if the view is destroyed
    // first.
    QMetaObject::invokeMethod(
        this, [this] { reload(); }, Qt::QueuedConnection);
}

SalesView::~SalesView() = default;

// Returns as soon as the load has been started. The rows are not there yet at that point; the page
// redraws when the state emits changed.
void SalesView::reload() {
    takeSearchText();
    startDetached(m_state->load(), kTitle);
}

// Dates and the registered choice reach the query through their own callbacks; the search text is
// the one filter that has to be fetched. The paging and sync actions call this too, since they do
// not go through reload().
void SalesView::takeSearchText() {
    // Every reload reads the filters as they stand, the typed order number included.
    if (m_search)
        m_state->query().noOrden = m_search->text();
}

// Keeps the two date fields consistent with the dates in the query, so the query has to be updated
// before the call. With a start of 10 March and no end, the end field gets 10 March as its first
// date and today as its last. With an end chosen as well, that end becomes the last date of the
// start field.
void SalesView::updateDateRanges() {
    const QDate today = QDate::currentDate();
    const std::optional<QDate> start = m_state->query().fechaInicio;
    const std::optional<QDate> end = m_state->query().fechaFin;
    m_start->setRange(kFirstDate, start.value_or(today), end.value_or(today));
    m_end->setRange(start.value_or(kFirstDate), end.value_or(today), today);
}

// Runs on every change of the state. The loading screen appears only when there are no rows: while
// rows are present the table stays up, even during a load, so the page does not flicker between
// screens.
void SalesView::refresh() {
    m_model->setRows(m_state->rows());
    if (m_state->rows().empty())
        m_tableArea->setCurrentIndex(m_state->isLoading() ? 2 : 1);
    else
        m_tableArea->setCurrentIndex(0);
    fillPageBar();
}

// Creates the folio field and its button once, and an empty m_controls box beside them.
// rebuildHeader() later clears only that box, so a folio being typed survives a change of settings
// or mode.
QWidget *SalesView::buildHeader() {
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    TextFieldOptions folioOptions;
    folioOptions.isRequired = false;
    m_folio = new TextFormField(QStringLiteral("Folio"), folioOptions);
    m_folio->setFixedWidth(220);
    row->addWidget(m_folio);
    row->addWidget(Buttons::floatingButton(
        OutlineIcon::sync,
        [this] {
            QPointer<SalesView> self(this);
            // The lambda captures nothing on purpose: parameters are copied into the coroutine
            // frame, while captures would disappear with the lambda object as soon as the press
            // handler returns.
            auto run = [](QPointer<SalesView> view, QString folio) -> QCoro::Task<void> {
                const bool pushed = co_await view->m_state->syncFolio(folio);
                // The view may have been destroyed during the wait, hence the first test. The
                // field is emptied only after a successful push, so a folio that failed stays
                // there for another try.
                if (view && pushed)
                    view->m_folio->setText(QString());
            };
            startDetached(run(self, m_folio->text()), kTitle);
        },
        FloatingButtonOptions{.toolTip = QStringLiteral("Sincronizar folio")}));
    m_controls = new QWidget;
    m_controlLayout = new QHBoxLayout(m_controls);
    m_controlLayout->setContentsMargins(0, 0, 0, 0);
    m_controlLayout->setSpacing(8);
    row->addWidget(m_controls);

    SectionOptions header;
    header.title = QStringLiteral("Ventas");
    header.description = QStringLiteral("Gestión de ventas y pedidos de Corvane para Velnor.");
    header.action = actions;
    header.paddingH = 20;
    header.paddingV = 16;
    return new SectionContainer(header);
}

// Choosing a filter changes the query at once but loads nothing. The rows follow only when the
// search or clear button calls reload(), or when another action loads with the query as it then
// stands.
QWidget *SalesView::buildFilters() {
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    auto *first = new QHBoxLayout;
    TextFieldOptions searchOptions;
    searchOptions.isRequired = false;
    searchOptions.prefixIcon = OutlineIcon::search;
    m_search = new TextFormField(QStringLiteral("Buscar por folio, cliente..."), searchOptions);
    m_search->setFixedWidth(350);
    first->addWidget(m_search);
    m_start = new DateFormField(std::nullopt, kFirstDate, QStringLiteral("Seleccionar fecha inicial de busqueda"),
                                QDate::currentDate(), QStringLiteral("Fecha inicio"), QDate::currentDate(),
                                [this](std::optional<QDate> date) {
                                    m_state->query().fechaInicio = date;
                                    // A new start date discards the end date, so an end earlier
                                    // than the start cannot be left behind. The end field shows
                                    // this too, and is usable only while a start date is set.
                                    m_state->query().fechaFin.reset();
                                    m_start->setSelectedDate(date);
                                    m_end->setSelectedDate(std::nullopt);
                                    // Without a start date the end field is disabled, so the query
                                    // does not get an end alone from these fields.
                                    m_end->setEnabled(date.has_value());
                                    updateDateRanges();
                                });
    m_end = new DateFormField(std::nullopt, kFirstDate, QStringLiteral("Seleccionar fecha final de busqueda"),
                              QDate::currentDate(), QStringLiteral("Fecha fin"), QDate::currentDate(),
                              [this](std::optional<QDate> date) {
                                  m_state->query().fechaFin = date;
                                  m_end->setSelectedDate(date);
                                  updateDateRanges();
                              });
    m_end->setEnabled(false);
    first->addWidget(m_start);
    first->addWidget(m_end);
    first->addStretch();
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->addWidget(
        CustomDropdowns::dropdownCustom<QString>({QStringLiteral("Todos"), QStringLiteral("Sí"), QStringLiteral("No")},
                                                 QStringLiteral("Todos"), [this](const QString &choice) {
                                                     if (choice == QLatin1String("Sí"))
                                                         m_state->query().registrado = QStringLiteral("S");
                                                     else if (choice == QLatin1String("No"))
                                                         m_state->query().registrado = QStringLiteral("N");
                                                     else
                                                         m_state->query().registrado.reset();
                                                 }));
    second->addWidget(Buttons::buttonSecundary(
        [this] {
            // The field has to be emptied before reload(), which copies its text into the query
            // and would otherwise bring the old search back.
            m_search->setText(QString());
            m_start->setSelectedDate(std::nullopt);
            m_end->setSelectedDate(std::nullopt);
            m_end->setEnabled(false);
            updateDateRanges();
            SalesQuery &q = m_state->query();
            q.noOrden.clear();
            q.fechaInicio.reset();
            q.fechaFin.reset();
            q.registrado.reset();
            reload();
        },
        SecondaryButtonOptions{.text = QStringLiteral("Limpiar")}));
    second->addWidget(
        Buttons::buttonPrimary([this] { reload(); }, PrimaryButtonOptions{.text = QStringLiteral("Buscar")}));
    second->addStretch();
    column->addLayout(second);
    return panel;
}

QWidget *SalesView::buildPageBar() {
    // The same page bar as the article page, made anew with every load: no status legend, the
    // page already counted from 1.
    m_barHolder = new QWidget;
    m_barHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(m_barHolder);
    layout->setContentsMargins(0, 0, 0, 0);
    fillPageBar();
    return m_barHolder;
}

// Replaces the whole bar, because its page, total and row count are given at construction. Called
// once while the page is built and then on each refresh().
void SalesView::fillPageBar() {
    const SalesQuery &q = m_state->query();
    ArticlePageBar::Actions actions{[this](const QString &text) {
                                        bool ok = false;
                                        const int n = text.toInt(&ok);
                                        // Text that is not a whole number falls back to 5: "20"
                                        // gives 20, "abc" gives 5.
                                        m_state->query().pageSize = ok ? n : 5;
                                        // The old page number was counted in the old size. Page 4
                                        // at 5 per page starts at row 16, but at 50 per page it
                                        // would start at row 151, possibly past the end.
                                        m_state->query().page = 1;
                                        reload();
                                    },
                                    [this] {
                                        // Paging runs the query again, so text typed since the
                                        // last load is taken along here as well.
                                        takeSearchText();
                                        startDetached(m_state->previousPage(), kTitle);
                                    },
                                    [this] {
                                        takeSearchText();
                                        startDetached(m_state->nextPage(), kTitle);
                                    }};
    // Deleted later and not at once, because this can be reached while a button of the old bar is
    // still running its action.
    if (m_bar)
        m_bar->deleteLater();
    m_bar = new ArticlePageBar(PaginatedList(q.page, q.pageSize), m_state->totalCount(), qint64(m_state->rows().size()),
                               0, false, nullptr, actions);
    m_barHolder->layout()->addWidget(m_bar);
}

// The visibility has to change first: rebuildHeader() reads it to decide how the filter control
// looks.
void SalesView::showFilters(bool shown) {
    m_filters->setVisible(shown);
    rebuildHeader();
}

// Null while no dialog exists: the dialog deletes itself on closing and m_info is a QPointer,
// which then clears.
SyncInfoDialog *SalesView::infoDialog() const {
    return m_info;
}

// Finds a button by the tag that rebuildHeader() stored as its object name. Returns null when no
// current control has that tag, so callers have to test the result.
KitButton *SalesView::headerButton(const QString &tag) const {
    return m_controls ? m_controls->findChild<KitButton *>(tag) : nullptr;
}

// Collects the inputs, lets SalesHeaderView::build() decide which controls exist, then replaces
// the old widgets with new ones. What a control may do comes from its acts flag; this method adds
// only the icon and the action.
void SalesView::rebuildHeader() {
    if (!m_controlLayout)
        return;
    SalesHeaderInputs in;
    auto &rows = m_context.settings().configuraciones();
    // A value is looked for before an error, so rows that have both count as ready. With neither,
    // they count as loading.
    in.rows = rows.hasValue()   ? SalesHeaderInputs::Rows::ready
              : rows.hasError() ? SalesHeaderInputs::Rows::failed
                                : SalesHeaderInputs::Rows::loading;
    in.configuraciones = rows.value().value_or(QList<Configuracion>{});
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false while
    // the page around it is not on screen.
    in.showFilters = m_filters && !m_filters->isHidden();
    in.useSyncService = m_context.ui().useSyncService();
    // Kept as a member because openMenu() and runMenuEntry() later read the menu entries and the
    // sales row from it.
    m_header = SalesHeaderView::build(in);
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately.
    while (QLayoutItem *item = m_controlLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Gone from the row at once; deleted later since a press of it may be running.
            w->hide();
            // Without its name the old button can no longer be found by headerButton(), which
            // would otherwise return it while it waits for deletion.
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    using Kind = SalesHeaderControl::Kind;
    for (const SalesHeaderControl &c : m_header.controls) {
        // A control in progress is shown as a small busy bar with no name and no action, so
        // headerButton() finds nothing for its tag.
        if (c.progress) {
            auto *bar = new QProgressBar;
            bar->setRange(0, 0);
            bar->setTextVisible(false);
            bar->setFixedSize(40, 6);
            m_controlLayout->addWidget(bar, 0, Qt::AlignVCenter);
            continue;
        }
        // Stays empty for a sync or menu control that does not act; the button is still created,
        // but disabled.
        std::function<void()> action;
        OutlineIcon icon = OutlineIcon::sync;
        switch (c.kind) {
        case Kind::syncNow:
            // The configuration error is recognised by its tool tip text, so the comparison
            // depends on build() using that same constant.
            icon = c.toolTip == SalesHeaderView::kConfigError ? OutlineIcon::warning : OutlineIcon::cloud;
            if (c.acts)
                action = [this] {
                    takeSearchText();
                    startDetached(m_actions->syncNow(), kTitle);
                };
            break;
        case Kind::refresh:
            action = [this] { reload(); };
            break;
        case Kind::filters:
            icon = OutlineIcon::filter;
            // Reads the panel's state at the moment of the press, which makes the same button open
            // and close it.
            action = [this] { showFilters(m_filters->isHidden()); };
            break;
        case Kind::menu:
            icon = c.acts ? OutlineIcon::settings : OutlineIcon::warning;
            if (c.acts)
                action = [this] { openMenu(); };
            break;
        }
        KitButton *button =
            Buttons::floatingButton(icon, action, {.enabled = c.acts, .selected = c.selected, .toolTip = c.toolTip});
        button->setObjectName(c.tag);
        m_controlLayout->addWidget(button);
    }
    // Emitted last, when the new buttons are in place and can be found by tag.
    emit headerRebuilt();
}

// Unlike the row menu, this one is shown with popup(), which returns at once, so it lives on the
// heap and deletes itself on closing. For a button 40 px wide and a menu 180 px wide the
// horizontal offset is -140, which lines up their right edges.
void SalesView::openMenu() {
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sales_sync_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (SyncMenuEntry entry : m_header.menu)
        menu->addAction(syncMenuText(entry), this, [this, entry] { runMenuEntry(entry); });
    // Right-aligned under its button, the last control of the header.
    if (KitButton *b = headerButton(QStringLiteral("setting_sync_ventas")))
        menu->popup(b->mapToGlobal(QPoint(b->width() - menu->sizeHint().width(), b->height())));
}

// The periodic actions work on the sales row of the latest header build, not on the one that was
// current when the menu opened.
void SalesView::runMenuEntry(SyncMenuEntry entry) {
    switch (entry) {
    case SyncMenuEntry::startPeriodic:
        startDetached(m_actions->startPeriodicSync(m_header.salesRow), kTitle);
        break;
    case SyncMenuEntry::stopPeriodic:
        startDetached(m_actions->stopSync(m_header.salesRow), kTitle);
        break;
    case SyncMenuEntry::info:
        showSyncInfo();
        break;
    }
}

// Waits for the time of the last sync and only then creates the dialog, replacing one that is
// still open. In service mode the lines are computed again on each status change, but with the
// time read at opening.
void SalesView::showSyncInfo() {
    auto open = [](QPointer<SalesView> view) -> QCoro::Task<void> {
        const std::optional<QDateTime> last = co_await view->m_actions->lastSync();
        if (!view)
            co_return;
        if (view->m_info)
            view->m_info->deleteLater();
        auto *dialog = new SyncInfoDialog(view->m_actions->infoLines(last), view, SyncInfoLines::kSalesTitle);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        view->m_info = dialog;
        if (view->m_context.ui().useSyncService()) {
            // The service's line follows its state while the dialog is open.
            SalesView *self = view;
            // The dialog is the context object of the connection, so the updates stop when it is
            // destroyed.
            connect(&view->m_context.syncServiceStatus().value(), &AsyncValueBase::changed, dialog,
                    [self, dialog, last] { dialog->setLines(self->m_actions->infoLines(last)); });
        }
        dialog->open();
    };
    startDetached(open(QPointer<SalesView>(this)), kTitle);
}

void SalesView::showLogs(int row) {
    // A copy, because a refresh can replace the model's rows while the dialog is open; a reference
    // into them would then dangle. The release callback keeps its own copy for the same reason.
    const SaleRow sale = m_model->row(row);
    QPointer<SalesView> self(this);
    CustomDialog *dialog = SaleLogDialog::create(
        sale,
        [self, sale] {
            if (self)
                startDetached(self->m_state->releaseHeld(sale), kTitle);
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Shows a busy dialog, fetches the full sale from the platform and ends in one of three ways: an
// error message, a message that nothing could be loaded, or the detail dialog. The busy dialog is
// removed before any of them appears.
void SalesView::showDetails(int row) {
    const SaleRow sale = m_model->row(row);
    // A modal progress indicator for the fetch; a click outside does not close it.
    auto *progress = new QDialog(this);
    progress->setModal(true);
    progress->setWindowFlag(Qt::FramelessWindowHint);
    auto *bar = new QProgressBar(progress);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    (new QVBoxLayout(progress))->addWidget(bar);
    progress->open();
    auto fetch = [](QPointer<SalesView> view, QPointer<QDialog> progress, SaleRow sale) -> QCoro::Task<void> {
        DesktopVentasSyncService *engine = view->m_context.engines().sales();
        // With no sales engine available the fetch goes through an API service of its own, so
        // details do not depend on the engine running.
        std::shared_ptr<CorvaneApiService> api = engine ? engine->apiService() : std::make_shared<CorvaneApiService>();
        std::optional<Venta> copy;
        std::optional<QString> failure;
        try {
            // Thrown inside the try block so that a sale without a platform id takes the same
            // route as a failed fetch and gives one kind of message.
            if (!sale.id)
                throw Failure(QStringLiteral("la venta no tiene id de la plataforma"));
            copy = co_await api->getVentaById(*sale.id, Preferences::sucursalId());
        } catch (...) {
            failure = failureText(std::current_exception());
        }
        // If the view is gone there is nobody to report to, and the progress dialog, its child,
        // has gone with it.
        if (!view)
            co_return;
        if (progress)
            progress->deleteLater();
        if (failure) {
            view->m_context.messages().danger(QStringLiteral("Error al obtener detalles: ") + *failure);
            co_return;
        }
        // The fetch can succeed and still bring no sale; this is reported separately from an
        // error.
        if (!copy) {
            view->m_context.messages().showCustomSnackBar(
                QStringLiteral("No se pudieron cargar los detalles de la venta"), true);
            co_return;
        }
        CustomDialog *dialog = SaleDetailDialog::create(*copy, view);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    };
    startDetached(fetch(QPointer<SalesView>(this), QPointer<QDialog>(progress), sale), kTitle);
}

} // namespace corvane
