/*
 * Blocks a child by three means switched together in `setBlocked()`: a transparent shield above it
 * for the pointer, cleared focus policies for the keyboard, and an opacity effect for the look. An
 * event filter also stops keys that are sent to the child directly. The saved focus policies are
 * the only state needed to undo a block.
 */
#include "ui/kit/blocked_widget.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace corvane {

BlockedWidget::BlockedWidget(bool blocked, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_shield(new QWidget(this))
    , m_effect(new QGraphicsOpacityEffect(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setSizePolicy(child->sizePolicy());
    setGraphicsEffect(m_effect);
    // The shield lies over the child and takes the pointer while blocked.
    m_shield->setObjectName(QStringLiteral("blockedShield"));
    // Without a background of its own, the shield leaves the child visible beneath it.
    m_shield->setAttribute(Qt::WA_NoSystemBackground);
    child->installEventFilter(this);
    setBlocked(blocked);
}

void BlockedWidget::setBlocked(bool blocked) {
    m_blocked = blocked;
    m_effect->setOpacity(blocked ? 0.6 : 1.0);
    // At full opacity the effect is switched off, so the child paints without an offscreen pass.
    m_effect->setEnabled(blocked);
    m_shield->setVisible(blocked);
    // The shield was created before the child joined this widget, so it would otherwise lie
    // beneath it.
    m_shield->raise();
    m_shield->setGeometry(rect());
    if (blocked && m_child && m_child->isAncestorOf(QWidget::focusWidget()))
        QWidget::focusWidget()->clearFocus();
    if (!m_child)
        return;
    // No keyboard focus either while blocked; the focus policies come back afterwards.
    QList<QWidget *> all = m_child->findChildren<QWidget *>();
    all.prepend(m_child);
    if (blocked) {
        for (QWidget *w : all) {
            // A repeated block finds the policies already at `NoFocus` and saves nothing, so the
            // original ones are not overwritten.
            if (w->focusPolicy() != Qt::NoFocus) {
                m_focusPolicies.append({QPointer<QWidget>(w), w->focusPolicy()});
                w->setFocusPolicy(Qt::NoFocus);
            }
        }
    } else {
        for (const auto &[widget, policy] : std::as_const(m_focusPolicies)) {
            // A widget deleted while blocked leaves a null pointer and is skipped.
            if (widget)
                widget->setFocusPolicy(policy);
        }
        m_focusPolicies.clear();
    }
}

double BlockedWidget::opacity() const {
    return m_blocked ? 0.6 : 1.0;
}

bool BlockedWidget::eventFilter(QObject *watched, QEvent *event) {
    if (m_blocked && watched == m_child) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BlockedWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The shield is outside the layout, so its size must be kept up by hand.
    m_shield->setGeometry(rect());
}

} // namespace corvane
