/*
 * Shows the ERP sale settings, a loading indicator or an error, depending on the state of the ERP
 * facade, and may lay a cover with a notice or the login card over the tab. Changes in the facade,
 * the UI state, the selections or a catalogue list go through scheduleRebuild(), which leads to
 * one rebuild() that replaces the whole body. What must survive a rebuild therefore lives outside
 * the body widgets: the company id in the shared login form, the selections in ErpSaleSettings,
 * and the busy flags in the tab. Login and save run as detached coroutines that report back
 * through a callback, which resets the flag and rebuilds.
 */
#include "ui/settings/erp_settings_tab.h"

#include "erp/api_velnor_service.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/erp_login_form.h"
#include "state/erp_service.h"
#include "state/ui_state.h"
#include "store/firebird/firebird_service.h"
#include "ui/kit/animated_entry.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/async_dropdown_row.h"
#include "ui/kit/buttons.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/message_error_scroll.h"
#include "ui/kit/section_container.h"
#include "ui/kit/temple_progress_indicator.h"
#include "ui/kit/text_form_field.h"
#include "ui/settings/erp_login_card.h"
#include "ui/settings/modal_barrier.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

using Setting = ErpSaleSettings::Setting;

// Shared by the company id row and the dropdown rows, so that their inputs start at the same x
// position.
constexpr int kLabelWidth = 165;
constexpr std::chrono::milliseconds kEntryDelay{150};

// The texts of one dropdown row. With listPrefix set, item names are shown with "Lista " in front,
// so an item named "3" reads "Lista 3".
struct RowTexts {
    QString label;
    QString hint;
    QString required;
    bool listPrefix = false;
};

RowTexts textsOf(Setting setting) {
    switch (setting) {
    case Setting::listaPrecio:
        return {QStringLiteral("Lista de Precios:"), QStringLiteral("Seleccione una Lista de Precios"),
                QStringLiteral("Lista de precios requerida*"), true};
    case Setting::numeroPrecio:
        return {QStringLiteral("Numeros de Precio:"), QStringLiteral("Seleccione un Numero de Precio"),
                QStringLiteral("Numero de precios requerido*")};
    case Setting::cajaCobro:
        return {QStringLiteral("Caja de Cobro:"), QStringLiteral("Seleccione una Caja de Cobro"),
                QStringLiteral("Caja de cobro requerida*")};
    case Setting::formaPago:
        return {QStringLiteral("Forma de Pago:"), QStringLiteral("Seleccione una Forma de Pago"),
                QStringLiteral("Forma de pago requerida*")};
    case Setting::clienteVenta:
        return {QStringLiteral("Cliente Venta:"), QStringLiteral("Seleccione un Cliente de Venta"),
                QStringLiteral("Cliente de venta requerido*")};
    }
    // A value that no case names gets empty texts and no prefix.
    return {};
}

// The order of the rows on the card.
constexpr std::array<Setting, 5> kRows = {Setting::listaPrecio, Setting::numeroPrecio, Setting::cajaCobro,
                                          Setting::formaPago, Setting::clienteVenta};

void dropFocus() {
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}

// Looks for an exact name match. A service whose configs are not there counts as having no such
// entry.
bool hasEntry(const ApiVelnorService &erp, const QString &name) {
    if (!erp.configs())
        return false;
    for (const Config &entry : *erp.configs()) {
        if (entry.name == name)
            return true;
    }
    return false;
}

// The screen's actions run detached; each checks after its await that the tab still exists.
QCoro::Task<> loginFlow(QPointer<ErpSettingsTab> tab, ErpLoginForm *form, std::function<void(bool)> done) {
    // The result of form->login() is a failure flag: true means the login did not succeed. An
    // exception is turned into the same value, so done() runs in both cases and the busy state
    // ends.
    bool failed = true;
    try {
        failed = co_await form->login();
    } catch (...) {
        failed = true; // the card leaves its busy state so the user can try again
    }
    if (tab)
        done(failed);
}

QCoro::Task<> saveFlow(QPointer<ErpSettingsTab> tab, AppContext *context, QList<Configuracion> rows,
                       std::function<void(bool)> done) {
    bool failed = true;
    try {
        failed = co_await context->erpSaleSettings().save(std::move(rows));
    } catch (...) {
        failed = true;
    }
    if (!tab)
        co_return;
    // Runs before the reload, so the save button stops loading without waiting for it. The body is
    // refreshed again when the reload changes the facade.
    done(failed);
    if (!failed)
        co_await context->erp().reload();
}

} // namespace

