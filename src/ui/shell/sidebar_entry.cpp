/*
 * Paints one rail row by hand and animates its label between the collapsed and the extended form.
 * One number, m_progress, runs from 0 to 1 and sets both the icon's position and the label's
 * opacity, while selection and hover choose the background and ink. State changes only store a
 * value and ask for a repaint; the drawing itself happens in paintEvent(). A tap runs the callback
 * given at construction.
 */
#include "ui/shell/sidebar_entry.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/text_style.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace corvane {

namespace {

constexpr int kLabelMs = 200;

QFont labelFont(double size, bool medium) {
    QFont font(medium ? FontFamilies::medium : FontFamilies::regular);
    // Pixel sizes are whole numbers, so the hovered 12.5 rounds up to 13 and the plain 12 stays.
    font.setPixelSize(static_cast<int>(std::lround(size)));
    return font;
}

} // namespace

SidebarEntry::SidebarEntry(Options options, bool extended, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_onTap(std::move(onTap))
    , m_animation(new QVariantAnimation(this))
    , m_extended(extended) {
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_options.height);
    m_animation->setDuration(kLabelMs);
    // The cubic curve starts slowly: halfway through an opening from 0 to 1, progress is 0.5 * 0.5
    // * 0.5 = 0.125, so the label appears mostly near the end.
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
    // Created already at its end: the label shows at once on an extended rail.
    m_progress = extended ? 1.0 : 0.0;
    updateTooltip();
}

void SidebarEntry::setSelectedIndex(int selected) {
    const bool now = selected == m_options.index;
    if (now == m_selected)
        return;
    m_selected = now;
    update();
}

void SidebarEntry::setExtended(bool extended) {
    if (extended == m_extended)
        return;
    m_extended = extended;
    m_animation->stop();
    // Starts from the progress reached so far, so reversing midway neither jumps nor flashes the
    // label.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(extended ? 1.0 : 0.0);
    m_animation->start();
    updateTooltip();
}

void SidebarEntry::updateTooltip() {
    // A collapsed row shows no text, so its tooltip has to name it; the choice follows the target
    // state, not the animation.
    setToolTip(m_extended ? m_options.extendedTooltip : m_options.collapsedTooltip);
}

QSize SidebarEntry::sizeHint() const {
    return {60, m_options.height};
}

void SidebarEntry::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(6, 2, -6, -2);
    if (m_selected) {
        QPainterPath shadow;
        // Moved down by 2, the shadow uses up the margin left below the box and ends exactly at
        // the widget's edge.
        shadow.addRoundedRect(box.translated(0, 2), 10, 10);
        p.fillPath(shadow, QColor(0, 0, 0, 40));
        QPainterPath fill;
        fill.addRoundedRect(box, 10, 10);
        p.fillPath(fill, AppColors::white(20));
    } else if (m_hovered) {
        QPainterPath fill;
        fill.addRoundedRect(box, 10, 10);
        p.fillPath(fill, AppColors::white(10));
    }
    const bool bright = m_selected || m_hovered;
    const QColor ink = bright ? QColor(Qt::white) : AppColors::white(70);
    const bool profile = m_options.profile;
    // The size switches at once with the state, while the position below moves gradually with
    // m_progress.
    const int iconSize = profile ? (m_extended ? 45 : 30) : (m_selected ? m_options.iconSize + 1 : m_options.iconSize);
    // The icon slides from the centre to the start as the label comes in.
    const double centreX = (width() - iconSize) / 2.0;
    const double startX = 18;
    // In a row 200 wide an icon of 45 is at 77.5 for progress 0, at 47.75 for 0.5 and at 18 for 1.
    const double x = centreX + (startX - centreX) * m_progress;
    const QRectF iconBox(x, (height() - iconSize) / 2.0, iconSize, iconSize);
    OutlineIcons::paint(p, iconBox, m_options.icon, profile ? QColor(Qt::white) : ink);
    if (m_progress <= 0.01)
        return;
    // Set after the icon is drawn, so only the text fades.
    p.setOpacity(m_progress);
    const double textX = iconBox.right() + 10;
    // Early in an opening the row may be too narrow for text: with width 70 and the 45 icon at 18,
    // the text would start at 73 and have -13 left, which is held to 0.
    const QRectF textBox(textX, 0, std::max(0.0, width() - textX - 10), height());
    if (profile) {
        p.setPen(Qt::white);
        p.setFont(labelFont(11, true));
        const QFontMetricsF fm(p.font());
        // The name ends at mid-height and the subtitle starts there, so the pair stays centred
        // whatever the row's height.
        const QRectF top(textBox.left(), height() / 2.0 - fm.height(), textBox.width(), fm.height());
        p.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(m_options.label, Qt::ElideRight, top.width()));
        p.setPen(AppColors::white(70));
        p.setFont(labelFont(10, false));
        const QFontMetricsF fm2(p.font());
        const QRectF bottom(textBox.left(), height() / 2.0, textBox.width(), fm2.height());
        p.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                   fm2.elidedText(m_options.subtitle, Qt::ElideRight, bottom.width()));
        return;
    }
    p.setPen(ink);
    p.setFont(labelFont(m_hovered ? 12.5 : 12, m_hovered));
    const QFontMetricsF fm(p.font());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(m_options.label, Qt::ElideRight, textBox.width()));
}

void SidebarEntry::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void SidebarEntry::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void SidebarEntry::mouseReleaseEvent(QMouseEvent *event) {
    // Letting go outside the row cancels the tap. The profile entry is made with an empty
    // callback, so the last test also keeps it from calling nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

} // namespace corvane
