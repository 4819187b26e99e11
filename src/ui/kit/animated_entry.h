#pragma once

#include "core/constants/enums.h"

#include <QWidget>

#include <chrono>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace corvane {

// Plays an entry animation on its child once: a fade from opacity 0 to 1 after a delay.
// Reads the setting `applyAnimations` when created (absent means on); with animations off
// the child shows at once, whatever the delay.
class AnimatedEntry : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{300};

    AnimatedEntry(QWidget *child, AnimationType kind = AnimationType::fadeIn,
                  std::chrono::milliseconds delay = std::chrono::milliseconds(0), QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool animates() const { return m_animate; }
    // The child's current opacity (1 once the fade is over or without animations).
    double opacity() const;
    bool isFinished() const { return m_finished; }

signals:
    void finished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start();

    QWidget *m_child;
    std::chrono::milliseconds m_delay;
    bool m_animate;
    bool m_started = false;
    bool m_finished = false;
    QGraphicsOpacityEffect *m_effect = nullptr;
    QPropertyAnimation *m_animation = nullptr;
};

} // namespace corvane
