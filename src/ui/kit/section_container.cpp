/*
 * Assembles a card from its options and paints the rounded background behind it. The constructor
 * does all the building, an optional header row followed by an optional body column, and parts
 * that are not needed stay null. The fill and the dark flag are read from the theme once at
 * construction, and paintEvent works from those stored values.
 */
#include "ui/kit/section_container.h"

#include "ui/kit/app_text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane {

// The layouts reparent the action and the children, so the card owns them afterwards. Entries in
// children must not be null, since the size policy of each is read.
SectionContainer::SectionContainer(const SectionOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_fill(options.fillColor.value_or(AppTheme::current().cardColor))
    , m_dark(AppTheme::isDark()) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(options.paddingH, options.paddingV, options.paddingH, options.paddingV);
    column->setSpacing(0);
    // An action alone is enough for a header; the empty text column then still takes the spare
    // width and pushes the action to the far end.
    const bool header = !options.title.isEmpty() || !options.description.isEmpty() || options.action;
    if (header) {
        m_header = new QWidget(this);
        auto *row = new QHBoxLayout(m_header);
        row->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        if (!options.title.isEmpty()) {
            m_title = new AppTextLabel(options.sectionStyle ? SysText::sectionTitle(options.title)
                                                            : SysText::cardTitle(options.title),
                                       m_header);
            texts->addWidget(m_title);
        }
        if (!options.description.isEmpty()) {
            m_description = new AppTextLabel(SysText::simple(options.description), m_header);
            texts->addWidget(m_description);
        }
        row->addLayout(texts, 1);
        if (options.action)
            row->addWidget(options.action, 0, Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(m_header);
    }
    if (!options.children.isEmpty()) {
        // The gap belongs between header and body, so it is left out when either is absent. An
        // explicit 0 is respected, as only an unset value becomes 32.
        if (header)
            column->addSpacing(options.headerGap.value_or(32));
        m_body = new QWidget(this);
        auto *body = new QVBoxLayout(m_body);
        body->setContentsMargins(0, 0, 0, 0);
        body->setSpacing(options.childrenSpacing);
        for (QWidget *child : options.children) {
            // Start-aligned: a child that stretches takes the width, the others their own.
            const bool stretches = child->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
            // An empty alignment lets the child fill the column, as with an Expanding policy. A
            // Preferred child lacks the expand flag and stays at its own width on the left.
            body->addWidget(child, 0, stretches ? Qt::Alignment() : Qt::Alignment(Qt::AlignLeft));
        }
        column->addWidget(m_body);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SectionContainer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The 2 px outline is centred on its path, so an inset of 1 keeps it whole: on a 320 px card
    // the path runs from 1 to 319 and the stroke from 0 to 320. Without an outline the fill may
    // reach the edge.
    const double inset = m_dark ? 0 : 1;
    // The dark theme's default card shape: radius 12 without an outline.
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 12, 12);
    painter.fillPath(shape, m_fill);
    if (!m_dark)
        painter.strokePath(shape, QPen(AppColors::borderLight, 2));
}

} // namespace corvane
