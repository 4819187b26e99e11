/*
 * Draws a tab button whose colours, corner radius and shadow all follow one selected flag. A click
 * only runs the stored callback; the flag changes through setSelected, so the owner has to update
 * it. sizeHint and paintEvent rely on the same icon size, gap and outer margins and must be
 * changed together.
 */
#include "ui/kit/selectable_button.h"

#include "ui/theme/sys_text_styles.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {

namespace {
// The paddings count only in sizeHint; painting centres the content, so they appear as the space
// left around it.
constexpr int kPadH = 14;
constexpr int kPadV = 8;
constexpr int kIconSize = 18;
constexpr int kIconGap = 6;
} // namespace

SelectableButton::SelectableButton(bool selected, std::function<void()> onPressed, const QString &text,
                                   std::optional<OutlineIcon> icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_selected(selected)
    , m_onPressed(std::move(onPressed))
    , m_icon(icon) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, in which case a click does nothing here.
        if (m_onPressed)
            m_onPressed();
    });
}

void SelectableButton::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QColor SelectableButton::textColor() const {
    return m_selected ? QColor::fromRgba(0xFF1E345C) : QColor::fromRgba(0xFF616161);
}

QColor SelectableButton::fillColor() const {
    return m_selected ? QColor::fromRgba(0xFFC0EE68) : QColor(Qt::transparent);
}

QSize SelectableButton::sizeHint() const {
    const QFontMetricsF metrics(SysTextStyles::selectButtonStyle().font());
    double width = 2 * kPadH + std::ceil(metrics.horizontalAdvance(text()));
    if (m_icon)
        width += kIconSize + kIconGap;
    // The extra 4 px match the margins paintEvent takes off, 2 + 2 across and 1 + 3 down. A text
    // 50.3 px wide with an icon gives 28 + 51 + 24 + 4 = 107.
    return {static_cast<int>(width) + 4, static_cast<int>(std::ceil(metrics.height())) + 2 * kPadV + 4};
}

void SelectableButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 3 px at the bottom hold the shadow: its largest layer is moved down by 2.1 and extended
    // by 0.9, which ends exactly at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -3);
    QPainterPath shape;
    shape.addRoundedRect(box, radius(), radius());
    if (m_selected) {
        // Elevation 3: a soft shadow under the filled shape.
        for (int i = 3; i >= 1; --i) {
            QPainterPath shadow;
            shadow.addRoundedRect(box.translated(0, i * 0.7).adjusted(-i * 0.4, 0, i * 0.4, i * 0.3), radius(),
                                  radius());
            // The three faint layers overlap, so the shadow is darkest close to the button and
            // fades outwards. The fill goes on top afterwards and hides their inner part.
            painter.fillPath(shadow, QColor(0, 0, 0, 18));
        }
        painter.fillPath(shape, fillColor());
    } else if (underMouse() || isDown()) {
        // Grey with a higher alpha while pressed than while hovered; a selected button shows
        // neither.
        painter.fillPath(shape, QColor(0x61, 0x61, 0x61, isDown() ? 40 : 20));
    }
    const QFont font = SysTextStyles::selectButtonStyle().font();
    const QFontMetricsF metrics(font);
    double contentWidth = metrics.horizontalAdvance(text());
    if (m_icon)
        contentWidth += kIconSize + kIconGap;
    // Icon and text are centred as one block: with the box centre at 52 and 74 px of content, the
    // icon starts at 15 and the text at 39.
    double x = box.center().x() - contentWidth / 2;
    if (m_icon) {
        OutlineIcons::paint(painter, QRectF(x, box.center().y() - kIconSize / 2.0, kIconSize, kIconSize), *m_icon,
                            textColor());
        x += kIconSize + kIconGap;
    }
    painter.setFont(font);
    painter.setPen(textColor());
    painter.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, box.right() - x));
}

} // namespace corvane
