/*
 * The constructor settles the colours and what becomes of the text, and the square then paints
 * itself from its own copies of the two colours.
 */
#include "ui/kit/status_indicator.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text.h"

#include <QHBoxLayout>
#include <QPainter>

namespace corvane {

namespace {

class Square : public QWidget {
public:
    Square(QColor fill, QColor outline, QWidget *parent)
        : QWidget(parent)
        , m_fill(fill)
        , m_outline(outline) {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_outline, 1));
        painter.setBrush(m_fill);
        // The half-pixel inset puts the centre of the 1 px pen at 0.5 to 23.5, so the whole
        // outline falls inside the 24 px widget instead of being cut at its edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor m_fill;
    QColor m_outline;
};

} // namespace

StatusIndicator::StatusIndicator(const QColor &fill, const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_outline(options.foregroundColor.value_or(AppTheme::current().iconColor)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto *square = new Square(m_fill, m_outline, this);
    layout->addWidget(square);
    // With no text, or in compact form, m_label stays null, so callers of label() must check it.
    if (!options.text.isEmpty()) {
        if (options.compact) {
            square->setToolTip(options.text);
        } else {
            m_label = new AppTextLabel(SysText::simple(options.text, {.color = options.foregroundColor}), this);
            layout->addWidget(m_label);
        }
    }
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace corvane
