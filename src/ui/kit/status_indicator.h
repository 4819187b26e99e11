#pragma once

#include "ui/kit/app_text_label.h"

#include <QWidget>

namespace corvane {

// A 24 x 24 square mark (corner radius 8, 1 px outline) with an optional text beside it or,
// when compact, as its tooltip.
class StatusIndicator : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool compact = false;
        std::optional<QColor> foregroundColor{};
        QString text{};
    };

    StatusIndicator(const QColor &fill, const Options &options, QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }
    QColor outline() const { return m_outline; }
    AppTextLabel *label() const { return m_label; }

private:
    QColor m_fill;
    QColor m_outline;
    AppTextLabel *m_label = nullptr;
};

} // namespace corvane
