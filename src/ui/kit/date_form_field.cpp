/*
 * Implements a field that shows a date or a placeholder, opens a picker when clicked and offers a
 * cross to clear the date. openPicker() hands the stored request to a picker function shared by
 * all fields and passes the result to the change callback. A picked date is only reported: the
 * owner shows it by calling setSelectedDate(). Clearing, in contrast, empties the field at once
 * and then reports an empty value.
 */
#include "ui/kit/date_form_field.h"

#include "ui/kit/outline_icons.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/sys_text.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Returns a reference to one static function, so setPicker() can assign through it and every field
// uses the new picker from its next opening. The default is installed on first use.
DateFormField::Picker &currentPicker() {
    static DateFormField::Picker picker = DateFormField::defaultPicker();
    return picker;
}

constexpr int kPadding = 12;
constexpr int kCalendarIcon = 18;
constexpr int kCloseIcon = 20;

} // namespace

DateFormField::DateFormField(std::optional<QDate> selected, QDate firstDate, const QString &helpText, QDate initialDate,
                             const QString &placeholder, QDate lastDate, OnChanged onChanged,
                             const DateFieldOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_selected(selected)
    , m_request{firstDate, initialDate, lastDate, helpText}
    , m_placeholder(placeholder)
    , m_onChanged(std::move(onChanged))
    , m_options(options) {
    const double factor = DesignScale::textScale();
    setMinimumWidth(200);
    // The maximum follows the text scale within 225 to 300: a scale of 1 gives 400, cut to 300;
    // 0.6 gives 240; 0.5 gives 200, raised to 225. The lower bound stays above the minimum width
    // of 200.
    setMaximumWidth(static_cast<int>(std::clamp(400 * factor, 225.0, 300.0)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(options.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(options.enabled ? Qt::StrongFocus : Qt::NoFocus);
    if (!options.enabled) {
        // The effect fades everything the widget paints, so paintEvent() needs no disabled
        // colours.
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.6);
        setGraphicsEffect(effect);
    }
}

// Does not call the change callback, so an owner can call it from inside that callback without
// causing a loop.
void DateFormField::setSelectedDate(std::optional<QDate> date) {
    m_selected = date;
    update();
}

QString DateFormField::shownText() const {
    if (m_selected)
        return m_selected->toString(QStringLiteral("dd/MM/yyyy"));
    return m_placeholder.isEmpty() ? kNoPlaceholder : m_placeholder;
}

QColor DateFormField::textColor() const {
    return m_selected ? AppTheme::current().textColor : AppColors::gris;
}

QColor DateFormField::iconColor() const {
    return m_selected ? AppTheme::current().textColor : AppColors::grisPalido;
}

// Used for both drawing and hit testing, which keeps the visible cross and its click area
// together. In a field of 300 x 44 the cross starts at x = 300 - 12 - 20 = 268 and y = 12. Without
// a date the rectangle is null.
QRect DateFormField::clearRect() const {
    if (!m_selected)
        return {};
    return {width() - kPadding - kCloseIcon, (height() - kCloseIcon) / 2, kCloseIcon, kCloseIcon};
}

// Room for the cross is counted even without a date, so choosing one does not squeeze the text. A
// text of 80 px needs 24 + 18 + 8 + 80 + 8 + 20 = 158 px, which is raised to 200.
QSize DateFormField::sizeHint() const {
    const QFontMetrics metrics(SysText::simple(QString(), {.fontSize = 13}).style().font());
    const int width = 2 * kPadding + kCalendarIcon + 8 + metrics.horizontalAdvance(shownText()) + 8 + kCloseIcon;
    return {std::max(200, width), 2 * kPadding + std::max(kCloseIcon, metrics.height())};
}

void DateFormField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = AppTheme::current();
    QPainterPath shape;
    // The inset is half of the 1.5 px pen, which keeps the whole outline inside the widget instead
    // of clipping its outer half.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    painter.fillPath(shape, m_options.fillColor.value_or(theme.scaffoldBackground));
    painter.strokePath(shape, QPen(theme.dark ? QColor(Qt::white) : theme.cardColor, 1.5));
    const int cy = height() / 2;
    OutlineIcons::paint(painter, QRectF(kPadding, cy - kCalendarIcon / 2.0, kCalendarIcon, kCalendarIcon),
                        OutlineIcon::calendar, iconColor());
    const QFont font = SysText::simple(QString(), {.fontSize = 13}).style().font();
    painter.setFont(font);
    painter.setPen(textColor());
    const int textLeft = kPadding + kCalendarIcon + 8;
    // Without a date the text may use the space of the cross. In a 300 px field it starts at 38
    // and ends at 260 with a date or at 288 without one.
    const int textRight = m_selected ? clearRect().left() - 8 : width() - kPadding;
    const QRect textBox(textLeft, 0, std::max(0, textRight - textLeft), height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(shownText(), Qt::ElideRight, textBox.width()));
    if (m_selected)
        OutlineIcons::paint(painter, QRectF(clearRect()), OutlineIcon::close, iconColor());
    if (hasFocus())
        painter.strokePath(shape, QPen(theme.primary, 1, Qt::DotLine));
}

void DateFormField::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_options.enabled || event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    // The cross reacts 4 px beyond its edges. The date is tested first because a null rectangle
    // grown by 4 px would cover the top left corner and take clicks there.
    if (m_selected && clearRect().adjusted(-4, -4, 4, 4).contains(event->pos()))
        clear();
    else
        openPicker();
}

void DateFormField::keyPressEvent(QKeyEvent *event) {
    if (m_options.enabled && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return))
        openPicker();
    else if (m_options.enabled && event->key() == Qt::Key_Delete && m_selected)
        clear();
    else
        QWidget::keyPressEvent(event);
}

