/*
 * Builds an alert dialog from an options struct and keeps that struct as the state its buttons are
 * drawn from. The setters change one option and call refreshButtons, which works out the looks and
 * press actions again. A confirm press may enter the loading state, runs the screen's callback and
 * then accepts the dialog, unless it is to stay open or the callback has already closed or deleted
 * it. A cancel press runs its callback or, without one, rejects. Each time it is shown, the dialog
 * is placed over its parent's window.
 */
#include "ui/dialogs/custom_dialog.h"

#include "ui/dialogs/outside_tap_barrier.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/buttons.h"
#include "ui/kit/outline_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/sys_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Room beside the labels of the action buttons, as the toolkit's own dialog buttons have.
constexpr double kButtonPadHor = 18;

// A line edit that has the keyboard focus emits editingFinished when it loses it, so such handlers
// run before the confirm callback or the closing.
void dropFocus(QWidget *dialog) {
    if (QWidget *focused = dialog->focusWidget())
        focused->clearFocus();
}

PrimaryButtonOptions cancelOptions(const CustomDialogOptions &o, const ThemeData &theme) {
    SecondaryButtonOptions s;
    s.text = o.textCancel;
    PrimaryButtonOptions p = Buttons::secondaryOptions(s, theme);
    p.padHor = kButtonPadHor;
    return p;
}

// A white label on the theme's icon colour (an outline of it on a transparent fill in the dark
// theme, as every secondary button).
PrimaryButtonOptions confirmOptions(const CustomDialogOptions &o, bool busy, const ThemeData &theme) {
    SecondaryButtonOptions s;
    s.text = o.textConfirm;
    s.backgroudColor = theme.iconColor;
    s.foregroundColor = QColor(Qt::white);
    s.enable = o.enableConfirm;
    s.isLoading = busy;
    // The border and the padding are set on the converted options, after the shared secondary
    // style has filled them in.
    PrimaryButtonOptions p = Buttons::secondaryOptions(s, theme);
    p.colorBorder = theme.iconColor;
    p.padHor = kButtonPadHor;
    return p;
}

} // namespace

