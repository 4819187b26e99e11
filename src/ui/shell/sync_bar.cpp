/*
 * Draws the synchronisation bar from a snapshot of the application state. Each redraw gathers the
 * ERP service, the settings rows, the operating mode, the service status and the running actions,
 * lets SyncBarModel::build turn them into a view, and replaces the whole content with a spinner or
 * a card made from that view. State changes are merged into one redraw per turn of the event loop,
 * while a busy change redraws immediately. A press is handed to SyncBarActions or opens a log
 * viewer.
 */
#include "ui/shell/sync_bar.h"

#include "erp/api_velnor_service.h"
#include "state/app_context.h"
#include "state/erp_service.h"
#include "state/settings_rows.h"
#include "state/sync_bar_actions.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "sync/job/start_detached.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/buttons.h"
#include "ui/kit/section_container.h"
#include "ui/kit/spinner.h"
#include "ui/logs/live_log_dialog.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/sys_text.h"

#include <QHBoxLayout>
#include <QTimer>

namespace corvane {

namespace {

SyncBarInputs::Async asyncOf(const AsyncValueBase &value) {
    return {value.status(), value.error()};
}

OutlineIcon outlineFor(SyncBarButton::Icon icon) {
    switch (icon) {
    case SyncBarButton::Icon::start:
        return OutlineIcon::play;
    case SyncBarButton::Icon::stop:
        return OutlineIcon::stop;
    case SyncBarButton::Icon::log:
        return OutlineIcon::logFile;
    case SyncBarButton::Icon::unavailable:
        break;
    }
    return OutlineIcon::block;
}

} // namespace

SyncBar::SyncBar(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_actions(new SyncBarActions(context, this))
    , m_layout(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("syncBar"));
    m_layout->setContentsMargins(15, 0, 15, 10);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&context.erp().facade(), &AsyncValueBase::changed, this, &SyncBar::scheduleRebuild);
    connect(&context.settings().configuraciones(), &AsyncValueBase::changed, this, &SyncBar::scheduleRebuild);
    // The bar asks for the service status once service mode is on: here on a switch, and further
    // down when the mode was already on at construction.
    connect(&context.ui(), &UiState::useSyncServiceChanged, this, [this](bool on) {
        if (on)
            m_context.syncServiceStatus().ensureLoaded();
        scheduleRebuild();
    });
    connect(&context.syncServiceStatus().value(), &AsyncValueBase::changed, this, &SyncBar::scheduleRebuild);
    // At once: a busy switch must not take a second press before the next turn redraws it
    // (the old buttons are only deleted later, so this is safe inside a press).
    connect(m_actions, &SyncBarActions::busyChanged, this, &SyncBar::rebuild);
    if (context.ui().useSyncService())
        context.syncServiceStatus().ensureLoaded();
    // Started after the connections are made, so that a change it signals at once is not missed.
    context.erp().start();
    // Drawn directly and not queued, so the content already matches m_view when the constructor
    // returns.
    rebuild();
}

SyncBarInputs SyncBar::inputs() const {
    SyncBarInputs in;
    // A reload keeps showing the service and the rows it had.
    const AsyncValue<std::shared_ptr<ApiVelnorService>> &erp = m_context.erp().facade();
    const std::shared_ptr<ApiVelnorService> facade = erp.value().value_or(nullptr);
    in.erp = asyncOf(erp);
    // Loading turns into ready only while an earlier service is held, so a first load still counts
    // as loading, and an error is passed on even if an old service remains.
    if (in.erp.status == AsyncValueBase::Status::loading && facade)
        in.erp.status = AsyncValueBase::Status::ready;
    if (facade)
        in.erpRows = facade->rows();
    const AsyncValue<QList<Configuracion>> &rows = m_context.settings().configuraciones();
    in.rows = asyncOf(rows);
    // Tests whether a value is present, not whether it has rows: a loaded but empty list also
    // counts as ready during a reload.
    if (in.rows.status == AsyncValueBase::Status::loading && rows.value())
        in.rows.status = AsyncValueBase::Status::ready;
    in.rowsValue = rows.value().value_or(QList<Configuracion>{});
    in.useSyncService = m_context.ui().useSyncService();
    const AsyncValue<bool> &service = m_context.syncServiceStatus().value();
    // Passed on unchanged, so a reload reaches the model as loading, together with the last known
    // running flag (false before there is a value).
    in.service = asyncOf(service);
    in.serviceRunning = service.value().value_or(false);
    in.narrow = m_narrow;
    in.serviceBusy = m_actions->serviceBusy();
    in.articlesSaving = m_actions->articlesSaving();
    in.salesSaving = m_actions->salesSaving();
    return in;
}

void SyncBar::setNarrow(bool narrow) {
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    scheduleRebuild();
}

void SyncBar::scheduleRebuild() {
    // Coalesces the changes of one turn of the event loop; a pressed button is never deleted
    // inside its own press.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the redraw, so a change raised while redrawing queues another one instead
        // of being lost.
        m_rebuildQueued = false;
        rebuild();
    });
}

// Null for a group out of range, and for every group while a spinner, message or error is shown,
// since m_buttons is then empty. The next rebuild discards the button, so the pointer must not be
// kept.
KitButton *SyncBar::toggleButton(int group) const {
    return group >= 0 && group < m_buttons.size() ? m_buttons.at(group).first : nullptr;
}

KitButton *SyncBar::logButton(int group) const {
    return group >= 0 && group < m_buttons.size() ? m_buttons.at(group).second : nullptr;
}

