#include "ui/sales/sales_view.h"

#include "core/preferences/preferences.h"
#include "platform/corvane_api_service.h"
#include "state/app_context.h"
#include "state/engine_wiring.h"
#include "state/sales_page_state.h"
#include "state/snackbar_service.h"
#include "sync/job/start_detached.h"
#include "sync/sales/desktop_ventas_sync_service.h"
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
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("SalesView");
constexpr int kMediumColumn = 150;
constexpr int kMinTableWidth = 1200;

const QDate kFirstDate(2020, 1, 1);

} // namespace

SalesView::SalesView(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(new SalesPageState(*context.engines().sales(), context.messages(), this))
    , m_model(new SalesTableModel(this)) {
    m_table = new QTableView;
    m_table->setModel(m_model);
    m_table->setItemDelegate(new SalesTableDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(48);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setShowGrid(false);
    m_table->setMinimumWidth(kMinTableWidth);
    m_table->setMinimumHeight(420);
    for (int c = 0; c < SalesTableModel::columnTotal; ++c)
        m_table->setColumnWidth(c, int(kMediumColumn * SalesTableModel::widthFactor(c)));
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() != SalesTableModel::acciones)
            return;
        QMenu menu(this);
        menu.addAction(QStringLiteral("Ver detalles"), this, [this, r = index.row()] { showDetails(r); });
        menu.addAction(QStringLiteral("Ver logs"), this, [this, r = index.row()] { showLogs(r); });
        menu.exec(QCursor::pos());
    });

    m_tableArea = new QStackedWidget;
    auto *empty = new QLabel(QStringLiteral("No hay ventas para mostrar"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(AppColors::grisPalido.name()));
    auto *loading = new QLabel(QStringLiteral("…"));
    loading->setAlignment(Qt::AlignCenter);
    m_tableArea->addWidget(m_table);
    m_tableArea->addWidget(empty);
    m_tableArea->addWidget(loading);
    m_tableArea->setMinimumHeight(420);

    SectionOptions body;
    body.children = {buildPageBar(), m_tableArea};
    body.childrenSpacing = 12;
    body.paddingH = 16;
    body.paddingV = 16;
    m_filters = buildFilters();
    m_filters->hide();
    auto *page =
        new BaseView(context, {buildHeader(), m_filters, new SectionContainer(body)}, 2, BaseView::Alignment::start);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    connect(m_state, &SalesPageState::changed, this, &SalesView::refresh);
    QMetaObject::invokeMethod(
        this, [this] { reload(); }, Qt::QueuedConnection);
}

SalesView::~SalesView() = default;

void SalesView::reload() {
    startDetached(m_state->load(), kTitle);
}

