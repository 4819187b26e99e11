/*
 * Builds a rounded, shadowed card with three text fields and a button that hands the login to a
 * callback. The texts live in a shared ErpLoginForm: typing goes from the line edit to the form,
 * and a change made elsewhere comes back through the form's signals. Pressing the button and
 * submitting a field reach the same callback, and both are blocked while the card is busy. The
 * owner calls validate() before a login and setBusy() around it, since the card does neither
 * itself.
 */
#include "ui/settings/erp_login_card.h"

#include "state/erp_login_form.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/buttons.h"
#include "ui/kit/text_form_field.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/sys_text.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {
constexpr double kCardRadius = 12;
constexpr int kLogoHeight = 120;

// Keeps a line edit and a text of the form in step both ways.
void bind(QLineEdit *edit, ErpLoginForm &form, void (ErpLoginForm::*setter)(const QString &),
          void (ErpLoginForm::*changed)(const QString &), const QString &initial) {
    // Set before the connections exist. textEdited fires for user input and not for setText(), so
    // a form change written into the edit does not return to the setter.
    edit->setText(initial);
    QObject::connect(edit, &QLineEdit::textEdited, &form, setter);
    QObject::connect(&form, changed, edit, [edit](const QString &text) {
        // When the form reports the text just typed, setting it again would move the cursor to the
        // end and disturb typing in the middle of a word.
        if (edit->text() != text)
            edit->setText(text);
    });
}
} // namespace

ErpLoginCard::ErpLoginCard(ErpLoginForm &form, std::function<void()> onLogin, QWidget *parent)
    : QFrame(parent)
    , m_form(form)
    , m_onLogin(std::move(onLogin))
    , m_buttonRow(new QWidget(this)) {
    setObjectName(QStringLiteral("erpLoginCard"));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
    // The scaled width is held between 350 and 500 pixels: a scaled value of 525 gives 500, and
    // one of 300 gives 350.
    setFixedWidth(std::clamp(qRound(DesignScale::scaled(450)), 350, 500));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 18, 28, 24);
    layout->setSpacing(12);

    // The ERP's mark, drawn as its name in the brand's weight.
    auto *logo = new QLabel(QStringLiteral("Velnor"), this);
    logo->setObjectName(QStringLiteral("velnorLogo"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setFixedHeight(kLogoHeight);
    QFont logoFont = logo->font();
    logoFont.setPixelSize(44);
    logoFont.setBold(true);
    logo->setFont(logoFont);
    logo->setStyleSheet(QStringLiteral("color: #1E6FD9;"));
    layout->addWidget(logo);

    auto *title = new AppTextLabel(SysText::pageTitle(QStringLiteral("Iniciar sesión")), this);
    title->setObjectName(QStringLiteral("erpLoginTitle"));
    layout->addWidget(title);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: #E1E3E3;"));
    layout->addWidget(divider);

    layout->addWidget(makeField(QStringLiteral("usuario"), QStringLiteral("Usuario"), false));
    layout->addWidget(makeField(QStringLiteral("contrasena"), QStringLiteral("Contraseña"), true));
    layout->addWidget(makeField(QStringLiteral("empresaId"), QStringLiteral("Empresa Id"), false));
    // field() returns null for an unknown name, so the names used here must match those given to
    // makeField() above.
    bind(field(QStringLiteral("usuario"))->lineEdit(), m_form, &ErpLoginForm::setUsername,
         &ErpLoginForm::usernameChanged, m_form.username());
    bind(field(QStringLiteral("contrasena"))->lineEdit(), m_form, &ErpLoginForm::setPassword,
         &ErpLoginForm::passwordChanged, m_form.password());
    bind(field(QStringLiteral("empresaId"))->lineEdit(), m_form, &ErpLoginForm::setEmpresaId,
         &ErpLoginForm::empresaIdChanged, m_form.empresaId());

    auto *row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_buttonRow);
    rebuildButton();
    // The fill colour is read at paint time, so update() is enough for the card itself, while the
    // button is replaced.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        rebuildButton();
        update();
    });
}

TextFormField *ErpLoginCard::makeField(const QString &name, const QString &label, bool hidden) {
    TextFieldOptions options;
    options.isPassword = hidden;
    options.hiddenPassword = hidden;
    options.onFieldSubmitted = [this](const QString &) {
        if (!m_busy && m_onLogin)
            m_onLogin();
    };
    auto *input = new TextFormField(label, options, this);
    input->setObjectName(name + QStringLiteral("Field"));
    input->lineEdit()->setObjectName(name);
    m_fields.append(input);
    return input;
}

TextFormField *ErpLoginCard::field(const QString &name) const {
    for (TextFormField *f : m_fields) {
        if (f->lineEdit()->objectName() == name)
            return f;
    }
    return nullptr;
}

void ErpLoginCard::rebuildButton() {
    QLayout *row = m_buttonRow->layout();
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. The stretch has no widget, and an empty row returns null and ends the loop.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // The old button lives until the event loop deletes it, because its own press can lead
            // here through setBusy(). With its name cleared, a lookup of erpLoginButton finds the
            // new one.
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    PrimaryButtonOptions options;
    options.text = QStringLiteral("Ingresar");
    options.isLoading = m_busy;
    m_button = Buttons::buttonPrimary(
        [this] {
            if (!m_busy && m_onLogin)
                m_onLogin();
        },
        options);
    m_button->setObjectName(QStringLiteral("erpLoginButton"));
    m_button->setFixedWidth(150);
    static_cast<QHBoxLayout *>(row)->addWidget(m_button);
    static_cast<QHBoxLayout *>(row)->addStretch(1);
}

void ErpLoginCard::setBusy(bool busy) {
    m_busy = busy;
    for (TextFormField *f : m_fields)
        f->setEnabled(!busy);
    rebuildButton();
}

bool ErpLoginCard::validate() {
    bool ok = true;
    // validate() stands before ok so that a failure in one field does not keep the later ones from
    // showing their messages.
    for (TextFormField *f : m_fields)
        ok = f->validate() && ok;
    return ok;
}

void ErpLoginCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the antialiased edge inside the widget: a width of 450 is filled
    // from 0.5 to 449.5.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    painter.fillPath(shape, AppTheme::current().cardColor);
}

} // namespace corvane
