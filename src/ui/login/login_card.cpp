#include "ui/login/login_card.h"

#include "core/preferences/preferences.h"
#include "state/login_form.h"
#include "ui/kit/button_tooltip.h"
#include "ui/kit/buttons.h"
#include "ui/kit/popover_panel.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

LoginCard::LoginCard(LoginForm &form, QWidget *parent)
    : QFrame(parent)
    , m_form(form)
    , m_title(new QLabel(this))
    , m_loginBox(new QWidget(this))
    , m_registerBox(new QWidget(this))
    , m_remember(new QCheckBox(QStringLiteral("Recordar usuario"), this))
    , m_buttonRow(new QWidget(this))
    , m_waitNote(new QLabel(QStringLiteral("(Esto puede tardar unos segundos)"), this)) {
    setObjectName(QStringLiteral("loginCard"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    const int width = std::clamp(qRound(DesignScale::scaled(800)), 350, 500);
    setFixedWidth(width);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);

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
    loginLayout->addWidget(makeField(QStringLiteral("usuario"), QStringLiteral("Usuario"), false));
    loginLayout->addWidget(makeField(QStringLiteral("contrasena"), QStringLiteral("Contraseña"), true));
    loginLayout->addWidget(m_remember);
    layout->addWidget(m_loginBox);

    // Register mode.
    auto *registerLayout = new QVBoxLayout(m_registerBox);
    registerLayout->setContentsMargins(0, 0, 0, 0);
    registerLayout->addWidget(makeField(QStringLiteral("nombre"), QStringLiteral("Nombre Completo"), false));
    auto *pair = new QHBoxLayout;
    pair->addWidget(makeField(QStringLiteral("rfc"), QStringLiteral("RFC"), false));
    pair->addWidget(makeField(QStringLiteral("telefono"), QStringLiteral("Telefono"), false));
    registerLayout->addLayout(pair);
    registerLayout->addWidget(makeField(QStringLiteral("correo"), QStringLiteral("Correo Electrónico"), false));
    registerLayout->addWidget(makeField(QStringLiteral("clave"), QStringLiteral("Contraseña"), true));
    registerLayout->addWidget(makeField(QStringLiteral("confirmar"), QStringLiteral("Confirmar Contraseña"), true));
    field(QStringLiteral("telefono"))
        ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    layout->addWidget(m_registerBox);

    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_buttonRow);
    m_waitNote->setObjectName(QStringLiteral("waitNote"));

    // The two login fields are the form's own, shared with the platform settings tab.
    QLineEdit *user = field(QStringLiteral("usuario"));
    QLineEdit *password = field(QStringLiteral("contrasena"));
    user->setText(m_form.username());
    connect(user, &QLineEdit::textEdited, &m_form, &LoginForm::setUsername);
    connect(&m_form, &LoginForm::usernameChanged, user, [user](const QString &text) {
        if (user->text() != text)
            user->setText(text);
    });
    connect(password, &QLineEdit::textEdited, &m_form, &LoginForm::setPassword);
    connect(&m_form, &LoginForm::passwordChanged, password, [password](const QString &text) {
        if (password->text() != text)
            password->setText(text);
    });
    m_remember->setChecked(m_form.saveName());
    connect(m_remember, &QCheckBox::toggled, &m_form, &LoginForm::setSaveName);
    connect(user, &QLineEdit::returnPressed, this, &LoginCard::submit);
    connect(password, &QLineEdit::returnPressed, this, &LoginCard::submit);

    setRegisterMode(false);
}

QWidget *LoginCard::makeField(const QString &name, const QString &label, bool hidden) {
    Field f;
    f.name = name;
    f.box = new QWidget(this);
    auto *column = new QVBoxLayout(f.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *caption = new QLabel(label + QStringLiteral(" *"), f.box);
    column->addWidget(caption);
    f.edit = new QLineEdit(f.box);
    f.edit->setObjectName(name);
    f.edit->setMinimumHeight(34);
    if (hidden) {
        f.edit->setEchoMode(QLineEdit::Password);
        QAction *eye = f.edit->addAction(OutlineIcons::icon(OutlineIcon::eye, AppTheme::current().iconColor),
                                         QLineEdit::TrailingPosition);
        QLineEdit *edit = f.edit;
        connect(eye, &QAction::triggered, edit, [edit, eye] {
            const bool shown = edit->echoMode() == QLineEdit::Normal;
            edit->setEchoMode(shown ? QLineEdit::Password : QLineEdit::Normal);
            eye->setIcon(
                OutlineIcons::icon(shown ? OutlineIcon::eye : OutlineIcon::eyeOff, AppTheme::current().iconColor));
        });
    }
    column->addWidget(f.edit);
    f.error = new QLabel(f.box);
    f.error->setObjectName(name + QStringLiteral("Error"));
    QPalette palette = f.error->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(0xFFEF4444));
    f.error->setPalette(palette);
    f.error->hide();
    column->addWidget(f.error);
    m_fields.append(f);
    return f.box;
}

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

QLineEdit *LoginCard::field(const QString &name) const {
    if (name == QLatin1String("urlTienda")) {
        PopoverPanel *panel = m_urlButton->panel();
        return panel ? panel->findChild<QLineEdit *>(QStringLiteral("urlTienda")) : nullptr;
    }
    const Field *f = find(name);
    return f ? f->edit : nullptr;
}

