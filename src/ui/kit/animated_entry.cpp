/*
 * Wraps a child in a zero-margin layout and fades it in through an opacity effect. The constructor
 * hides the child at opacity 0, the first show event starts the delay timer, and the timer starts
 * the animation, whose end removes the effect and emits `finished()`.
 */
#include "ui/kit/animated_entry.h"

#include "core/async/pauses.h"
#include "core/preferences/configuration.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

AnimatedEntry::AnimatedEntry(QWidget *child, AnimationType kind, std::chrono::milliseconds delay, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_delay(delay)
    , m_animate(Configuration::applyAnimations()) {
    Q_UNUSED(kind); // fadeIn is the only kind
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setSizePolicy(child->sizePolicy());
    // No effect is created here, so `opacity()` reports 1; `isFinished()` is true from the start
    // and `finished()` is not emitted.
    if (!m_animate) {
        m_finished = true;
        return;
    }
    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(0.0);
    child->setGraphicsEffect(m_effect);
}

double AnimatedEntry::opacity() const {
    return m_effect ? m_effect->opacity() : 1.0;
}

void AnimatedEntry::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Hiding and showing the widget again does not replay the fade.
    if (!m_started && m_animate) {
        m_started = true;
        QTimer::singleShot(Pauses::scaled(m_delay), this, &AnimatedEntry::start);
    }
}

void AnimatedEntry::start() {
    m_animation = new QPropertyAnimation(m_effect, "opacity", this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(static_cast<int>(Pauses::scaled(kDuration).count()));
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        // The effect is dropped at full opacity so the child paints without an offscreen pass.
        m_child->setGraphicsEffect(nullptr);
        // Replacing the effect deleted it, so the pointer is cleared and `opacity()` falls back to
        // 1.
        m_effect = nullptr;
        // Set before the signal, so receivers already see `isFinished()` as true.
        m_finished = true;
        emit finished();
    });
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace corvane
