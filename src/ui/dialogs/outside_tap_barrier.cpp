/*
 * Keeps a translucent layer in step with its dialog through an event filter on both the dialog and
 * the window beneath. The dialog's show event stretches and raises the layer, its hide event hides
 * it, and a resize of the window stretches it again. A complete tap on the layer rejects the
 * dialog. A property on the dialog points back to the layer, so it can be found without a separate
 * registry.
 */
#include "ui/dialogs/outside_tap_barrier.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

namespace corvane {

namespace {

const char *const kBarrierProperty = "corvaneOutsideTapBarrier";

} // namespace

OutsideTapBarrier::OutsideTapBarrier(QDialog *dialog, QWidget *host)
    : QWidget(host)
    , m_dialog(dialog)
    , m_watched(dialog)
    , m_host(host) {
    setObjectName(QStringLiteral("outsideTapBarrier"));
    // Move events are ignored by QWidget by default and would climb to the host; this stops them
    // here.
    setAttribute(Qt::WA_NoMousePropagation);
    setMouseTracking(true);
    hide();
    dialog->installEventFilter(this);
    host->installEventFilter(this);
    dialog->setProperty(kBarrierProperty, QVariant::fromValue<QObject *>(this));
    // The host owns the layer as its parent, so the layer would otherwise outlive the dialog.
    connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
}

void OutsideTapBarrier::install(QDialog *dialog) {
    // The `of()` test makes a second call for the same dialog do nothing.
    if (!dialog || !dialog->parentWidget() || of(dialog))
        return;
    new OutsideTapBarrier(dialog, dialog->parentWidget()->window());
}

OutsideTapBarrier *OutsideTapBarrier::of(const QDialog *dialog) {
    if (!dialog)
        return nullptr;
    // Without the property the variant yields a null pointer, and the cast passes that on as null.
    return qobject_cast<OutsideTapBarrier *>(dialog->property(kBarrierProperty).value<QObject *>());
}

bool OutsideTapBarrier::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watched) {
        if (event->type() == QEvent::Show && m_dialog) {
            // Sent before the window appears, so it appears without the modal block that
            // `open()` asks for; this layer blocks the page instead.
            if (m_dialog->windowModality() != Qt::NonModal)
                m_dialog->setWindowModality(Qt::NonModal);
            // A press left over from an earlier showing must not pair with a release in this one.
            m_pressed = false;
            cover();
            show();
            raise();
        } else if (event->type() == QEvent::Hide) {
            hide();
        }
    } else if (watched == m_host && isVisible()) {
        if (event->type() == QEvent::Resize) {
            cover();
        } else if (event->type() == QEvent::WindowActivate && !QApplication::activeModalWidget()) {
            // The page cannot be used while the dialog is open: its window gives the focus back.
            QPointer<QDialog> dialog = m_dialog;
            // Runs after the activation event has been handled; the captured QPointer covers a
            // dialog deleted in between.
            QTimer::singleShot(0, this, [dialog] {
                if (dialog && dialog->isVisible())
                    dialog->activateWindow();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OutsideTapBarrier::cover() {
    setGeometry(m_host->rect());
}

void OutsideTapBarrier::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, kDimAlpha));
}

void OutsideTapBarrier::mousePressEvent(QMouseEvent *event) {
    event->accept();
    m_pressed = true;
}

// A tap: pressed and released on the layer.
void OutsideTapBarrier::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // A press on the layer dragged off its edge and released there does not count.
    const bool tapped = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tapped && m_dialog && m_dialog->isVisible())
        m_dialog->reject();
}

void OutsideTapBarrier::wheelEvent(QWheelEvent *event) {
    event->accept();
}

} // namespace corvane