// The options are moved into the member first, so everything below must read m_options and not the
// parameter.
CustomDialog::CustomDialog(CustomDialogOptions options, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_options(std::move(options)) {
    setWindowTitle(m_options.title);
    setModal(true);
    const ThemeData &theme = AppTheme::current();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    // Keeps the dialog at its layout's size hint, so it follows changes of its contents and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new AppTextLabel(SysText::cardTitle(m_options.title), this);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setIcon(OutlineIcons::icon(OutlineIcon::close, theme.iconColor));
    m_close->setIconSize(QSize(20, 20));
    m_close->setFixedSize(28, 28);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setToolTip(QStringLiteral("Cerrar"));
    // The icon rejects directly: unlike pressCancel, it neither runs onCancel nor waits for the
    // loading state.
    connect(m_close, &QToolButton::clicked, this, [this] { reject(); });
    auto *titleBox = new QWidget(this);
    titleBox->setFixedHeight(kTitleHeight);
    titleBox->setLayout(titleRow);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    titleRow->addWidget(m_close, 0, Qt::AlignVCenter);
    layout->addWidget(titleBox);

    m_body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // Content wins over a message, and adding it to the layout makes the body its parent. With
    // neither, the body stays empty but still gets its width.
    if (m_options.content) {
        bodyLayout->addWidget(m_options.content);
    } else if (m_options.message) {
        auto *text = new AppTextLabel(SysText::simple(*m_options.message), m_body);
        bodyLayout->addWidget(text);
    }
    // A content of a fixed width keeps it; any other body takes the dialog's width rule.
    const bool fixedContent = m_options.content && m_options.content->minimumWidth() > 0 &&
                              m_options.content->minimumWidth() == m_options.content->maximumWidth();
    if (!fixedContent)
        m_body->setFixedWidth(bodyWidthFor(m_options.maxWidth, DesignScale::textScale()));
    layout->addWidget(m_body);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    if (m_options.showCancel) {
        m_cancel = new KitButton(ButtonLook{}, {}, this);
        actions->addWidget(m_cancel);
    }
    m_confirm = new KitButton(ButtonLook{}, {}, this);
    actions->addWidget(m_confirm);
    if (m_options.extraAction)
        actions->addWidget(m_options.extraAction);
    layout->addLayout(actions);
    // The buttons were created with an empty look and no action; this call gives them both.
    refreshButtons();
    if (m_options.closeOnOutsideTap)
        OutsideTapBarrier::install(this);
}

// The lower bound is applied last, so it wins over a smaller maximum. With a maximum of 550, a
// scale of 1 gives min(550, 850) = 550, a scale of 0.5 gives 425, and a scale of 0.4 gives 340,
// raised to 400.
int CustomDialog::bodyWidthFor(double maxWidth, double textScale) {
    const double width = std::max<double>(kMinBodyWidth, std::min(maxWidth, (maxWidth + 300) * textScale));
    return int(std::lround(width));
}

// A dialog that is still open also reads as none, since its result is not Accepted yet.
std::optional<bool> CustomDialog::outcome() const {
    if (result() == QDialog::Accepted)
        return true;
    return std::nullopt;
}

// An empty value hands the busy look back to the dialog's own loading state.
void CustomDialog::setConfirmLoading(std::optional<bool> isLoading) {
    m_options.isLoading = isLoading;
    refreshButtons();
}

void CustomDialog::setConfirmEnabled(bool enabled) {
    m_options.enableConfirm = enabled;
    refreshButtons();
}

void CustomDialog::setConfirmText(const QString &text) {
    m_options.textConfirm = text;
    refreshButtons();
}

void CustomDialog::refreshButtons() {
    const ThemeData &theme = AppTheme::current();
    if (m_cancel) {
        const bool blocked = m_options.loadingOnConfirm && m_loading;
        std::function<void()> action;
        if (!blocked)
            action = [this] { pressCancel(); };
        // The look depends on whether there is an action, so it must be resolved before the action
        // is moved away.
        m_cancel->setLook(resolvePrimaryButton(cancelOptions(m_options, theme), action != nullptr, theme));
        m_cancel->setPressAction(std::move(action));
    }
    // A given isLoading overrides m_loading here, even when it is false. The cancel button above
    // follows m_loading alone.
    const bool busy = m_options.isLoading.value_or(m_loading);
    const PrimaryButtonOptions confirm = confirmOptions(m_options, busy, theme);
    m_confirm->setLook(resolvePrimaryButton(confirm, true, theme));
    m_confirm->setPressAction(confirm.enable ? std::function<void()>([this] { pressConfirm(); })
                                             : std::function<void()>());
}

void CustomDialog::pressCancel() {
    // Repeats the check in refreshButtons because this method is public and can be called without
    // the button.
    if (m_options.loadingOnConfirm && m_loading)
        return;
    // The callback replaces closing, so it has to close the dialog itself if that is wanted.
    // Nothing touches the dialog after it returns.
    if (m_options.onCancel) {
        m_options.onCancel();
        return;
    }
    dropFocus(this);
    reject();
}

void CustomDialog::pressConfirm() {
    if (!m_options.enableConfirm)
        return;
    dropFocus(this);
    if (m_options.loadingOnConfirm) {
        // Set before the callback runs, so cancel is already blocked if the callback lets events
        // through.
        m_loading = true;
        refreshButtons();
    }
    QPointer<CustomDialog> self(this);
    if (m_options.onConfirm)
        m_options.onConfirm(); // may close or delete the dialog
    // self is null once the dialog is deleted. It must be tested first, because reading m_options
    // would then touch freed memory.
    if (!self || m_options.keepOpen)
        return;
    // A callback that closed the dialog has set its result already; accepting again would
    // overwrite it.
    if (isVisible())
        accept();
}

void CustomDialog::paintEvent(QPaintEvent *) {
    const ThemeData &theme = AppTheme::current();
    QPainter painter(this);
    painter.fillRect(rect(), theme.dialogColor);
    QColor outline = theme.divider;
    outline.setAlphaF(0.4);
    painter.setPen(outline);
    // A one pixel outline is drawn one pixel beyond the rectangle's size, so the rectangle shrinks
    // by one to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CustomDialog::showEvent(QShowEvent *event) {
    // The base class may position the dialog itself, so the placement here has to come after it.
    QDialog::showEvent(event);
    fitToWindow();
}

void CustomDialog::fitToWindow() {
    // Centred on the window, kept 24 px from its edges.
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    // Without a parent there is no window to centre on, and the position is left as it is.
    if (!window)
        return;
    const QRect area = window->geometry().adjusted(kWindowMargin, kWindowMargin, -kWindowMargin, -kWindowMargin);
    QRect box(QPoint(0, 0), size().boundedTo(area.size()));
    box.moveCenter(area.center());
    setGeometry(box);
}

} // namespace corvane
