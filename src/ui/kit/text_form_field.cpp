/*
 * Combines a line edit, optional icons and an error line over an outlined box. Nearly every change
 * (text, focus, enabled state, theme, verdict, password toggle) ends in refreshLook(), which works
 * out colours, label position and echo mode from the current state and then calls layoutEditor()
 * to place the children. validate() stores its verdict in m_error, and the look follows from it.
 * The decoration is cached in m_decoration and has to be rebuilt before refreshLook() when the
 * theme changes.
 */
#include "ui/kit/text_form_field.h"

#include "ui/kit/app_text_label.h"
#include "ui/kit/outlined_box.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text_styles.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int kBoxHeight = 48;
constexpr int kIconSize = 20;

QLabel *iconLabel(OutlineIcon icon, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setPixmap(OutlineIcons::pixmap(icon, kIconSize, AppTheme::current().iconColor, 2.0));
    label->setFixedSize(kIconSize, kIconSize);
    return label;
}

} // namespace

TextFormField::TextFormField(const QString &label, const TextFieldOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_box(new OutlinedBox(this))
    , m_edit(new QLineEdit(m_box))
    , m_errorLabel(nullptr)
    , m_hidden(options.hiddenPassword) {
    // Set before themedDecoration(), which reads m_label.
    m_label = label;
    m_decoration = themedDecoration();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Adds the offset at which the box's content rect begins, so that 48 px remain below it.
    m_box->setFixedHeight(kBoxHeight + m_box->contentRect().top());
    m_box->setLabel(m_decoration.label);
    column->addWidget(m_box);
    m_errorLabel = new AppTextLabel(AppText{.text = QString(),
                                            .size = 12,
                                            .maxSize = 12,
                                            .color = AppColors::errorColor,
                                            .maxLines = 1,
                                            .fontFamily = FontFamilies::regular},
                                    this);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_edit->setFont(SysTextStyles::input(12.5).font());
    // Focus changes of the edit don't reach this widget's own handlers, so eventFilter() watches
    // for them.
    m_edit->installEventFilter(this);
    if (options.prefixIcon)
        m_prefix = iconLabel(*options.prefixIcon, m_box);
    // A password field gets the eye button in the trailing place, and a suffixIcon given with it
    // is not created.
    if (options.isPassword) {
        m_eye = new QToolButton(m_box);
        m_eye->setAutoRaise(true);
        m_eye->setCursor(Qt::PointingHandCursor);
        m_eye->setFocusPolicy(Qt::NoFocus);
        m_eye->setFixedSize(kIconSize + 8, kIconSize + 8);
        m_eye->setIconSize(QSize(kIconSize, kIconSize));
        connect(m_eye, &QToolButton::clicked, this, &TextFormField::togglePassword);
    } else if (options.suffixIcon) {
        m_suffix = iconLabel(*options.suffixIcon, m_box);
    }

    // Keyboards and default formatters.
    InputFormatterList formatters;
    // The first match wins: the caller's formatters, then phone, then numeric, then single line. A
    // caller's empty list therefore means no formatters at all.
    if (options.inputFormatters) {
        formatters = *options.inputFormatters;
    } else if (options.isPhone) {
        formatters.push_back(std::make_shared<const SpacePhoneFormatter>());
    } else if (options.isNumeric) {
        formatters.push_back(AllowCharactersFormatter::digitsOnly());
    } else {
        formatters.push_back(AllowCharactersFormatter::singleLine());
    }
    // The hints depend on isPhone and isNumeric alone, so they also apply when the caller supplies
    // its own formatters.
    if (options.isPhone)
        m_edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    else if (options.isNumeric)
        m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    InputFormatters::attach(m_edit, std::move(formatters));

    m_edit->setEnabled(options.enabled);
    // Without focus or mouse input the edit can't be entered, and clicks go to the widget beneath
    // it.
    if (options.readOnly) {
        m_edit->setReadOnly(true);
        m_edit->setFocusPolicy(Qt::NoFocus);
        m_edit->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        refreshLook();
        // Validation runs before textChanged is emitted, so in these modes a listener that reads
        // errorText() gets the verdict on the new text.
        if (m_options.autovalidateMode == AutovalidateMode::always ||
            (m_options.autovalidateMode == AutovalidateMode::onUserInteraction && m_interacted))
            validate();
        emit textChanged(text);
    });
    // Qt emits textEdited for the user's edits but not for setText(), so filling the field from
    // code doesn't count as interaction.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_interacted = true; });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_options.onFieldSubmitted)
            m_options.onFieldSubmitted(m_edit->text());
    });
    // A theme switch redraws the field in the new theme's colours.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        m_decoration = themedDecoration();
        m_box->setLabel(m_decoration.label);
        refreshLook();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(120);
    refreshLook();
    if (options.autovalidateMode == AutovalidateMode::always)
        validate();
}

InputDecoration TextFormField::themedDecoration() const {
    const bool dark = AppTheme::isDark();
    return InputDecorations::authInputDecoration(
        dark ? std::optional<QColor>(Qt::white) : std::nullopt, m_options.hintText,
        FieldValidation::label(m_label, m_options.isRequired), QString(), m_options.prefixIcon, m_options.suffixIcon);
}

// Catches setEnabled() on the whole field, which affects the border and label colours.
void TextFormField::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        refreshLook();
}

QString TextFormField::text() const {
    return m_edit->text();
}

void TextFormField::setText(const QString &text) {
    m_edit->setText(text);
}

QString TextFormField::shownLabel() const {
    return m_decoration.label;
}

