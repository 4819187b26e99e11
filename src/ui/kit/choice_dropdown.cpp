/*
 * Implements a single-choice field that draws its own closed state and opens a popup list beneath
 * it. The choice is an index, m_current, where -1 means none and makes the hint appear. A pick in
 * the list goes through choose(), which closes the popup, stores the index and emits activated();
 * setCurrentIndex() stores an index silently. Changes of focus, hover, enabled state or popup
 * visibility made here end in refreshBox(), which rebuilds the frame's look from m_look and those
 * flags.
 */
#include "ui/kit/choice_dropdown.h"

#include "ui/kit/outline_icons.h"
#include "ui/theme/colors_helpers.h"
#include "ui/theme/sys_text.h"

#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {
// Shared by the row size hints and the popup height in open(), which must agree for the rows to
// fit.
constexpr int kEntryHeight = 36;
}

// The popup has to exist before the list, which is created as its child; the members are declared
// in that order. The field owns the popup, so both go away with it.
ChoiceDropdown::ChoiceDropdown(const DropdownLook &look, QWidget *parent)
    : OutlinedBox(parent)
    , m_popup(new QFrame(this, Qt::Popup))
    , m_list(new QListWidget(m_popup)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A mouse click and an activation, such as the Enter key on a row, both lead to choose().
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    setDropdownLook(look);
}

ChoiceDropdown::~ChoiceDropdown() = default;

// Both Window and Base are set because the popup frame and the list background draw from different
// palette roles; with only one, the margin around the list could differ in colour. The popup must
// fill its own background for that margin to show listFill.
void ChoiceDropdown::setDropdownLook(const DropdownLook &look) {
    m_look = look;
    QPalette palette = m_popup->palette();
    palette.setColor(QPalette::Window, look.listFill);
    palette.setColor(QPalette::Base, look.listFill);
    palette.setColor(QPalette::Text, look.textColor);
    m_popup->setPalette(palette);
    m_popup->setAutoFillBackground(true);
    m_list->setPalette(palette);
    m_list->setFont(entryFont());
    refreshBox();
}

QFont ChoiceDropdown::entryFont() const {
    return SysText::simple(QString(), {.fontSize = m_look.fontSize}).style().font();
}

QFont ChoiceDropdown::hintFont() const {
    return SysText::simple(QString(), {.fontSize = m_look.hintFontSize}).style().font();
}

// Builds the whole look afresh from m_look, so no colour from an earlier hover or focus state
// lingers. The hover fill applies only if the look defines one and the field is enabled.
void ChoiceDropdown::refreshBox() {
    OutlinedBox::Look box;
    box.fill = m_look.closedFill;
    if (m_hovered && m_look.hoverFill && m_enabled)
        box.fill = *m_look.hoverFill;
    // Opening the list moves keyboard focus to it, so hasFocus() alone would drop the focused
    // border while the list is showing.
    const bool focused = hasFocus() || isOpen();
    box.border = focused ? m_look.focusedBorder : m_look.border;
    box.borderWidth = focused ? m_look.focusedBorderWidth : m_look.borderWidth;
    box.radius = m_look.radius;
    box.paddingLeft = m_look.padding.left();
    box.labelStyle = SysText::simple(QString(), {.fontSize = m_look.fontSize}).style();
    box.labelColor = m_look.textColor;
    setLook(box);
    setLabel(m_look.floatingLabel.value_or(QString()));
    setLabelFloating(m_look.floatingLabel.has_value());
    updateGeometry();
    update();
}

// The current index survives if it is still in range, even if the text at that position has
// changed. With index 2 and a new list of two entries it becomes -1 and the hint returns; an empty
// list also clears any choice.
void ChoiceDropdown::setItems(const QStringList &items) {
    m_items = items;
    m_list->clear();
    for (const QString &item : items) {
        auto *entry = new QListWidgetItem(item, m_list);
        entry->setSizeHint(QSize(0, kEntryHeight));
        entry->setToolTip(item);
    }
    if (m_current >= items.size())
        m_current = -1;
    update();
}

// An index outside the list counts as no choice. Items must therefore be set before the index: on
// an empty list every index turns into -1.
void ChoiceDropdown::setCurrentIndex(int index) {
    m_current = (index >= 0 && index < m_items.size()) ? index : -1;
    update();
}

void ChoiceDropdown::setHint(const QString &hint) {
    m_hint = hint;
    update();
}

QString ChoiceDropdown::headerText() const {
    return m_current >= 0 ? m_items.at(m_current) : m_hint;
}

// Uses its own flag rather than the widget's enabled state. Disabling also removes the field from
// the tab order and closes an open list, so no pick can come from a list left showing.
void ChoiceDropdown::setChoiceEnabled(bool enabled) {
    m_enabled = enabled;
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!enabled)
        closeList();
    refreshBox();
}