void SalesView::refresh() {
    m_model->setRows(m_state->rows());
    if (m_state->rows().empty())
        m_tableArea->setCurrentIndex(m_state->isLoading() ? 2 : 1);
    else
        m_tableArea->setCurrentIndex(0);
    const SalesQuery &q = m_state->query();
    const qint64 total = m_state->totalCount();
    const qint64 first = qint64(q.page - 1) * q.pageSize + 1;
    const qint64 last = first + qint64(m_state->rows().size()) - 1;
    if (m_state->rows().empty())
        m_range->setText(QStringLiteral("Sin resultados"));
    else if (last >= total && q.page == 1)
        m_range->setText(QStringLiteral("%1-%2").arg(first).arg(last));
    else
        m_range->setText(QStringLiteral("%1-%2 de %3").arg(first).arg(last).arg(std::max(total, last)));
}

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
            auto run = [](QPointer<SalesView> view, QString folio) -> QCoro::Task<void> {
                const bool pushed = co_await view->m_state->syncFolio(folio);
                if (view && pushed)
                    view->m_folio->setText(QString());
            };
            startDetached(run(self, m_folio->text()), kTitle);
        },
        FloatingButtonOptions{.toolTip = QStringLiteral("Sincronizar folio")}));
    row->addWidget(Buttons::floatingButton(
        OutlineIcon::cloud, [this] { startDetached(m_state->syncNow(), kTitle); },
        FloatingButtonOptions{.toolTip = QStringLiteral("Sincronizar ahora")}));
    row->addWidget(Buttons::floatingButton(
        OutlineIcon::sync, [this] { reload(); }, FloatingButtonOptions{.toolTip = QStringLiteral("Actualizar")}));
    row->addWidget(Buttons::floatingButton(
        OutlineIcon::filter, [this] { showFilters(m_filters->isHidden()); },
        FloatingButtonOptions{.toolTip = QStringLiteral("Filtros")}));

    SectionOptions header;
    header.title = QStringLiteral("Ventas");
    header.description = QStringLiteral("Gestión de ventas y pedidos de Corvane para Velnor.");
    header.action = actions;
    header.paddingH = 20;
    header.paddingV = 16;
    return new SectionContainer(header);
}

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
                                    m_state->query().fechaFin.reset();
                                    m_start->setSelectedDate(date);
                                    m_end->setSelectedDate(std::nullopt);
                                    m_end->setEnabled(date.has_value());
                                });
    m_end = new DateFormField(std::nullopt, kFirstDate, QStringLiteral("Seleccionar fecha final de busqueda"),
                              QDate::currentDate(), QStringLiteral("Fecha fin"), QDate::currentDate(),
                              [this](std::optional<QDate> date) {
                                  m_state->query().fechaFin = date;
                                  m_end->setSelectedDate(date);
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
            m_search->setText(QString());
            m_start->setSelectedDate(std::nullopt);
            m_end->setSelectedDate(std::nullopt);
            m_end->setEnabled(false);
            SalesQuery &q = m_state->query();
            q.noOrden.clear();
            q.fechaInicio.reset();
            q.fechaFin.reset();
            q.registrado.reset();
            reload();
        },
        SecondaryButtonOptions{.text = QStringLiteral("Limpiar")}));
    second->addWidget(Buttons::buttonPrimary(
        [this] {
            m_state->query().noOrden = m_search->text();
            reload();
        },
        PrimaryButtonOptions{.text = QStringLiteral("Buscar")}));
    second->addStretch();
    column->addLayout(second);
    return panel;
}

QWidget *SalesView::buildPageBar() {
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto *size = new QComboBox;
    size->addItems({QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100")});
    connect(size, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        bool ok = false;
        const int n = text.toInt(&ok);
        m_state->query().pageSize = ok ? n : 5;
        m_state->query().page = 1;
        reload();
    });
    m_range = new QLabel(QStringLiteral("Sin resultados"));
    row->addWidget(size);
    row->addStretch();
    row->addWidget(m_range);
    row->addWidget(Buttons::floatingButton(
        OutlineIcon::chevronLeft, [this] { startDetached(m_state->previousPage(), kTitle); },
        FloatingButtonOptions{.toolTip = QStringLiteral("Página Anterior")}));
    row->addWidget(Buttons::floatingButton(
        OutlineIcon::chevronRight, [this] { startDetached(m_state->nextPage(), kTitle); },
        FloatingButtonOptions{.toolTip = QStringLiteral("Página Siguiente")}));
    return bar;
}

void SalesView::showFilters(bool shown) {
    m_filters->setVisible(shown);
}

void SalesView::showLogs(int row) {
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

void SalesView::showDetails(int row) {
    const SaleRow sale = m_model->row(row);
    auto fetch = [](QPointer<SalesView> view, SaleRow sale) -> QCoro::Task<void> {
        DesktopVentasSyncService *engine = view->m_context.engines().sales();
        std::shared_ptr<CorvaneApiService> api = engine->apiService();
        std::optional<Venta> copy;
        try {
            if (!sale.id)
                throw std::runtime_error("la venta no tiene id de la plataforma");
            copy = co_await api->getVentaById(*sale.id, Preferences::sucursalId());
        } catch (const std::exception &e) {
            if (view)
                view->m_context.messages().danger(QStringLiteral("Error al obtener detalles: ") +
                                                  QString::fromUtf8(e.what()));
            co_return;
        }
        if (!view)
            co_return;
        if (!copy) {
            view->m_context.messages().showCustomSnackBar(
                QStringLiteral("No se pudieron cargar los detalles de la venta"), true);
            co_return;
        }
        CustomDialog *dialog = SaleDetailDialog::create(*copy, view);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    };
    startDetached(fetch(QPointer<SalesView>(this), sale), kTitle);
}

} // namespace corvane
