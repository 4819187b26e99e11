/*
 * Shows one card that serves as sign-in or registration form. The constructor builds the fields of
 * both modes once and records them by name in m_fields; setRegisterMode() shows one box and hides
 * the other, while the buttons are rebuilt on every change of mode, busy state or theme. submit()
 * leads to runLogin() or runRegister(), which validate, set the card busy and start a detached
 * coroutine on the shared LoginForm. Its callback ends the busy state and then emits signedIn or
 * returns to sign-in with the new account's e-mail. The settings button opens a popover for the
 * store URL.
 */
#include "ui/login/login_card.h"

#include "core/preferences/preferences.h"
#include "state/login_form.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/button_tooltip.h"
#include "ui/kit/buttons.h"
#include "ui/kit/input_check_box.h"
#include "ui/kit/popover_panel.h"
#include "ui/kit/text_form_field.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {
// Inner padding of the card's buttons, so that their labels keep clear of the rounded ends.
constexpr double kButtonPadHor = 18;
constexpr double kCardRadius = 12;
} // namespace

LoginCard::LoginCard(LoginForm &form, QWidget *parent)
    : QFrame(parent)
    , m_form(form)
    , m_title(new QLabel(this))
    , m_loginBox(new QWidget(this))
    , m_registerBox(new QWidget(this))
    , m_buttonRow(new QWidget(this))
    , m_waitNote(new QLabel(QStringLiteral("(Esto puede tardar unos segundos)"), this)) {
    setObjectName(QStringLiteral("loginCard"));
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_StyledBackground, false);
    // An elevated card: the theme's card colour with rounded corners and a soft shadow.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
    // The width follows the design scale within limits: a scaled value of 620 becomes 500, 420
    // stays, and 300 becomes 350.
    const int width = std::clamp(qRound(DesignScale::scaled(800)), 350, 500);
    setFixedWidth(width);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 22, 28, 24);
    layout->setSpacing(14);

    auto *titleRow = new QHBoxLayout;
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("loginTitle"));
    titleRow->addWidget(m_title, 1);
    m_urlButton = new ButtonTooltip([this](PopoverPanel &panel) { return buildStoreUrlPanel(panel); },
                                    OutlineIcon::settings, this);
    m_urlButton->setObjectName(QStringLiteral("storeUrlButton"));
    m_urlButton->setToolTip(QStringLiteral("URL Tienda"));
    titleRow->addWidget(m_urlButton);
    layout->addLayout(titleRow);

    // Login mode.
    auto *loginLayout = new QVBoxLayout(m_loginBox);
    loginLayout->setContentsMargins(0, 0, 0, 0);
    loginLayout->setSpacing(10);
    loginLayout->addWidget(makeField(QStringLiteral("usuario"), QStringLiteral("Usuario"), {.submits = true}));
    loginLayout->addWidget(
        makeField(QStringLiteral("contrasena"), QStringLiteral("Contraseña"), {.hidden = true, .submits = true}));
    // An empty stored value counts as false.
    m_remember = new InputCheckBox([this](bool on) { m_form.setSaveName(on); }, QStringLiteral("Recordar usuario"),
                                   m_form.saveName(), CheckBoxOptions{}, m_loginBox);
    m_remember->setObjectName(QStringLiteral("rememberUser"));
    loginLayout->addWidget(m_remember);
    layout->addWidget(m_loginBox);

    // Register mode.
    auto *registerLayout = new QVBoxLayout(m_registerBox);
    registerLayout->setContentsMargins(0, 0, 0, 0);
    registerLayout->setSpacing(10);
    registerLayout->addWidget(makeField(QStringLiteral("nombre"), QStringLiteral("Nombre Completo"), {}));
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    pair->addWidget(makeField(QStringLiteral("rfc"), QStringLiteral("RFC"), {}), 1, Qt::AlignTop);
    pair->addWidget(makeField(QStringLiteral("telefono"), QStringLiteral("Telefono"), {.digits = true}), 1,
                    Qt::AlignTop);
    registerLayout->addLayout(pair);
    registerLayout->addWidget(makeField(QStringLiteral("correo"), QStringLiteral("Correo Electrónico"), {}));
    registerLayout->addWidget(makeField(QStringLiteral("clave"), QStringLiteral("Contraseña"), {.hidden = true}));
    registerLayout->addWidget(
        makeField(QStringLiteral("confirmar"), QStringLiteral("Confirmar Contraseña"), {.hidden = true}));
    layout->addWidget(m_registerBox);

    // rebuildButtons() fetches this layout from m_buttonRow and casts it to QHBoxLayout, so it has
    // to exist, with this type, before the first setRegisterMode().
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_buttonRow);
    m_waitNote->setObjectName(QStringLiteral("waitNote"));

    // The two login fields are the form's own, shared with the platform settings tab.
    QLineEdit *user = field(QStringLiteral("usuario"));
    QLineEdit *password = field(QStringLiteral("contrasena"));
    user->setText(m_form.username());
    // textEdited leaves out changes made by setText(), so a value coming from the form is not sent
    // back to it.
    connect(user, &QLineEdit::textEdited, &m_form, &LoginForm::setUsername);
    // When the user's own typing returns from the form the texts are equal and setText() is
    // skipped; calling it would move the cursor to the end in the middle of an edit.
    connect(&m_form, &LoginForm::usernameChanged, user, [user](const QString &text) {
        if (user->text() != text)
            user->setText(text);
    });
    connect(password, &QLineEdit::textEdited, &m_form, &LoginForm::setPassword);
    connect(&m_form, &LoginForm::passwordChanged, password, [password](const QString &text) {
        if (password->text() != text)
            password->setText(text);
    });
    connect(&m_form, &LoginForm::saveNameChanged, m_remember, [this](bool on) { m_remember->setValue(on); });

    // The buttons take the colours of the theme they are built in: rebuild them on a switch.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        rebuildButtons();
        update();
    });
    // Comes last because it needs all fields and the button row: it sets the title, hides the
    // register box and creates the first pair of buttons.
    setRegisterMode(false);
}

