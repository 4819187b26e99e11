#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace corvane {

// The one place that scales the program against its design size of 1920 x 1080. Text
// follows the window's width: the text scale is the width in logical pixels divided by 1920.
class DesignScale : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kDesignSize{1920, 1080};

    static DesignScale &instance();

    static double textScaleForWidth(double width) { return width / kDesignSize.width(); }
    // The text scale of the followed window (1 until a window is followed or a width is set).
    static double textScale() { return instance().m_scale; }
    static double windowWidth() { return instance().m_width; }
    // n at the current scale.
    static double scaled(double value) { return value * textScale(); }
    // The width factor clamped to [low, high] (sizes that shrink only so far).
    static double clampedScale(double low, double high);

    void setWindowWidth(double width);
    // Keeps the scale in step with the width of `window` while it lives.
    void follow(QWidget *window);

signals:
    void scaleChanged(double textScale);

private:
    DesignScale() = default;
    bool eventFilter(QObject *watched, QEvent *event) override;

    double m_width = kDesignSize.width();
    double m_scale = 1.0;
};

} // namespace corvane