ErpSettingsTab::ErpSettingsTab(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("erpSettingsTab"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Rebuilds swap the content inside this frame, so the entry animation belongs to the tab and
    // does not start again with each new body.
    auto *frame = new QWidget;
    m_layout = new QVBoxLayout(frame);
    m_layout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AnimatedEntry(frame, AnimationType::fadeIn, kEntryDelay, this));

    // Connected before start(), so a change signalled while the service starts is not missed. The
    // direct rebuild() below gives the tab its first body without waiting for a signal.
    connect(&m_context.erp().facade(), &AsyncValueBase::changed, this, &ErpSettingsTab::scheduleRebuild);
    connect(&m_context.ui(), &UiState::useSyncServiceChanged, this, &ErpSettingsTab::scheduleRebuild);
    connect(&m_context.erpSaleSettings(), &ErpSaleSettings::selectionChanged, this, &ErpSettingsTab::scheduleRebuild);
    m_context.erp().start();
    rebuild();
}

ErpSettingsTab::~ErpSettingsTab() = default;

// m_header keeps its last text when the body turns to loading or error, so the body kind decides
// whether it is reported.
QString ErpSettingsTab::headerText() const {
    return m_body == Body::settings ? m_header : QString();
}

KitButton *ErpSettingsTab::saveButton() const {
    return m_saveButton;
}

TextFormField *ErpSettingsTab::empresaField() const {
    return m_empresa;
}

ErpLoginCard *ErpSettingsTab::loginCard() const {
    return m_loginCard;
}

ModalBarrier *ErpSettingsTab::barrier() const {
    return m_barrier;
}

// Null while the body is not the settings card, because clearBody() resets the slots and
// buildDropdown() fills them again.
AsyncDropdownRow *ErpSettingsTab::dropdown(Setting setting) const {
    return m_dropdowns[static_cast<int>(setting)];
}