// Creates a field and records it in m_fields, which makes it reachable through find(). A hidden
// kind is a password field that starts obscured. Autovalidation stays off, so verdicts appear when
// the card's validate() runs and not while typing.
TextFormField *LoginCard::makeField(const QString &name, const QString &label, FieldKind kind) {
    TextFieldOptions options;
    options.isPassword = kind.hidden;
    options.hiddenPassword = kind.hidden;
    options.isNumeric = kind.digits;
    if (kind.submits)
        options.onFieldSubmitted = [this](const QString &) { submit(); };
    if (name == QLatin1String("confirmar"))
        options.validator = [this](const QString &text) { return checkConfirmation(text); };
    Field f;
    f.name = name;
    f.input = new TextFormField(label, options, this);
    // The three object names derive from one key: "rfc" gives "rfcField" for the widget, "rfc" for
    // its line edit and "rfcError" for the message.
    f.input->setObjectName(name + QStringLiteral("Field"));
    f.input->lineEdit()->setObjectName(name);
    f.input->errorLabel()->setObjectName(name + QStringLiteral("Error"));
    m_fields.append(f);
    return f.input;
}

// Tests for empty first, so that a blank confirmation gets its own message and not the mismatch
// one. The password is read at the time of the check, so the comparison uses its latest text.
std::optional<QString> LoginCard::checkConfirmation(const QString &text) const {
    if (text.isEmpty())
        return kConfirmEmpty;
    const Field *password = find(QStringLiteral("clave"));
    if (password && text != password->input->text())
        return kMismatch;
    return std::nullopt;
}

void LoginCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    painter.fillPath(shape, AppTheme::current().cardColor);
}

