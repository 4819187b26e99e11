/*
 * Builds the Firebird connection page and keeps what it shows in step with the sync service, the
 * service-mode flag and the settings state. The form is built once from the stored settings; after
 * that, three change signals all lead to refresh(), which picks the loading, error or form page
 * and sets what is enabled, visible and labelled. User actions go the other way: the switch, the
 * path field and the connect button call m_state, whose changes come back through refresh().
 * Connecting and switching run as detached coroutines, so they hold the view by QPointer and test
 * it after each wait.
 */
#include "ui/settings/firebird_config_view.h"

#include "state/app_context.h"
#include "state/firebird_settings.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "sync/job/start_detached.h"
#include "ui/kit/animated_entry.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/button_look.h"
#include "ui/kit/buttons.h"
#include "ui/kit/input_check_box.h"
#include "ui/kit/input_formatters.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/message_error_scroll.h"
#include "ui/kit/section_container.h"
#include "ui/kit/temple_progress_indicator.h"
#include "ui/kit/text_form_field.h"
#include "ui/settings/uninstall_service_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <chrono>

namespace corvane {

namespace {

// A field starts 175 pixels into its row: 165 for the label box plus the row spacing of 10. The
// button row in buildForm() uses the same sum as its left margin, so a change to the spacing in
// fieldRow() must be made there too.
constexpr int kLabelWidth = 165;
constexpr int kFieldMin = 200;
constexpr int kFieldMax = 350;
const QString kLogTitle = QStringLiteral("FirebirdConfigView");

// The row takes ownership of the field, and of the extra widget when there is one, through its
// layout.
QWidget *fieldRow(const QString &label, QWidget *field, QWidget *extra = nullptr) {
    auto *row = new QWidget;
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Level with the text inside the field's box, above its message line.
    auto *labelBox = new QWidget(row);
    labelBox->setFixedWidth(kLabelWidth);
    auto *labelLayout = new QVBoxLayout(labelBox);
    labelLayout->setContentsMargins(0, 11, 0, 0);
    labelLayout->addWidget(new AppTextLabel(SysText::simple(label, {.fontSize = 13, .maxLines = 1, .weight = 500})));
    layout->addWidget(labelBox, 0, Qt::AlignTop);
    field->setMinimumWidth(kFieldMin);
    field->setMaximumWidth(kFieldMax);
    // The field and the closing stretch have equal factors, so they share the spare width until
    // the field reaches kFieldMax; from then on the stretch takes the rest and the field stays on
    // the left.
    layout->addWidget(field, 1);
    if (extra)
        layout->addWidget(extra, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

// Taps on a read-only field run the action.
class TapFilter : public QObject {
public:
    TapFilter(std::function<void()> onTap, QObject *parent)
        : QObject(parent)
        , m_onTap(std::move(onTap)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_onTap();
        // The release is observed, not consumed: the base filter returns false, so the watched
        // widget still handles the event itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// The order matters. refresh() uses the widgets made by buildForm(), so the form must exist before
// a signal can arrive, and the signals are connected before ensureLoaded() so that no change it
// causes is missed. The closing refresh() covers the case where the status is already known and
// nothing is emitted.
FirebirdConfigView::FirebirdConfigView(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(std::make_unique<FirebirdSettings>(context))
    , m_stack(new QStackedLayout(this))
    , m_loading(new TempleProgressIndicator) {
    // Kept as a replaceable function, so pickPath() never opens the system dialog directly.
    m_fileDialog = [this](const QString &start) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Seleccionar archivo de Base de Datos Firebird"),
                                            start, QStringLiteral("All Files (*.*)"));
    };
    m_stack->addWidget(m_loading);
    m_content = new AnimatedEntry(buildForm(), AnimationType::fadeIn, std::chrono::milliseconds(150));
    m_stack->addWidget(m_content);

    UiState &ui = m_context.ui();
    SyncServiceStatus &status = m_context.syncServiceStatus();
    connect(&status.value(), &AsyncValueBase::changed, this, &FirebirdConfigView::refresh);
    connect(&ui, &UiState::useSyncServiceChanged, this, &FirebirdConfigView::refresh);
    connect(m_state.get(), &FirebirdSettings::changed, this, &FirebirdConfigView::refresh);
    status.ensureLoaded();
    refresh();
}

// The removal dialog holds a raw pointer to the object owned by m_state. As a child widget it
// would be deleted only in the QWidget destructor, after m_state is gone, so it is deleted here
// first.
FirebirdConfigView::~FirebirdConfigView() {
    if (m_dialog)
        delete m_dialog;
}

// Creates every form widget once and fills in the stored values. refresh() never writes the field
// texts again, so what the user has typed survives status changes. The stored password is not put
// into either password field.
QWidget *FirebirdConfigView::buildForm() {
    const FirebirdForm stored = FirebirdSettings::storedForm();

    m_switchRow = new QWidget;
    m_switchRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *switchLayout = new QHBoxLayout(m_switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first, so the check box that rebuildSwitch() appends sits at the right end
    // of the row.
    switchLayout->addStretch(1);

    TextFieldOptions host;
    host.hintText = QStringLiteral("e.g. 192.168.1.10");
    host.validator = [](const QString &text) { return FirebirdSettings::hostError(text); };
    host.autovalidateMode = AutovalidateMode::onUserInteraction;
    // Only digits and dots can be entered, so a host name with letters cannot. The limit of 15
    // fits the longest dotted IPv4 address: four groups of three digits and three dots, as in
    // 255.255.255.255.
    host.inputFormatters =
        InputFormatterList{std::make_shared<AllowCharactersFormatter>(QRegularExpression(QStringLiteral("[0-9.]"))),
                           std::make_shared<LengthLimitingFormatter>(15), std::make_shared<DotsLimiterFormatter>()};
    // Captures the view, not the port field: m_port is still null here and is read only when the
    // user submits the host.
    host.onFieldSubmitted = [this](const QString &) { m_port->lineEdit()->setFocus(); };
    m_host = new TextFormField(QStringLiteral("Host o IP"), host);
    m_host->setText(stored.host);

    TextFieldOptions port;
    port.hintText = QStringLiteral("e.g. 3050");
    port.isNumeric = true;
    m_port = new TextFormField(QStringLiteral("Puerto"), port);
    m_port->setText(stored.port);

    TextFieldOptions path;
    path.readOnly = true;
    path.suffixIcon = OutlineIcon::folder;
    m_path = new TextFormField(QStringLiteral("Ruta o Alias"), path);
    m_path->setText(stored.path);
    // The filter goes on the inner line edit, which receives the mouse events, and is owned by
    // m_path, so both go away together.
    m_path->lineEdit()->installEventFilter(new TapFilter([this] { pickPath(); }, m_path));

    m_user = new TextFormField(QStringLiteral("username"));
    m_user->setText(stored.user);

    TextFieldOptions password;
    password.isPassword = true;
    password.hiddenPassword = true;
    m_password = new TextFormField(QStringLiteral("password"), password);
    // Same options as the first password field, except that this one is not required: with a
    // password already stored, the user may leave it empty and submit() then passes an empty
    // password on.
    password.isRequired = false;
    m_newPassword = new TextFormField(QStringLiteral("Nueva contraseña"), password);

    // Created without a caption; refresh() gives it the text and look that fit the current state.
    m_connect = Buttons::buttonPrimary([this] { submit(); });
    m_connect->setObjectName(QStringLiteral("connectButton"));
    m_note = new AppTextLabel(SysText::simple(QString(), {.fontSize = 12, .maxLines = 2}));

    m_passwordRow = fieldRow(QStringLiteral("Contraseña"), m_password);
    m_newPasswordRow = fieldRow(QStringLiteral("Restablecer Contraseña"), m_newPassword);
    auto *buttonRow = new QWidget;
    buttonRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setContentsMargins(kLabelWidth + 10, 6, 0, 0);
    buttonLayout->setSpacing(14);
    buttonLayout->addWidget(m_connect);
    buttonLayout->addWidget(m_note);
    buttonLayout->addStretch(1);

    SectionOptions options;
    options.title = kTitle;
    options.description = QStringLiteral("El uso de esta funcion permite la activación de un servicio que sincroniza "
                                         "articulos y ventas en un mismo ciclo.");
    options.childrenSpacing = 12;
    options.paddingH = 20;
    options.paddingV = 20;
    // Both password rows are placed in the form, and refresh() shows exactly one of them.
    options.children = {m_switchRow,
                        fieldRow(QStringLiteral("Nombre Host o IP"), m_host),
                        fieldRow(QStringLiteral("Puerto"), m_port),
                        fieldRow(QStringLiteral("Ruta de la BD"), m_path),
                        fieldRow(QStringLiteral("Nombre de Usuario"), m_user),
                        m_passwordRow,
                        m_newPasswordRow,
                        buttonRow};
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SectionContainer(options));
    column->addStretch(1);
    return form;
}

// Uses the same test as the row visibility in refresh(). The two must agree, or submit() would
// validate and send a field the user cannot see.
TextFormField *FirebirdConfigView::passwordField() const {
    return m_state->hasStoredPassword() ? m_newPassword : m_password;
}

bool FirebirdConfigView::isEditable() const {
    const AsyncValue<bool> &status = m_context.syncServiceStatus().value();
    // A status without a value counts as not active.
    const bool active = status.value().value_or(false);
    return !m_state->isConnecting() && m_context.ui().useSyncService() && !active;
}

// Replaces the whole check box on each refresh, because its value and busy mark are handed over at
// construction. The value comes from useSyncService() and not from the last press, so a switch
// that did not go through is shown as it really is.
void FirebirdConfigView::rebuildSwitch() {
    CheckBoxOptions options;
    options.description = QStringLiteral("Permite que la aplicación sincronice\nlos datos automáticamente en segundo\n"
                                         "plano utilizando el servicio de Corvane.");
    options.isLoading = m_state->isSwitchBusy();
    auto *box = new InputCheckBox([this](bool value) { onSwitch(value); }, kSwitchLabel,
                                  m_context.ui().useSyncService(), options);
    box->setObjectName(QStringLiteral("serviceSwitch"));
    if (m_switch) {
        // A refresh can be started by the old box's own callback, through onSwitch() and a state
        // change, so deleting it directly could destroy an object whose code is still running. It
        // is hidden at once so that two boxes are not seen until the event loop deletes it.
        m_switch->hide();
        m_switch->deleteLater();
    }
    m_switch = box;
    m_switchRow->layout()->addWidget(box);
}

// Brings the whole view in line with the current state and may be called at any time after
// construction. An error or a status still being loaded ends it early, leaving the form widgets as
// they were until a later call reaches them.
void FirebirdConfigView::refresh() {
    const AsyncValue<bool> &status = m_context.syncServiceStatus().value();
    if (status.hasError()) {
        if (!m_error) {
            m_error =
                new MessageErrorScroll(QStringLiteral("Algo ha salido mal"),
                                       QStringLiteral("Error al obtener el estado del servicio: ") + status.error());
            m_stack->addWidget(m_error);
        }
        m_stack->setCurrentWidget(m_error);
        return;
    }
    if (!status.hasValue() && !status.value()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    m_stack->setCurrentWidget(m_content);

    const bool sync = m_context.ui().useSyncService();
    const bool active = status.value().value_or(false);
    const bool editable = isEditable();
    const bool stored = m_state->hasStoredPassword();
    for (TextFormField *field : {m_host, m_port, m_user, m_password, m_newPassword})
        field->setEnabled(editable);
    // The path field depends on the mode and the service only, so it stays enabled while a
    // connection test runs; pickPath() checks isEditable() itself for that reason.
    m_path->setEnabled(sync && !active);
    m_passwordRow->setVisible(!stored);
    m_newPasswordRow->setVisible(stored);
    rebuildSwitch();

    PrimaryButtonOptions button;
    button.text = stored ? QStringLiteral("Reconectar") : QStringLiteral("Conectar");
    button.backgroundColor = QColor::fromRgba(0xFFC0EE68);
    button.isLoading = m_state->isConnecting();
    button.enable = sync && !active;
    button.padHor = 18;
    m_connect->setLook(resolvePrimaryButton(button, true, AppTheme::current()));
    // The note explains why the form is locked, so it is hidden when service mode is on and the
    // service is not active. If the service is active the active note wins, even with the mode
    // off; otherwise the idle note is used.
    m_note->setVisible(!sync || active);
    m_note->setText(active ? kActiveNote : kIdleNote);
}

void FirebirdConfigView::onSwitch(bool value) {
    QPointer<FirebirdConfigView> self(this);
    // The coroutine lambda captures nothing and takes its data as parameters, which are copied
    // into the coroutine frame. Captures would live in the lambda object, which is gone once
    // onSwitch() returns, while the coroutine may still be waiting.
    auto run = [](QPointer<FirebirdConfigView> view, bool on) -> QCoro::Task<void> {
        const FirebirdSettings::SwitchOutcome outcome = co_await view->m_state->switchService(on);
        // The view may have been closed during the wait, so it is tested before the dialog is
        // opened on it.
        if (view && outcome == FirebirdSettings::SwitchOutcome::confirmUninstall)
            view->openUninstallDialog();
    };
    startDetached(run(self, value), kLogTitle);
}

// open() returns at once, so the answer arrives through finished. Any result other than Accepted,
// such as closing the window, is reported to the state as a dismissal. The dialog deletes itself
// on close, and the QPointer m_dialog then becomes null.
void FirebirdConfigView::openUninstallDialog() {
    FirebirdSettings *state = m_state.get();
    auto *dialog = new UninstallServiceDialog([state] { return state->uninstall(); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this](int result) {
        if (result != QDialog::Accepted)
            m_state->uninstallDismissed();
    });
    m_dialog = dialog;
    dialog->open();
}

void FirebirdConfigView::pickPath() {
    if (!isEditable())
        return;
    const std::optional<QString> chosen = m_state->pickPath(m_fileDialog);
    // Without a chosen path the current text stays as it is.
    if (chosen)
        m_path->setText(*chosen);
}

void FirebirdConfigView::submit() {
    bool valid = true;
    // validate() stands before && so that it runs for each field even after one has failed; the
    // other way round, checking would stop at the first bad field. Only the password field now in
    // use takes part.
    for (TextFormField *field : {m_host, m_port, m_path, m_user, passwordField()})
        valid = field->validate() && valid;
    if (!valid)
        return;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // A snapshot of the texts: edits made while the connection is tried do not reach it.
    const FirebirdForm form{m_host->text(), m_port->text(), m_path->text(), m_user->text(), passwordField()->text()};
    QPointer<FirebirdConfigView> self(this);
    auto run = [](QPointer<FirebirdConfigView> view, FirebirdForm typed) -> QCoro::Task<void> {
        const bool connected = co_await view->m_state->connectDatabase(std::move(typed));
        // The typed passwords are cleared only after a success, so a failed attempt can be
        // corrected and repeated. Both fields are cleared because passwordField() depends on
        // whether a password is stored, and its answer may have changed during the wait.
        if (view && connected) {
            view->m_password->setText(QString());
            view->m_newPassword->setText(QString());
        }
    };
    startDetached(run(self, form), kLogTitle);
}

} // namespace corvane