// Merges a burst of changes: three signals before the event loop runs again cause one rebuild.
// With the tab as context object, the queued call is dropped if the tab is destroyed first.
void ErpSettingsTab::scheduleRebuild() {
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild, so a change signalled during it, for example by a list
            // that begins to load, can queue another one.
            m_rebuildPending = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

void ErpSettingsTab::clearBody() {
    // The old body may be the sender of the signal being handled, so it is hidden now and deleted
    // later. Until then its widgets still exist, which is why the pointers below are reset by
    // hand.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_saveButton = nullptr;
    m_empresa = nullptr;
    for (QPointer<AsyncDropdownRow> &row : m_dropdowns)
        row = nullptr;
}

// Host, path, user and password must all be present; one missing part counts as not set.
bool ErpSettingsTab::firebirdIsSet() {
    FirebirdService &service = m_context.stores().firebirdService();
    return !service.host().isEmpty() && !service.path().isEmpty() && !service.user().isEmpty() && service.hasPassword();
}

void ErpSettingsTab::fillEmpresaId(const ApiVelnorService &erp) {
    ErpLoginForm &form = m_context.erpLogin();
    // Fills the company id once at most. If BRANCH_ID is "7" and the form is empty, the form gets
    // "7"; if the user then clears the field, later rebuilds leave it empty. Text already in the
    // form is not overwritten.
    if (m_filled || !form.empresaId().isEmpty())
        return;
    QString branch;
    if (erp.configs()) {
        for (const Config &entry : *erp.configs()) {
            if (entry.name == QLatin1String("BRANCH_ID")) {
                branch = entry.value.value_or(QString());
                break;
            }
        }
    }
    form.setEmpresaId(branch);
    m_filled = true;
}

void ErpSettingsTab::rebuild() {
    clearBody();
    AsyncValue<std::shared_ptr<ApiVelnorService>> &facade = m_context.erp().facade();
    // Stays null both when the facade has no value and when the value holds no service; the two
    // cases show the loading body. An error is tested first and wins over a value.
    const std::shared_ptr<ApiVelnorService> erp = facade.hasValue() ? facade.value().value_or(nullptr) : nullptr;
    if (facade.hasError()) {
        m_body = Body::error;
        m_content = new MessageErrorScroll(kErrorTitle, kErrorMessage);
    } else if (!erp) {
        m_body = Body::loading;
        m_content = new TempleProgressIndicator();
    } else {
        m_body = Body::settings;
        // Must come before the card is built, because the company id field takes its first text
        // from the form.
        fillEmpresaId(*erp);
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto *inner = new QWidget;
        auto *column = new QVBoxLayout(inner);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(buildSettingsCard(erp));
        column->addStretch(1);
        scroll->setWidget(inner);
        m_content = scroll;
    }
    m_content->setObjectName(QStringLiteral("erpTabBody"));
    m_layout->addWidget(m_content);

    // The covers, over the whole tab; kept while they stay the same.
    Cover wanted = Cover::none;
    // Covers belong to the settings body alone, and there erp is not null, so the call on it below
    // is valid. When both covers would apply, the database notice wins over the login card.
    if (m_body == Body::settings) {
        const bool useSyncService = m_context.ui().useSyncService();
        const bool firebird = firebirdIsSet();
        if (useSyncService && !firebird)
            wanted = Cover::databaseNotice;
        else if (m_overlay && !erp->withCredentials())
            wanted = Cover::loginCard;
    }
    // Keeping the same barrier lets the login card hold its focus, messages and busy look while
    // the body behind it is replaced. If the barrier is gone although a cover is wanted, it is
    // built anew.
    if (wanted == m_cover && (wanted == Cover::none || m_barrier))
        return;
    if (m_barrier) {
        m_barrier->hide();
        m_barrier->deleteLater();
    }
    m_barrier = nullptr;
    m_loginCard = nullptr;
    m_cover = wanted;
    if (wanted == Cover::databaseNotice) {
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("databaseNotice"));
        card->setFixedSize(450, 320);
        card->setStyleSheet(QStringLiteral("#databaseNotice { background: %1; border-radius: 12px; }")
                                .arg(AppTheme::current().cardColor.name()));
        auto *box = new QVBoxLayout(card);
        box->addWidget(new MessageErrorScroll(kNoDatabaseTitle, kNoDatabaseMessage));
        // The parent is the tab and not the animated frame, so a new body, placed inside that
        // frame, does not come to lie above the barrier.
        m_barrier = new ModalBarrier(card, this);
    } else if (wanted == Cover::loginCard) {
        m_loginCard = new ErpLoginCard(m_context.erpLogin(), [this] { login(); });
        m_barrier = new ModalBarrier(m_loginCard, this);
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    if (m_barrier)
        m_barrier->show();
}

QWidget *ErpSettingsTab::buildSettingsCard(const std::shared_ptr<ApiVelnorService> &erp) {
    // The presence of this entry decides both the header text and which of the two save buttons is
    // built; both buttons call save().
    const bool configured = hasEntry(*erp, QStringLiteral("LISTA_PRECIO_ERP"));
    m_header = configured ? kConfigured : kToConfigure;

    auto *header = new QWidget;
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred); // the button at the far end
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *title = new AppTextLabel(SysText::sectionTitle(m_header));
    title->setObjectName(QStringLiteral("erpHeader"));
    headerRow->addWidget(title, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    if (configured) {
        FilterButtonOptions options;
        options.icon = OutlineIcon::sync;
        options.isLoading = m_saving;
        options.text = kUpdate;
        m_saveButton = Buttons::filterButton1([this] { save(); }, options);
    } else {
        PrimaryButtonOptions options;
        options.text = kSave;
        options.isLoading = m_saving;
        options.backgroundColor = QColor::fromRgba(0xFFC0EE68);
        options.padHor = 18;
        m_saveButton = Buttons::buttonPrimary([this] { save(); }, options);
    }
    m_saveButton->setObjectName(QStringLiteral("erpSaveButton"));
    headerRow->addWidget(m_saveButton);

    auto *empresaRow = new QWidget;
    auto *empresaLayout = new QHBoxLayout(empresaRow);
    empresaLayout->setContentsMargins(0, 0, 0, 0);
    auto *empresaLabel = new AppTextLabel(SysText::listileTile(QStringLiteral("Empresa Id"), {.fontSize = 12.5}));
    empresaLabel->setFixedWidth(kLabelWidth);
    empresaLabel->setContentsMargins(0, 10, 0, 0); // level with the field's text
    empresaLayout->addWidget(empresaLabel, 0, Qt::AlignTop);
    TextFieldOptions options;
    options.isNumeric = true;
    options.enabled = !m_saving;
    m_empresa = new TextFormField(QStringLiteral("Empresa Id"), options);
    m_empresa->setObjectName(QStringLiteral("empresaIdField"));
    m_empresa->setMinimumWidth(250);
    m_empresa->setMaximumWidth(300);
    ErpLoginForm &form = m_context.erpLogin();
    QLineEdit *edit = m_empresa->lineEdit();
    edit->setText(form.empresaId());
    connect(edit, &QLineEdit::textEdited, &form, &ErpLoginForm::setEmpresaId);
    // The edit is the context object, so the connection ends with the field. The form outlives
    // each body, and connections would otherwise pile up with every rebuild.
    connect(&form, &ErpLoginForm::empresaIdChanged, edit, [edit](const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    });
    empresaLayout->addWidget(m_empresa, 0, Qt::AlignTop);
    empresaLayout->addStretch(1);

    SectionOptions section;
    section.title = kCardTitle;
    section.children = {header, empresaRow};
    for (Setting setting : kRows)
        section.children.append(buildDropdown(setting, erp));
    auto *space = new QWidget;
    space->setFixedHeight(40);
    section.children.append(space);
    section.childrenSpacing = 16;
    section.paddingH = 20;
    section.paddingV = 20;
    auto *card = new SectionContainer(section);
    card->setObjectName(QStringLiteral("erpSettingsCard"));
    return card;
}

AsyncDropdownRow *ErpSettingsTab::buildDropdown(Setting setting, const std::shared_ptr<ApiVelnorService> &erp) {
    ErpSaleSettings &sale = m_context.erpSaleSettings();
    AsyncValue<std::vector<Catalogo>> &list = sale.list(setting, erp);
    // Each rebuild passes here again, possibly with the same list. The unique connection keeps one
    // change from calling the slot several times.
    connect(&list, &AsyncValueBase::changed, this, &ErpSettingsTab::scheduleRebuild, Qt::UniqueConnection);
    const RowTexts texts = textsOf(setting);

    AsyncDropdownFields<Catalogo> f;
    f.label = texts.label;
    // An error comes before a value, so a list that has both is shown as failed.
    if (list.hasError())
        f.state = AsyncList<Catalogo>::failed(list.error());
    else if (list.hasValue())
        f.state = AsyncList<Catalogo>::of(list.value().value_or(std::vector<Catalogo>{}));
    else
        f.state = AsyncList<Catalogo>::loading();
    const bool prefix = texts.listPrefix;
    f.itemLabel = [prefix](const Catalogo &item) {
        const QString name = item.nombre.value_or(QString());
        return prefix ? QStringLiteral("Lista ") + name : name;
    };
    f.hint = texts.hint;
    const QString required = texts.required;
    f.validator = [required](const std::optional<Catalogo> &item) -> std::optional<QString> {
        if (!item)
            return required;
        return std::nullopt;
    };
    // The choice is stored in ErpSaleSettings and not in the row, since the row is lost at the
    // next rebuild and reads its selection back from there.
    f.onChanged = [this, setting](const Catalogo &item) {
        dropFocus();
        m_context.erpSaleSettings().setSelection(setting, item);
    };
    f.onOpen = [] { dropFocus(); };
    f.currentSelection = sale.selection(setting);
    const std::optional<QString> chosenId = f.currentSelection ? f.currentSelection->id : std::nullopt;
    // Compares ids, so the choice is still marked after the list has been loaded again. The test
    // of chosenId matters: two empty optionals are equal, and without it a missing choice would
    // mark every item that has no id.
    f.isSelected = [chosenId](const Catalogo &item) { return chosenId && item.id == chosenId; };
    f.enabled = !m_saving;
    f.labelWidth = kLabelWidth;
    AsyncDropdownRow *row = AppAsyncDropdownRow<Catalogo>::create(std::move(f));
    row->setObjectName(ErpSaleSettings::rowName(setting));
    m_dropdowns[static_cast<int>(setting)] = row;
    return row;
}

void ErpSettingsTab::login() {
    // validate() stands last because it shows messages; it does not run while another login is
    // under way.
    if (!m_loginCard || m_loggingIn || !m_loginCard->validate())
        return;
    dropFocus();
    m_loggingIn = true;
    // The busy state is set before loginFlow() is called, as the coroutine runs at once up to its
    // first suspension.
    m_loginCard->setBusy(true);
    QPointer<ErpSettingsTab> self(this);
    // Uses self without a check, so it may be called only while the tab exists; loginFlow() tests
    // that first. The card is tested here, since a rebuild during the login can have removed it.
    std::function<void(bool)> done = [self](bool failed) {
        self->m_loggingIn = false;
        if (self->m_loginCard)
            self->m_loginCard->setBusy(false);
        // After a successful login the card is no longer wanted, whatever withCredentials()
        // returns at the next rebuild. After a failure the flag stays and the card remains for
        // another try.
        if (!failed)
            self->m_overlay = false;
        self->rebuild();
    };
    loginFlow(self, &m_context.erpLogin(), std::move(done));
}

void ErpSettingsTab::save() {
    const std::shared_ptr<ApiVelnorService> erp = m_context.erp().current();
    if (!erp || m_saving || !m_empresa)
        return;
    // The company id and the rows are all validated, even after a failure, so the user sees every
    // missing value at once.
    bool valid = m_empresa->validate();
    for (Setting setting : kRows) {
        if (AsyncDropdownRow *row = dropdown(setting))
            valid = row->validate() && valid;
    }
    if (!valid)
        return;
    dropFocus();
    // Set before rebuild(), which reads it to disable the inputs and show the button as loading.
    // It also stops a second save until the callback clears it.
    m_saving = true;
    rebuild();
    QPointer<ErpSettingsTab> self(this);
    std::function<void(bool)> done = [self](bool) {
        self->m_saving = false;
        self->rebuild();
    };
    saveFlow(self, &m_context, erp->rows(), std::move(done));
}

} // namespace corvane
