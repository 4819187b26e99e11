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

void AppTextLabel::refresh() {
    setFont(effectiveFont());
    updateGeometry();
    update();
}

int AppTextLabel::lineSpacing() const {
    const QFontMetricsF metrics(effectiveFont());
    if (m_text.lineHeight)
        return static_cast<int>(std::ceil(*m_text.lineHeight * effectiveFont().pixelSize()));
    return static_cast<int>(std::ceil(metrics.height()));
}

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

QSize AppTextLabel::minimumSizeHint() const {
    if (m_text.overflow.value_or(TextOverflow::ellipsis) == TextOverflow::visible)
        return sizeHint();
    const QFontMetrics metrics(effectiveFont());
    return {std::min(sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("…")) * 3), lineSpacing()};
}

AppTextLabel::Lines AppTextLabel::layoutLines(int width, int maxLines) const {
    // Explicit line breaks end a line; words wrap; the last allowed line carries the rest, cut.
    QString text = m_text.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const bool cut = m_text.overflow.value_or(TextOverflow::ellipsis) == TextOverflow::ellipsis;
    const QFontMetricsF metrics(effectiveFont());
    Lines result;
    QTextLayout layout(text, effectiveFont());
    QTextOption option;
    option.setWrapMode(maxLines == 1 ? QTextOption::NoWrap : QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    while (maxLines <= 0 || static_cast<int>(result.lines.size()) < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool last = maxLines > 0 && static_cast<int>(result.lines.size()) == maxLines - 1;
        QString slice = last ? text.mid(line.textStart()) : text.mid(line.textStart(), line.textLength());
        const bool more = last && line.textStart() + line.textLength() < text.size();
        slice.replace(QChar::LineSeparator, QLatin1Char(' '));
        slice = slice.trimmed();
        if (last && cut) {
            const QString elided = metrics.elidedText(slice, Qt::ElideRight, width);
            result.elided = more || elided != slice;
            slice = elided;
        }
        result.lines << slice;
    }
    layout.endLayout();
    return result;
}

int AppTextLabel::heightForWidth(int width) const {
    return std::max<qsizetype>(1, layoutLines(width, lineLimit()).lines.size()) * lineSpacing();
}

void AppTextLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(effectiveFont());
    painter.setPen(effectiveColor());
    const int spacing = lineSpacing();
    const int available = std::max(1, height() / std::max(1, spacing));
    const int maxLines = lineLimit() > 0 ? std::min(lineLimit(), available) : available;
    const Lines lines = layoutLines(width(), maxLines);
    m_elided = lines.elided;

    const int total = static_cast<int>(lines.lines.size()) * spacing;
    int y = 0;
    if (m_text.alignment & Qt::AlignVCenter)
        y = (height() - total) / 2;
    else if (m_text.alignment & Qt::AlignBottom)
        y = height() - total;
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), m_text.alignment & Qt::AlignHorizontal_Mask);
    for (const QString &line : lines.lines) {
        painter.drawText(QRect(0, y, width(), spacing), static_cast<int>(horizontal | Qt::AlignVCenter), line);
        y += spacing;
    }
}

} // namespace corvane