bool ChoiceDropdown::isOpen() const {
    return m_popup->isVisible();
}

void ChoiceDropdown::open() {
    if (!m_enabled || isOpen())
        return;
    // Emitted before the rows are counted, so a directly connected slot can call setItems() and
    // the popup is sized for the new entries.
    emit opened();
    const int rows = std::max(1, static_cast<int>(m_items.size()));
    // The 8 px are the top and bottom layout margins. Three entries need 3 * 36 + 8 = 116 px; with
    // a menuHeight of 220, six would need 224 and are capped at 220, so the list scrolls. An empty
    // list still gets the height of one row.
    const int height = std::min(m_look.menuHeight, rows * kEntryHeight + 8);
    m_popup->resize(std::max(width(), 120), height);
    const QPoint below = mapToGlobal(QPoint(0, contentRect().bottom() + 2));
    m_popup->move(below);
    if (m_current >= 0)
        m_list->setCurrentRow(m_current);
    m_popup->show();
    m_list->setFocus();
    refreshBox();
}

void ChoiceDropdown::closeList() {
    m_popup->hide();
    refreshBox();
}

// An index out of range is ignored and leaves the popup as it is. The new index is stored before
// the signal, so a slot already reads it from currentIndex(). Picking the entry that is already
// chosen emits again.
void ChoiceDropdown::choose(int index) {
    if (index < 0 || index >= m_items.size())
        return;
    closeList();
    m_current = index;
    update();
    emit activated(index);
}

// The width fits the longest entry or hint, so it does not change with the choice. With paddings
// of 15 and 10, a 20 px arrow and a 60 px text it is 15 + 60 + 8 + 20 + 10 = 113. The height
// includes the space above the content frame.
QSize ChoiceDropdown::sizeHint() const {
    const QFontMetrics metrics(entryFont());
    int widest = metrics.horizontalAdvance(m_hint);
    for (const QString &item : m_items)
        widest = std::max(widest, metrics.horizontalAdvance(item));
    const int width = m_look.padding.left() + widest + 8 + m_look.arrowSize + m_look.padding.right();
    const int line = std::max(18, metrics.height());
    return {width, contentRect().top() + m_look.padding.top() + line + m_look.padding.bottom()};
}

void ChoiceDropdown::paintEvent(QPaintEvent *event) {
    OutlinedBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect frame = contentRect();
    const int arrowSize = m_look.arrowSize;
    // Half of arrowLift is taken off the top, so a lift of 8 raises the arrow by 4 px from the
    // centre.
    const QRectF arrowBox(frame.right() - m_look.padding.right() - arrowSize + 4,
                          frame.center().y() - arrowSize / 2.0 - m_look.arrowLift / 2.0, arrowSize, arrowSize);
    if (m_look.blockedIcon)
        OutlineIcons::paint(painter, arrowBox, OutlineIcon::block, m_look.blockedIconColor);
    else
        OutlineIcons::paint(painter, arrowBox, isOpen() ? OutlineIcon::arrowUp : OutlineIcon::arrowDown,
                            m_look.textColor);
    const bool hint = isHintShown();
    const QFont font = hint ? hintFont() : entryFont();
    painter.setFont(font);
    painter.setPen(hint ? m_look.hintColor : m_look.textColor);
    // The text ends 4 px before the arrow. For a frame from 0 to 119 with paddings of 12 and 8 and
    // an 18 px arrow, the arrow starts at 119 - 8 - 18 + 4 = 97 and the text gets 97 - 12 - 4 = 81
    // px; longer text is elided.
    const QRect textBox(frame.left() + m_look.padding.left(), frame.top(),
                        static_cast<int>(arrowBox.left()) - frame.left() - m_look.padding.left() - 4, frame.height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(headerText(), Qt::ElideRight, textBox.width()));
}

void ChoiceDropdown::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && m_enabled)
        isOpen() ? closeList() : open();
    event->accept();
}

// These keys only open the list; once it is open it holds the focus and handles its own keys.
// Other keys go to the base class so that normal key handling continues.
void ChoiceDropdown::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        open();
        break;
    default:
        OutlinedBox::keyPressEvent(event);
    }
}

void ChoiceDropdown::focusInEvent(QFocusEvent *event) {
    OutlinedBox::focusInEvent(event);
    refreshBox();
}

void ChoiceDropdown::focusOutEvent(QFocusEvent *event) {
    OutlinedBox::focusOutEvent(event);
    refreshBox();
}

// The flag must change before refreshBox(), which reads it to choose the fill.
void ChoiceDropdown::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    refreshBox();
    OutlinedBox::enterEvent(event);
}

void ChoiceDropdown::leaveEvent(QEvent *event) {
    m_hovered = false;
    refreshBox();
    OutlinedBox::leaveEvent(event);
}

} // namespace corvane
