/*
 * Lays a translucent rounded sheet over the parent and centres one content widget on it. An event
 * filter on the parent turns each of its resizes into cover(), and the resize this causes here
 * re-centres the content through placeContent(). The content is held by a guarded pointer, so it
 * reads as null once deleted elsewhere.
 */
#include "ui/settings/modal_barrier.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {
constexpr qreal kInset = 8;
constexpr qreal kRadius = 24;
constexpr int kOpacity = 66; // 26 % of 255
} // namespace

ModalBarrier::ModalBarrier(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content) {
    setAccessibleName(kAccessibleName);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    if (m_content)
        m_content->setParent(this);
    if (parent)
        parent->installEventFilter(this);
    cover();
    raise();
}

void ModalBarrier::cover() {
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

void ModalBarrier::placeContent() {
    if (!m_content)
        return;
    QSize size = m_content->sizeHint().boundedTo(m_content->maximumSize()).expandedTo(m_content->minimumSize());
    size = size.boundedTo(rect().size());
    // The space left is split evenly: a 300 x 200 content in a 500 x 400 barrier goes to (100,
    // 100).
    m_content->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void ModalBarrier::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset), kRadius, kRadius);
    painter.fillPath(shape, QColor(0, 0, 0, kOpacity));
}

bool ModalBarrier::eventFilter(QObject *watched, QEvent *event) {
    // The resize is only observed; the base filter returns false, so the parent still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        cover();
    return QWidget::eventFilter(watched, event);
}

void ModalBarrier::mousePressEvent(QMouseEvent *event) {
    event->accept(); // not dismissible, and nothing under it is reached
}

void ModalBarrier::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeContent();
}

} // namespace corvane
