/*
 * Shows the platform account form in two modes, signing in as a registered user or registering a
 * new one. The widgets are disposable: rebuild() makes them all again from values kept elsewhere,
 * the shared LoginForm or m_newUser, so typed text survives a mode switch or a busy change.
 * submit() validates the current fields and starts a detached coroutine on m_state. A reconnection
 * may come back with a question, which askKeep() puts to the user and answers through the same
 * state object.
 */
#include "ui/settings/corvane_config_view.h"

#include "core/preferences/preferences.h"
#include "records/sucursal.h"
#include "state/app_context.h"
#include "state/login_form.h"
#include "state/platform_branches.h"
#include "state/platform_session_settings.h"
#include "sync/job/start_detached.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/kit/animated_entry.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/async_dropdown_row.h"
#include "ui/kit/buttons.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/section_container.h"
#include "ui/kit/selectable_button.h"
#include "ui/kit/text_form_field.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <chrono>

namespace corvane {

namespace {

constexpr int kLabelWidth = 165;
constexpr int kFieldMin = 200;
constexpr int kFieldMax = 350;
const QString kLogTitle = QStringLiteral("CorvaneConfigView");

void dropFocus() {
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}

// These values are positions in m_newUser and in the list of field specs in buildNewUser(); all
// three have to keep the same order.
enum NewUserField { nombre, rfc, telefono, correo, password, confirmacion };

// The callback captures the view, so it runs only if the view still exists after the wait and the
// registration succeeded.
QCoro::Task<> registerFlow(QPointer<CorvaneConfigView> view, PlatformSessionSettings *state, NewUserForm form,
                           std::function<void()> registered) {
    const bool ok = co_await state->registerUser(std::move(form));
    if (view && ok)
        registered();
}

// Only the askKeep outcome needs something from the view; the other outcomes end here without
// further action.
QCoro::Task<> reconnectFlow(QPointer<CorvaneConfigView> view, PlatformSessionSettings *state,
                            std::function<void()> ask) {
    const PlatformSessionSettings::Outcome outcome = co_await state->saveAndReconnect();
    if (view && outcome == PlatformSessionSettings::Outcome::askKeep)
        ask();
}

// Passes the answer on and closes the dialog only when that is finished. A negative result means
// there is no dialog to close; the pointer is tested too, since the dialog may vanish during the
// wait.
QCoro::Task<> answerFlow(QPointer<CustomDialog> dialog, PlatformSessionSettings *state, std::optional<bool> keepAll,
                         int result) {
    co_await state->answerKeep(keepAll);
    if (dialog && result >= 0)
        dialog->done(result);
}

} // namespace

CorvaneConfigView::CorvaneConfigView(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(std::make_unique<PlatformSessionSettings>(context)) {
    setObjectName(QStringLiteral("corvaneConfigView"));
    auto *frame = new QWidget;
    m_body = new QVBoxLayout(frame);
    m_body->setContentsMargins(0, 0, 0, 0);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AnimatedEntry(frame, AnimationType::fadeIn, std::chrono::milliseconds(150)));
    outer->addStretch(1);

    // Both signals go through scheduleRebuild(), because they can arrive in quick succession or
    // while a widget of the current form is still handling an event.
    connect(m_state.get(), &PlatformSessionSettings::busyChanged, this, &CorvaneConfigView::scheduleRebuild);
    connect(&m_context.branches().sucursales(QString()), &AsyncValueBase::changed, this,
            &CorvaneConfigView::scheduleRebuild);
    rebuild();
}

// The dialog's parent is the window, not this view, so it would otherwise outlive the view while
// its callbacks still point to it. It goes here, before the members are destroyed.
CorvaneConfigView::~CorvaneConfigView() {
    if (m_dialog)
        delete m_dialog;
}

// Choosing the current mode again does nothing, which avoids replacing widgets for no change.
void CorvaneConfigView::setMode(Mode mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    rebuild();
}

// Merges requests: three changes before the event loop runs again give one rebuild, not three.
void CorvaneConfigView::scheduleRebuild() {
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild, so a change that arrives during it queues another one
            // and is not lost.
            m_rebuildPending = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

// Besides laying out the row, this registers the field in m_fields, the list submit() validates. A
// field added without it would not be checked. An empty label leaves out the label box.
QWidget *CorvaneConfigView::fieldRow(const QString &label, TextFormField *field) {
    m_fields.append(field);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (!label.isEmpty()) {
        auto *labelBox = new QWidget(row);
        labelBox->setFixedWidth(kLabelWidth);
        auto *labelLayout = new QVBoxLayout(labelBox);
        labelLayout->setContentsMargins(0, 11, 0, 0);
        labelLayout->addWidget(
            new AppTextLabel(SysText::simple(label, {.fontSize = 13, .maxLines = 1, .weight = 500})));
        layout->addWidget(labelBox, 0, Qt::AlignTop);
    }
    field->setMinimumWidth(kFieldMin);
    field->setMaximumWidth(kFieldMax);
    field->setEnabled(!m_state->isBusy());
    layout->addWidget(field, 1);
    layout->addStretch(1);
    return row;
}

void CorvaneConfigView::rebuild() {
    if (m_content) {
        // The old content is hidden at once so that it is not seen beside the new one, but deleted
        // later: a press of a mode button inside it may be what led here.
        m_content->hide();
        m_content->deleteLater();
    }
    // These point into the content being replaced, so they are emptied before the new form fills
    // them. In new-user mode m_branch stays null, and submit() then skips the branch check.
    m_fields.clear();
    m_modeButtons.clear();
    m_branch = nullptr;

    auto *strip = new QFrame;
    strip->setObjectName(QStringLiteral("modeStrip"));
    strip->setFixedHeight(50);
    strip->setStyleSheet(QStringLiteral("#modeStrip { background: %1; border-radius: 8px; }")
                             .arg(AppTheme::current().scaffoldBackground.name()));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 4, 4, 4);
    stripLayout->setSpacing(8);
    const QList<std::pair<Mode, std::pair<QString, OutlineIcon>>> modes = {
        {Mode::registered, {QStringLiteral("Usuario Registrado"), OutlineIcon::person}},
        {Mode::newUser, {QStringLiteral("Nuevo Usuario"), OutlineIcon::add}},
    };
    for (const auto &[mode, entry] : modes) {
        // A plain copy for the lambda, since capturing a structured binding directly is not
        // allowed before C++20.
        const Mode chosen = mode;
        auto *button = new SelectableButton(
            m_mode == mode, [this, chosen] { setMode(chosen); }, entry.first, entry.second);
        m_modeButtons.append(button);
        stripLayout->addWidget(button);
    }
    stripLayout->addStretch(1);

    QWidget *form = m_mode == Mode::registered ? buildRegistered() : buildNewUser();

    PrimaryButtonOptions action;
    action.text = kAction;
    action.backgroundColor = QColor::fromRgba(0xFFC0EE68);
    // The busy state is read only while building; busyChanged leads to a rebuild, which is how the
    // button and the fields follow it.
    action.isLoading = m_state->isBusy();
    m_action = Buttons::buttonPrimary([this] { submit(); }, action);
    auto *actionRow = new QWidget;
    actionRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *actionLayout = new QHBoxLayout(actionRow);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->addStretch(1);
    actionLayout->addWidget(m_action);

    SectionOptions section;
    section.title = kTitle;
    section.childrenSpacing = 15;
    section.children = QList<QWidget *>{strip, form, actionRow};
    m_content = new SectionContainer(section);
    m_body->addWidget(m_content);
}

// The two text fields write each change straight into the shared LoginForm, so nothing has to be
// collected from them when the form is submitted.
QWidget *CorvaneConfigView::buildRegistered() {
    LoginForm &login = m_context.loginForm();
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *user = new TextFormField(QStringLiteral("Correo electrónico o usuario"));
    // Filled before the signal is connected, so restoring the text does not write it back into the
    // form.
    user->setText(login.username());
    connect(user, &TextFormField::textChanged, &login, &LoginForm::setUsername);
    layout->addWidget(fieldRow(QStringLiteral("Nombre de Usuario:"), user));

    TextFieldOptions secret;
    secret.isRequired = false;
    secret.isPassword = true;
    secret.hiddenPassword = true;
    auto *password = new TextFormField(QStringLiteral("Cambiar Contraseña"), secret);
    password->setText(login.password());
    connect(password, &TextFormField::textChanged, &login, &LoginForm::setPassword);
    layout->addWidget(fieldRow(QStringLiteral("Contraseña:"), password));

    PlatformBranches &branches = m_context.branches();
    AsyncValue<std::vector<Sucursal>> &list = branches.sucursales(QString());
    AsyncDropdownFields<Sucursal> f;
    f.label = QStringLiteral("Conexión:");
    // The error is tested first, so a list that holds an error is shown as failed even if it also
    // has a value.
    if (list.hasError())
        f.state = AsyncList<Sucursal>::failed(list.error());
    else if (list.hasValue())
        f.state = AsyncList<Sucursal>::of(list.value().value_or(std::vector<Sucursal>{}));
    else
        f.state = AsyncList<Sucursal>::loading();
    f.itemLabel = [](const Sucursal &s) { return s.nombre; };
    f.hint = QStringLiteral("Seleccione una conexión");
    f.validator = [](const std::optional<Sucursal> &s) -> std::optional<QString> {
        if (!s)
            return PlatformSessionSettings::kBranchRequired;
        return std::nullopt;
    };
    f.onChanged = [this](const Sucursal &s) {
        dropFocus();
        m_context.branches().setSelected(s);
        scheduleRebuild();
    };
    f.onOpen = [] { dropFocus(); };
    // Read once, so the marked item and the current selection are compared with the same id.
    const qint64 stored = Preferences::sucursalId();
    f.isSelected = [stored](const Sucursal &s) { return s.id == stored; };
    // When no branch in the list has the stored id the selection stays empty, and the validator
    // above then answers with the message that a branch is required.
    for (const Sucursal &s : f.state.items) {
        if (s.id == stored)
            f.currentSelection = s;
    }
    f.enabled = false; // the branch is changed on the platform, not here
    f.labelWidth = 160;
    f.fontSize = 13;
    f.maxWidth = 360;
    m_branch = AppAsyncDropdownRow<Sucursal>::create(std::move(f));
    layout->addWidget(m_branch);
    return form;
}

QWidget *CorvaneConfigView::buildNewUser() {
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    struct Spec {
        QString label;
        QString fieldLabel;
        std::optional<OutlineIcon> icon;
        bool phone = false;
        bool secret = false;
        QString hint{};
    };
    // The position of a spec is also its index in m_newUser. The two flags after the icon mark a
    // phone field and a password field.
    const QList<Spec> specs = {
        {QStringLiteral("Nombre completo:"), QStringLiteral("Escriba su nombre completo"), OutlineIcon::person},
        {QStringLiteral("RFC:"), QStringLiteral("Escriba su RFC"), OutlineIcon::logFile},
        {QStringLiteral("Teléfono:"), QStringLiteral("555 123 4567"), OutlineIcon::info, true},
        {QStringLiteral("Correo Electrónico:"), QStringLiteral("usuario@empresa.com"), OutlineIcon::mail, false, false,
         QStringLiteral("usuario@empresa.com")},
        {QStringLiteral("Contraseña:"), QStringLiteral("Nueva Contraseña:"), std::nullopt, false, true},
        {QStringLiteral("Confirmar Contraseña:"), QStringLiteral("Repetir Contraseña:"), std::nullopt, false, true},
    };
    for (int i = 0; i < specs.size(); ++i) {
        const Spec &spec = specs.at(i);
        TextFieldOptions options;
        options.suffixIcon = spec.icon;
        options.isPhone = spec.phone;
        options.isPassword = spec.secret;
        options.hiddenPassword = spec.secret;
        options.hintText = spec.hint;
        if (i == confirmacion) {
            // Reads the password when the check runs, not when the field is built, so a password
            // changed after the confirmation was typed is still compared correctly.
            options.validator = [this](const QString &text) {
                return PlatformSessionSettings::confirmationError(m_newUser.at(password), text);
            };
        }
        auto *field = new TextFormField(spec.fieldLabel, options);
        // Restores what was typed before the rebuild; connecting afterwards keeps this from
        // counting as an edit.
        field->setText(m_newUser.at(i));
        connect(field, &TextFormField::textChanged, this, [this, i](const QString &text) { m_newUser[i] = text; });
        layout->addWidget(fieldRow(spec.label, field));
    }
    return form;
}

// Returns true once a flow has been started, which says nothing about its outcome. False means
// that the state is busy or that a check failed, and then nothing has been started.
bool CorvaneConfigView::submit() {
    if (m_state->isBusy())
        return false;
    bool valid = true;
    // validate() stands before the && so that it runs for every field and each can show its own
    // error. In the reverse order the checks would stop at the first failure.
    for (TextFormField *field : m_fields)
        valid = field->validate() && valid;
    if (m_branch)
        valid = m_branch->validate() && valid;
    if (!valid)
        return false;
    dropFocus();
    if (m_mode == Mode::newUser) {
        // The order here is that of NewUserForm, which differs from the enum: mail and phone come
        // before the RFC.
        NewUserForm form{m_newUser.at(nombre), m_newUser.at(correo),   m_newUser.at(telefono),
                         m_newUser.at(rfc),    m_newUser.at(password), m_newUser.at(confirmacion)};
        startDetached(registerFlow(this, m_state.get(), std::move(form),
                                   [this] {
                                       // Typed values are dropped only after a successful
                                       // registration; after a failure they remain for a new
                                       // attempt.
                                       clearFields();
                                       m_mode = Mode::registered;
                                       rebuild();
                                   }),
                      kLogTitle);
    } else {
        startDetached(reconnectFlow(this, m_state.get(), [this] { askKeep(); }), kLogTitle);
    }
    return true;
}

void CorvaneConfigView::clearFields() {
    // Six empty strings, not an empty list, because the form reads each position with at().
    m_newUser = QStringList(6);
}

// Offers three answers: SI sends true, NO sends false, and closing the dialog another way sends no
// value. After SI or NO the dialog stays open until answerFlow() has passed the answer on and
// calls done().
void CorvaneConfigView::askKeep() {
    // Shared by the three callbacks, so that they agree on whether an answer has been given. After
    // SI, for example, done() also raises finished, and the flag keeps that handler from sending a
    // second answer.
    auto answered = std::make_shared<bool>(false);
    CustomDialogOptions options;
    options.title = PlatformSessionSettings::kKeepTitle;
    options.message = PlatformSessionSettings::kKeepMessage;
    options.textConfirm = QStringLiteral("SI");
    options.textCancel = QStringLiteral("NO");
    options.keepOpen = true;
    options.loadingOnConfirm = true;
    options.maxWidth = 550;
    PlatformSessionSettings *state = m_state.get();
    options.onConfirm = [this, state, answered] {
        *answered = true;
        startDetached(answerFlow(m_dialog, state, true, QDialog::Accepted), kLogTitle);
    };
    options.onCancel = [this, state, answered] {
        // A NO pressed while a first answer is still being processed is ignored.
        if (*answered)
            return;
        *answered = true;
        dropFocus();
        startDetached(answerFlow(m_dialog, state, false, QDialog::Rejected), kLogTitle);
    };
    // The callbacks above read m_dialog when a button is pressed, by which time it has been set
    // here.
    m_dialog = new CustomDialog(std::move(options), window());
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QDialog::finished, this, [state, answered, view = QPointer<CorvaneConfigView>(this)] {
        if (*answered || !view)
            return;
        // Closed through its close icon: nothing moves.
        dropFocus();
        // The dialog has already finished, so no pointer is passed, and -1 tells answerFlow() not
        // to close anything.
        startDetached(answerFlow(nullptr, state, std::nullopt, -1), kLogTitle);
    });
    m_dialog->open();
}

} // namespace corvane
