#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace corvane {

// The kit's activity spinner: a turning arc of the given stroke in a square box. It turns
// only while shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 20, double stroke = 2, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    bool isTurning() const;

    // Draws one frame at `angle` degrees (used by controls that draw a spinner themselves).
    static void paintArc(QPainter &painter, const QRectF &box, double stroke, const QColor &color, double angle);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_animation;
    QColor m_color;
    double m_stroke;
    double m_angle = 0;
};

} // namespace corvane