// The result points into m_fields, so it must not be kept across an append to that list. An
// unknown name gives null.
LoginCard::Field *LoginCard::find(const QString &name) {
    for (Field &f : m_fields) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

const LoginCard::Field *LoginCard::find(const QString &name) const {
    for (const Field &f : m_fields) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

// The store URL edit lives in the popover and not in m_fields, so it is searched for by object
// name and the result is null while there is no panel.
QLineEdit *LoginCard::field(const QString &name) const {
    if (name == QLatin1String("urlTienda")) {
        PopoverPanel *panel = m_urlButton->panel();
        return panel ? panel->findChild<QLineEdit *>(QStringLiteral("urlTienda")) : nullptr;
    }
    const Field *f = find(name);
    return f ? f->input->lineEdit() : nullptr;
}

TextFormField *LoginCard::textField(const QString &name) const {
    const Field *f = find(name);
    return f ? f->input : nullptr;
}

QString LoginCard::errorOf(const QString &name) const {
    const Field *f = find(name);
    return f ? f->input->errorText().value_or(QString()) : QString();
}

// m_registerMode has to change before rebuildButtons(), which reads it for texts and widths.
// Errors are cleared so that none reappear when the user comes back to a mode, but typed texts are
// kept.
void LoginCard::setRegisterMode(bool on) {
    m_registerMode = on;
    m_title->setText(on ? QStringLiteral("Crear cuenta") : QStringLiteral("Iniciar sesión"));
    m_loginBox->setVisible(!on);
    m_registerBox->setVisible(on);
    clearErrors();
    rebuildButtons();
}

void LoginCard::clearErrors() {
    for (Field &f : m_fields)
        f.input->resetValidation();
}

// Replaces both buttons with new ones that match the current mode, busy flag and theme. It is
// often reached from a click on one of these buttons, so the old ones must outlive the call:
// deleting them at once would destroy a button whose handler is still running.
void LoginCard::rebuildButtons() {
    QLayout *row = m_buttonRow->layout();
    while (QLayoutItem *item = row->takeAt(0)) {
        // The stretch has no widget, and m_waitNote is reused, so both pass this test by. Deleting
        // the item frees only the layout's entry, not the widget.
        if (QWidget *w = item->widget(); w && w != m_waitNote) {
            w->hide(); // gone from the screen and from look-ups now, deleted on the next turn
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    PrimaryButtonOptions primary;
    primary.text = m_registerMode ? QStringLiteral("Crear Cuenta") : QStringLiteral("Ingresar");
    primary.isLoading = m_busy;
    primary.padHor = kButtonPadHor;
    m_primary = Buttons::buttonPrimary([this] { submit(); }, primary);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    if (!m_registerMode)
        m_primary->setFixedWidth(150);
    SecondaryButtonOptions secondary;
    secondary.text = m_registerMode ? QStringLiteral("¿Ya tienes una cuenta? Ingresa") : QStringLiteral("Crear Cuenta");
    // Switching modes is blocked while a request runs, so its callback finds the card in the mode
    // that started it.
    secondary.enable = !m_busy;
    PrimaryButtonOptions secondaryLook = Buttons::secondaryOptions(secondary, AppTheme::current());
    secondaryLook.padHor = kButtonPadHor;
    m_secondary = Buttons::buttonPrimary([this] { setRegisterMode(!m_registerMode); }, secondaryLook);
    m_secondary->setObjectName(QStringLiteral("secondaryButton"));
    auto *box = static_cast<QHBoxLayout *>(row);
    box->addWidget(m_primary);
    box->addWidget(m_waitNote);
    m_waitNote->setVisible(m_registerMode && m_busy);
    box->addStretch(1);
    box->addWidget(m_secondary);
}

// m_busy is set first because rebuildButtons() reads it for the loading state, the disabled second
// button and the wait note.
void LoginCard::setBusy(bool busy) {
    m_busy = busy;
    for (Field &f : m_fields)
        f.input->setEnabled(!busy);
    m_remember->setEnabled(!busy);
    rebuildButtons();
}

// Checks only the fields of the current mode. The names must match those given to makeField(),
// since the result of find() is used without a null check.
bool LoginCard::validate() {
    clearErrors();
    const QStringList names =
        m_registerMode ? QStringList{QStringLiteral("nombre"), QStringLiteral("rfc"),   QStringLiteral("telefono"),
                                     QStringLiteral("correo"), QStringLiteral("clave"), QStringLiteral("confirmar")}
                       : QStringList{QStringLiteral("usuario"), QStringLiteral("contrasena")};
    bool ok = true;
    // validate() stands to the left of && so that it runs for each field even after a failure, and
    // all the messages appear together. If "usuario" fails and "contrasena" passes, true && false
    // keeps ok false.
    for (const QString &name : names)
        ok = find(name)->input->validate() && ok;
    return ok;
}

// Return in a sign-in field and the primary button both arrive here; while a request is running
// they do nothing.
void LoginCard::submit() {
    if (m_busy)
        return;
    if (m_registerMode)
        runRegister();
    else
        runLogin();
}

// Screen actions run detached; each checks after its await that the card still exists.
namespace {
// The parameters are taken by value so that they live in the coroutine frame after runLogin() has
// returned. The form is a plain pointer and must exist until login() finishes. Note the sense of
// the result: true from login() means failure.
QCoro::Task<> loginFlow(QPointer<LoginCard> card, LoginForm *form, std::function<void(bool)> done) {
    bool failed = true;
    try {
        failed = co_await form->login();
    } catch (...) {
        failed = true; // the card leaves its busy state so the user can try again
    }
    if (card)
        done(failed);
}
// Here true means success, the reverse of loginFlow(). An exception counts as not created.
QCoro::Task<> registerFlow(QPointer<LoginCard> card, LoginForm *form, Usuario usuario, std::function<void(bool)> done) {
    bool created = false;
    try {
        created = co_await form->registerUser(std::move(usuario));
    } catch (...) {
        created = false;
    }
    if (card)
        done(created);
}
} // namespace

void LoginCard::runLogin() {
    if (!validate())
        return;
    // Qt passes the focus on when a focused widget is disabled, so it is dropped before setBusy()
    // disables the fields.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    setBusy(true);
    QPointer<LoginCard> self(this);
    // Uses self without a check because loginFlow() calls this only while the card exists.
    // signedIn is emitted last, so the card is not touched here after its receivers have run.
    std::function<void(bool)> done = [self](bool failed) {
        self->setBusy(false);
        if (!failed)
            emit self->signedIn();
    };
    loginFlow(self, &m_form, std::move(done));
}

void LoginCard::runRegister() {
    if (!validate())
        return;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    setBusy(true);
    Usuario usuario;
    usuario.nombre = field(QStringLiteral("nombre"))->text();
    usuario.pwd = field(QStringLiteral("clave"))->text();
    usuario.correo = field(QStringLiteral("correo"))->text();
    usuario.telefono = field(QStringLiteral("telefono"))->text();
    EmpresaCV empresa;
    empresa.rfc = field(QStringLiteral("rfc"))->text();
    empresa.estatus = QStringLiteral("A");
    usuario.empresa = empresa;
    // Each registration from this card is sent with this same role.
    Rol rol;
    rol.id = 2;
    rol.nombre = QStringLiteral("Empresa");
    usuario.rol = rol;
    // Copied now because usuario is moved into the coroutine below, while the callback still needs
    // the address.
    const QString correo = *usuario.correo;
    QPointer<LoginCard> self(this);
    std::function<void(bool)> done = [self, correo](bool created) {
        // After a failure the card stops here, still in register mode with the typed data in place
        // for another try.
        self->setBusy(false);
        if (!created)
            return;
        // The sign-in field follows the form through the usernameChanged connection, so the new
        // user has only the password left to enter.
        self->m_form.setUsername(correo);
        self->setRegisterMode(false);
        self->clearFields();
    };
    registerFlow(self, &m_form, std::move(usuario), std::move(done));
}

// Empties the registration fields, both passwords included, and leaves the two sign-in fields
// alone. With autovalidation off, emptying them raises no error messages.
void LoginCard::clearFields() {
    for (const char *name : {"nombre", "rfc", "telefono", "correo", "clave", "confirmar"})
        find(QString::fromLatin1(name))->input->setText(QString());
}

QWidget *LoginCard::buildStoreUrlPanel(PopoverPanel &panel) {
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Configuración"), content);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    TextFieldOptions urlOptions;
    urlOptions.isRequired = false; // stored as typed
    auto *urlField = new TextFormField(QStringLiteral("URL Tienda"), urlOptions, content);
    urlField->setFixedWidth(300);
    QLineEdit *url = urlField->lineEdit();
    url->setObjectName(QStringLiteral("urlTienda"));
    url->setText(Preferences::urlApi());
    layout->addWidget(urlField);
    auto *row = new QHBoxLayout;
    // The button callbacks run long after this function returns, so they hold a guarded pointer
    // instead of the reference. The captured url needs no guard, as it is in the same content
    // widget as the buttons.
    QPointer<PopoverPanel> owner(&panel);
    SecondaryButtonOptions cancelOptions;
    cancelOptions.text = QStringLiteral("Cancelar");
    PrimaryButtonOptions cancelLook = Buttons::secondaryOptions(cancelOptions, AppTheme::current());
    cancelLook.padHor = kButtonPadHor;
    KitButton *cancel = Buttons::buttonPrimary(
        [owner, url] {
            // Puts the stored URL back, so an abandoned edit is not still there if the same
            // content is shown again.
            url->setText(Preferences::urlApi());
            if (owner)
                owner->hide();
        },
        cancelLook);
    cancel->setObjectName(QStringLiteral("urlCancel"));
    PrimaryButtonOptions saveOptions;
    saveOptions.text = QStringLiteral("Guardar");
    saveOptions.padHor = kButtonPadHor;
    KitButton *save = Buttons::buttonPrimary(
        [owner, url] {
            Preferences::setUrlApi(url->text());
            if (owner)
                owner->hide();
        },
        saveOptions);
    save->setObjectName(QStringLiteral("urlSave"));
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(save);
    // The buttons were created without a parent; joining the row to the content's layout makes
    // them children of content, which then owns them.
    layout->addLayout(row);
    return content;
}

} // namespace corvane