QString LoginCard::errorOf(const QString &name) const {
    const Field *f = find(name);
    return f && !f->error->isHidden() ? f->error->text() : QString();
}

void LoginCard::setRegisterMode(bool on) {
    m_registerMode = on;
    m_title->setText(on ? QStringLiteral("Crear cuenta") : QStringLiteral("Iniciar sesión"));
    m_loginBox->setVisible(!on);
    m_registerBox->setVisible(on);
    clearErrors();
    rebuildButtons();
}

void LoginCard::clearErrors() {
    for (Field &f : m_fields) {
        f.error->clear();
        f.error->hide();
    }
}

void LoginCard::rebuildButtons() {
    QLayout *row = m_buttonRow->layout();
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget(); w && w != m_waitNote) {
            w->hide(); // gone from the screen now, deleted on the next turn
            w->deleteLater();
        }
        delete item;
    }
    PrimaryButtonOptions primary;
    primary.text = m_registerMode ? QStringLiteral("Crear Cuenta") : QStringLiteral("Ingresar");
    primary.isLoading = m_busy;
    m_primary = Buttons::buttonPrimary([this] { submit(); }, primary);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    if (!m_registerMode)
        m_primary->setFixedWidth(150);
    SecondaryButtonOptions secondary;
    secondary.text = m_registerMode ? QStringLiteral("¿Ya tienes una cuenta? Ingresa") : QStringLiteral("Crear Cuenta");
    secondary.enable = !m_busy;
    m_secondary = Buttons::buttonSecundary([this] { setRegisterMode(!m_registerMode); }, secondary);
    m_secondary->setObjectName(QStringLiteral("secondaryButton"));
    auto *box = static_cast<QHBoxLayout *>(row);
    box->addWidget(m_primary);
    box->addWidget(m_waitNote);
    m_waitNote->setVisible(m_registerMode && m_busy);
    box->addStretch(1);
    box->addWidget(m_secondary);
}

void LoginCard::setBusy(bool busy) {
    m_busy = busy;
    for (Field &f : m_fields)
        f.edit->setEnabled(!busy);
    m_remember->setEnabled(!busy);
    rebuildButtons();
}

bool LoginCard::validate() {
    clearErrors();
    bool ok = true;
    const QStringList names =
        m_registerMode ? QStringList{QStringLiteral("nombre"), QStringLiteral("rfc"), QStringLiteral("telefono"),
                                     QStringLiteral("correo"), QStringLiteral("clave")}
                       : QStringList{QStringLiteral("usuario"), QStringLiteral("contrasena")};
    for (const QString &name : names) {
        Field *f = find(name);
        if (f->edit->text().isEmpty()) {
            f->error->setText(kRequired);
            f->error->show();
            ok = false;
        }
    }
    if (m_registerMode) {
        Field *confirm = find(QStringLiteral("confirmar"));
        const QString text = confirm->edit->text();
        QString problem;
        if (text.isEmpty())
            problem = kConfirmEmpty;
        else if (text != find(QStringLiteral("clave"))->edit->text())
            problem = kMismatch;
        if (!problem.isEmpty()) {
            confirm->error->setText(problem);
            confirm->error->show();
            ok = false;
        }
    }
    return ok;
}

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
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    setBusy(true);
    QPointer<LoginCard> self(this);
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
    Rol rol;
    rol.id = 2;
    rol.nombre = QStringLiteral("Empresa");
    usuario.rol = rol;
    const QString correo = *usuario.correo;
    QPointer<LoginCard> self(this);
    std::function<void(bool)> done = [self, correo](bool created) {
        self->setBusy(false);
        if (!created)
            return;
        self->m_form.setUsername(correo);
        self->setRegisterMode(false);
        self->clearFields();
    };
    registerFlow(self, &m_form, std::move(usuario), std::move(done));
}

void LoginCard::clearFields() {
    for (const char *name : {"nombre", "rfc", "telefono", "correo", "clave", "confirmar"})
        find(QString::fromLatin1(name))->edit->clear();
}

QWidget *LoginCard::buildStoreUrlPanel(PopoverPanel &panel) {
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *title = new QLabel(QStringLiteral("Configuración"), content);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("URL Tienda"), content));
    auto *url = new QLineEdit(Preferences::urlApi(), content);
    url->setObjectName(QStringLiteral("urlTienda"));
    url->setFixedWidth(300);
    layout->addWidget(url);
    auto *row = new QHBoxLayout;
    QPointer<PopoverPanel> owner(&panel);
    SecondaryButtonOptions cancelOptions;
    cancelOptions.text = QStringLiteral("Cancelar");
    KitButton *cancel = Buttons::buttonSecundary(
        [owner, url] {
            url->setText(Preferences::urlApi());
            if (owner)
                owner->hide();
        },
        cancelOptions);
    cancel->setObjectName(QStringLiteral("urlCancel"));
    PrimaryButtonOptions saveOptions;
    saveOptions.text = QStringLiteral("Guardar");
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
    layout->addLayout(row);
    return content;
}

} // namespace corvane
