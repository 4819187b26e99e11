#pragma once

#include "ui/kit/button_look.h"

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

namespace corvane {

// The kit's button: draws a resolved `ButtonLook` (fill, outline, icon slot, spinner, label)
// and runs its press action only when the look says it is pressable and not busy. It stays
// enabled for the toolkit so its tooltip shows while it is unavailable.
class KitButton : public QAbstractButton {
    Q_OBJECT
public:
    KitButton(ButtonLook look, std::function<void()> onPressed, QWidget *parent = nullptr);

    const ButtonLook &look() const { return m_look; }
    void setLook(ButtonLook look);
    void setPressAction(std::function<void()> onPressed);
    // Pressable now: the look allows it, a press action exists, and it is not busy.
    bool acceptsPress() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double contentWidth(double labelWidth) const;
    double contentHeight() const;
    // The room at each side of the content: the padding, and with a label never less than half
    // the corner radius.
    double padSide() const;
    void syncState();

    ButtonLook m_look;
    std::function<void()> m_onPressed;
    QVariantAnimation *m_spin;
    double m_angle = 0;
    bool m_hovered = false;
};

} // namespace corvane