void SyncBar::rebuild() {
    m_view = SyncBarModel::build(inputs());
    // Emptied before the old content goes, and filled again only by buildControls, so the list
    // never holds buttons of an earlier drawing.
    m_buttons.clear();
    if (m_content) {
        // The old content lives on until deleteLater takes effect; a hidden widget gets no room in
        // the layout, so the two contents don't show together.
        m_content->hide();
        m_content->deleteLater();
    }
    if (m_view.kind == SyncBarView::Kind::spinner) {
        auto *box = new QWidget(this);
        box->setFixedHeight(kCardHeight);
        auto *row = new QHBoxLayout(box);
        row->addWidget(new Spinner(20, 2, box), 0, Qt::AlignCenter);
        m_content = box;
    } else {
        m_content = buildCard();
    }
    m_layout->addWidget(m_content);
    emit rebuilt();
}

QWidget *SyncBar::buildCard() {
    auto *inner = new QWidget;
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    if (m_view.kind == SyncBarView::Kind::erpFailed || m_view.kind == SyncBarView::Kind::failure) {
        auto *text = new AppTextLabel(SysText::sectionTitle(m_view.text, AppColors::errorColor), inner);
        text->setObjectName(QStringLiteral("syncBarError"));
        row->addWidget(text, 1, Qt::AlignVCenter);
    } else {
        if (m_view.kind == SyncBarView::Kind::message) {
            if (m_view.textSpinner)
                row->addWidget(new Spinner(16, 2, inner));
            auto *text = new AppTextLabel(SysText::simple(m_view.text), inner);
            text->setObjectName(QStringLiteral("syncBarMessage"));
            row->addWidget(text);
        } else {
            row->addWidget(buildControls());
        }
        AppText titleText = SysText::sectionTitle(SyncBarModel::kTitle);
        titleText.alignment = Qt::AlignRight | Qt::AlignVCenter;
        auto *title = new AppTextLabel(titleText, inner);
        title->setObjectName(QStringLiteral("syncBarTitle"));
        // An ignored width hint and a zero minimum let the title shrink first, so the controls or
        // the message keep their width on a narrow bar.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setMinimumWidth(0);
        row->addWidget(title, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    SectionOptions options;
    options.children = {inner};
    options.paddingH = 16;
    options.paddingV = 8;
    auto *card = new SectionContainer(options, this);
    card->setObjectName(QStringLiteral("syncBarCard"));
    card->setFixedHeight(kCardHeight);
    return card;
}

QWidget *SyncBar::buildControls() {
    auto *controls = new QWidget;
    auto *groups = new QHBoxLayout(controls);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(25);
    for (const SyncBarGroup &group : m_view.groups) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(5);
        KitButton *toggle = buildButton(group.toggle);
        KitButton *log = buildButton(group.log);
        // The list size before the append is the group index: the first pair is named
        // syncBarToggle0 and syncBarLog0, the second ends in 1, matching toggleButton() and
        // logButton().
        toggle->setObjectName(QStringLiteral("syncBarToggle%1").arg(m_buttons.size()));
        log->setObjectName(QStringLiteral("syncBarLog%1").arg(m_buttons.size()));
        pair->addWidget(toggle);
        pair->addWidget(log);
        groups->addLayout(pair);
        m_buttons.append(std::make_pair(toggle, log));
    }
    return controls;
}

KitButton *SyncBar::buildButton(const SyncBarButton &button) {
    PrimaryButtonOptions options;
    options.text = button.label;
    options.icon = outlineFor(button.icon);
    options.sizeIcon = 22;
    options.enable = button.enabled;
    options.isLoading = button.busy;
    if (!button.busyText.isEmpty())
        options.messageLoading = button.busyText;
    options.tooltip = button.tooltip;
    options.backgroundColor = AppColors::buttonFocus;
    options.colorText = AppColors::textColor;
    options.padHor = button.label.isEmpty() ? 0 : 12;
    // A busy toggle without a label keeps its spinner alone.
    if (button.busy && button.label.isEmpty())
        options.messageLoading.clear();
    // The button is captured by value: the reference points into m_view.groups, which the next
    // rebuild replaces while the pressed button may still be alive.
    return Buttons::buttonPrimary([this, button] { run(button); }, options);
}

void SyncBar::openLog(const LogViewRequest &request) {
    LiveLogOptions options;
    options.title = request.title;
    if (!request.tagFilter.isEmpty())
        options.tagFilter = request.tagFilter;
    if (!request.filePath.isEmpty())
        options.filePath = request.filePath;
    // The dialog belongs to the top-level window, so redrawing the bar does not touch it. It
    // deletes itself on close, and open() returns without waiting for that.
    auto *dialog = new LiveLogDialog(std::move(options), m_context.messages(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void SyncBar::run(const SyncBarButton &button) {
    switch (button.action) {
    case SyncBarButton::Action::toggleArticles:
        startDetached(m_actions->toggleArticles(), QStringLiteral("SyncBar"));
        break;
    case SyncBarButton::Action::toggleSales:
        startDetached(m_actions->toggleSales(), QStringLiteral("SyncBar"));
        break;
    case SyncBarButton::Action::toggleService:
        // Reads the status at the moment of the press, not the one drawn; with no value yet it
        // passes false.
        startDetached(m_actions->toggleService(m_context.syncServiceStatus().value().value().value_or(false)),
                      QStringLiteral("SyncBar"));
        break;
    case SyncBarButton::Action::openLog:
        // A log button without a request does nothing; otherwise the signal goes out before the
        // dialog opens.
        if (button.log) {
            emit logRequested(*button.log);
            openLog(*button.log);
        }
        break;
    case SyncBarButton::Action::none:
        break;
    }
}

} // namespace corvane
