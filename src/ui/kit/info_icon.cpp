#include "ui/kit/info_icon.h"

#include <QPainter>

namespace corvane {

InfoIcon::InfoIcon(const QString &description, int size, const QColor &color, QWidget *parent, int maxTooltipWidth)
    : QWidget(parent)
    , m_description(description)
    , m_color(color) {
    setFixedSize(size, size);
    // Rich text so the tooltip wraps at the width and centres its lines.
    setToolTip(QStringLiteral("<div style='text-align:center; max-width:%1px'>%2</div>")
                   .arg(maxTooltipWidth)
                   .arg(description.toHtmlEscaped()));
}

void InfoIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    OutlineIcons::paint(painter, QRectF(rect()), OutlineIcon::info, m_color);
}

} // namespace corvane