// Runs the picker to its end before returning. A cancelled picker gives no value and the callback
// is not called, so the callback gets an empty date only from clear(). The request is fixed at
// construction, so the picker is given the same initial date each time, whatever is currently
// selected.
void DateFormField::openPicker() {
    if (!m_options.enabled)
        return;
    const std::optional<QDate> chosen = currentPicker()(m_request, this);
    if (chosen && m_onChanged)
        m_onChanged(chosen);
}

void DateFormField::clear() {
    if (!m_options.enabled)
        return;
    // The field is emptied before the callback runs, so an owner that reads it there already sees
    // the placeholder.
    m_selected.reset();
    update();
    if (m_onChanged)
        m_onChanged(std::nullopt);
}

// An empty function restores the built-in dialog, so the stored picker can be called without a
// check.
void DateFormField::setPicker(Picker picker) {
    currentPicker() = picker ? std::move(picker) : defaultPicker();
}

// Builds a modal calendar dialog on the stack for each request; its child widgets are destroyed
// with it when the function returns. Closing it by any route other than acceptance yields no date.
DateFormField::Picker DateFormField::defaultPicker() {
    return [](const DatePickerRequest &request, QWidget *parent) -> std::optional<QDate> {
        QDialog dialog(parent);
        dialog.setWindowTitle(request.helpText.isEmpty() ? QStringLiteral("Seleccionar fecha") : request.helpText);
        auto *layout = new QVBoxLayout(&dialog);
        if (!request.helpText.isEmpty())
            layout->addWidget(new QLabel(request.helpText, &dialog));
        auto *calendar = new QCalendarWidget(&dialog);
        // The range is set first so that the initial date is applied within it.
        calendar->setDateRange(request.firstDate, request.lastDate);
        calendar->setSelectedDate(request.initialDate);
        calendar->setGridVisible(false);
        layout->addWidget(calendar);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        // Activating a day, by double click or Enter, accepts it without the need for the button.
        QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return calendar->selectedDate();
    };
}

} // namespace corvane
