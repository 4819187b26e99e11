/*
 * Measures and paints a styled text by hand, with size hints and painting built on the same font
 * and line spacing. Changes to the text or the design scale go through `refresh()`, which renews
 * both layout and picture, while colour and theme changes only repaint. Painting also records
 * whether the text was cut, so `isElided()` describes the last paint and not the current text.
 */
#include "ui/kit/app_text_label.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace corvane {

AppTextLabel::AppTextLabel(AppText text, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&DesignScale::instance(), &DesignScale::scaleChanged, this, &AppTextLabel::refresh);
    // The colour is looked up at paint time, so a theme change needs no new measurement.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

void AppTextLabel::setText(const QString &text) {
    if (text == m_text.text)
        return;
    m_text.text = text;
    refresh();
}

void AppTextLabel::setColor(std::optional<QColor> color) {
    m_text.color = std::move(color);
    update();
}

QColor AppTextLabel::effectiveColor() const {
    return m_text.color.value_or(AppTheme::current().textColor);
}

// The parent layout caches the size hints, so it must be told when the font or text changes.
void AppTextLabel::refresh() {
    setFont(effectiveFont());
    updateGeometry();
    update();
}

// A given line height is a factor on the font's pixel size, rounded up: 1.5 at 13 pixels is 19.5,
// so 20. Without one, the font's own height is used. The factor needs a font sized in pixels, as
// Qt reports -1 for one sized in points.
int AppTextLabel::lineSpacing() const {
    const QFontMetricsF metrics(effectiveFont());
    if (m_text.lineHeight)
        return static_cast<int>(std::ceil(*m_text.lineHeight * effectiveFont().pixelSize()));
    return static_cast<int>(std::ceil(metrics.height()));
}

// The widest explicit line sets the width, with no wrapping assumed. The height counts explicit
// lines up to the limit: three lines with a limit of 2 and a spacing of 20 give 40. Empty text
// still takes one line.
QSize AppTextLabel::sizeHint() const {
    const QFontMetrics metrics(effectiveFont());
    const QStringList lines = m_text.text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    int count = static_cast<int>(lines.size());
    if (lineLimit() > 0)
        count = std::min(count, lineLimit());
    return {width + 2, std::max(1, count) * lineSpacing()};
}

// Text that may be cut can shrink to one line about three ellipses wide, or less if the text
// itself is narrower; visible overflow refuses to shrink below its full size.
QSize AppTextLabel::minimumSizeHint() const {
    if (m_text.overflow.value_or(TextOverflow::ellipsis) == TextOverflow::visible)
        return sizeHint();
    const QFontMetrics metrics(effectiveFont());
    return {std::min(sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("…")) * 3), lineSpacing()};
}

int AppTextLabel::heightForWidth(int width) const {
    QTextLayout layout(m_text.text, effectiveFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the next `createLine()`, because it decides where that line
        // begins.
        line.setLineWidth(width);
        ++lines;
        // Lines past the limit add no height: a text wrapping to five lines with a limit of 3 and
        // a spacing of 20 gives 60.
        if (lineLimit() > 0 && lines >= lineLimit())
            break;
    }
    layout.endLayout();
    return std::max(1, lines) * lineSpacing();
}

void AppTextLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(effectiveFont());
    painter.setPen(effectiveColor());
    const QFontMetricsF metrics(effectiveFont());
    const int spacing = lineSpacing();
    // Only whole lines count, but at least one: a height of 50 with a spacing of 20 allows 2, even
    // if the limit is 3.
    const int available = std::max(1, height() / std::max(1, spacing));
    const int maxLines = lineLimit() > 0 ? std::min(lineLimit(), available) : available;
    const bool cut = m_text.overflow.value_or(TextOverflow::ellipsis) == TextOverflow::ellipsis;

    // Lay out with word wrap up to the allowed lines; the last one carries the rest, cut.
    QStringList shown;
    QTextLayout layout(m_text.text, effectiveFont());
    QTextOption option;
    option.setWrapMode(maxLines == 1 ? QTextOption::NoWrap : QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    m_elided = false;
    while (static_cast<int>(shown.size()) < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width());
        const bool last = static_cast<int>(shown.size()) == maxLines - 1;
        if (last) {
            // The last line takes everything from its start up to the next line break, not just
            // the part that fits, so the ellipsis falls at the widget's edge.
            const QString rest = m_text.text.mid(line.textStart()).section(QLatin1Char('\n'), 0, 0);
            const QString elided = cut ? metrics.elidedText(rest, Qt::ElideRight, width()) : rest;
            // Compared with the whole remainder, so text dropped after a line break counts as cut
            // too: "a\nb" on one line shows "a" and sets the flag.
            m_elided = elided != m_text.text.mid(line.textStart());
            shown << elided;
        } else {
            // Trimming removes the space at which the line wrapped, which would shift centred or
            // right-aligned text.
            shown << m_text.text.mid(line.textStart(), line.textLength()).trimmed();
        }
    }
    layout.endLayout();

    // The block is placed as a whole: two lines of 20 centred in a height of 100 start at 30. Top
    // alignment keeps 0.
    const int total = static_cast<int>(shown.size()) * spacing;
    int y = 0;
    if (m_text.alignment & Qt::AlignVCenter)
        y = (height() - total) / 2;
    else if (m_text.alignment & Qt::AlignBottom)
        y = height() - total;
    // Swaps left and right for right-to-left layouts, since the rectangle is drawn with final
    // alignment.
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), m_text.alignment & Qt::AlignHorizontal_Mask);
    for (const QString &line : shown) {
        painter.drawText(QRect(0, y, width(), spacing), static_cast<int>(horizontal | Qt::AlignVCenter), line);
        y += spacing;
    }
}

} // namespace corvane