// An empty m_error optional means valid. A present but empty string means invalid without a
// message: the error outline is drawn and the message line stays hidden.
bool TextFormField::validate() {
    m_error = FieldValidation::validate(m_options.isRequired, m_options.validator, m_options.msgError, m_edit->text());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error && !m_error->isEmpty());
    refreshLook();
    return !m_error.has_value();
}

void TextFormField::resetValidation() {
    m_error.reset();
    m_errorLabel->setText(QString());
    m_errorLabel->hide();
    refreshLook();
}

// True only for password fields, since refreshLook() leaves the echo mode alone otherwise,
// whatever hiddenPassword says.
bool TextFormField::isObscured() const {
    return m_edit->echoMode() == QLineEdit::Password;
}

void TextFormField::togglePassword() {
    m_hidden = !m_hidden;
    refreshLook();
}

// Only observes: the event goes on to the edit through the base class result.
bool TextFormField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshLook();
    return QWidget::eventFilter(watched, event);
}

void TextFormField::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutEditor();
}

// Places the children by hand, working inwards from both ends of the content rect; the edit gets
// what is left between the icons.
void TextFormField::layoutEditor() {
    const QRect content = m_box->contentRect();
    int left = content.left() + static_cast<int>(m_decoration.contentPaddingH);
    int right = content.right() - static_cast<int>(m_decoration.contentPaddingH);
    const int centreY = content.center().y();
    if (m_prefix) {
        m_prefix->move(left, centreY - m_prefix->height() / 2);
        left += m_prefix->width() + 8;
    }
    QWidget *trailing = m_eye ? static_cast<QWidget *>(m_eye) : m_suffix;
    if (trailing) {
        // QRect::right() is the last pixel inside the rect, hence the + 1. With right at 299 the
        // 28 px eye button covers 272 to 299, and the edit then ends at 267, leaving a 4 px gap.
        trailing->move(right - trailing->width() + 1, centreY - trailing->height() / 2);
        right -= trailing->width() + 4;
    }
    const int editHeight = m_edit->sizeHint().height();
    // The minimum of 10 keeps the width positive when the field is too narrow for its icons and
    // padding.
    m_edit->setGeometry(left, centreY - editHeight / 2, std::max(10, right - left + 1), editHeight);
}

void TextFormField::refreshLook() {
    const ThemeData &theme = AppTheme::current();
    const bool focused = m_edit->hasFocus();
    // Both must hold: a field created with enabled = false keeps the disabled look even after
    // setEnabled(true).
    const bool enabled = m_options.enabled && isEnabled();
    OutlinedBox::Look look;
    look.fill = m_decoration.filled ? m_decoration.fill : QColor(Qt::transparent);
    look.radius = m_decoration.radius;
    look.paddingLeft = m_decoration.contentPaddingH;
    // Must match the shift layoutEditor() gives the edit (20 px icon plus 8 px gap, so 28), or the
    // resting label and the typed text would not line up.
    look.restingIndent = m_prefix ? m_prefix->width() + 8 : 0;
    look.labelStyle = m_decoration.labelStyle;
    // The order is the priority: an error outline wins over the disabled one, and that over the
    // focused one.
    if (m_error) {
        look.border = m_decoration.errorBorder;
        look.borderWidth = m_decoration.errorBorderWidth;
    } else if (!enabled) {
        look.border = m_decoration.fallbackBorder;
        look.borderWidth = m_decoration.fallbackBorderWidth;
        look.border.setAlphaF(0.38);
    } else if (focused) {
        look.border = m_decoration.focusedBorder;
        look.borderWidth = m_decoration.focusedBorderWidth;
    } else {
        look.border = m_decoration.enabledBorder;
        look.borderWidth = m_decoration.enabledBorderWidth;
    }
    QColor labelColor = m_error ? m_decoration.errorBorder : (focused ? theme.primary : theme.textColor);
    if (!focused && !m_error)
        labelColor.setAlphaF(labelColor.alphaF() * 0.7);
    // Replaces the alpha instead of scaling it: an opaque text colour at rest is 0.7, but a
    // disabled label is 0.38, with an error too.
    if (!enabled)
        labelColor.setAlphaF(0.38);
    look.labelColor = labelColor;
    m_box->setLook(look);
    // The label floats when the field has focus or text; the hint shows only then.
    const bool floating = focused || !m_edit->text().isEmpty() || m_decoration.label.isEmpty();
    // An empty label counts as floating, so a field without a label shows its hint even when empty
    // and unfocused.
    m_box->setLabelFloating(floating);
    m_edit->setPlaceholderText(floating ? m_decoration.hint : QString());
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, theme.textColor);
    palette.setColor(QPalette::PlaceholderText, theme.dark ? AppColors::white(54) : AppColors::black(54));
    m_edit->setPalette(palette);
    if (m_options.isPassword) {
        m_edit->setEchoMode(m_hidden ? QLineEdit::Password : QLineEdit::Normal);
        // m_eye exists whenever isPassword is set, because the constructor creates it before the
        // first refreshLook(). The icon and tooltip show what a click will do, not the present
        // state.
        m_eye->setIcon(
            OutlineIcons::icon(m_hidden ? OutlineIcon::eye : OutlineIcon::eyeOff, theme.iconColor, kIconSize));
        m_eye->setToolTip(m_hidden ? QStringLiteral("Mostrar contraseña") : QStringLiteral("Ocultar contraseña"));
    }
    layoutEditor();
}

} // namespace corvane
