#include "ui/shell/base_view.h"

#include "ui/shell/sync_bar.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

BaseView::BaseView(AppContext &context, QList<QWidget *> sections, int spacing, Alignment alignment, QWidget *parent)
    : QWidget(parent)
    , m_sections(std::move(sections))
    , m_spacing(spacing)
    , m_alignment(alignment)
    , m_scroll(new QScrollArea(this))
    , m_box(new QWidget)
    , m_outer(nullptr)
    , m_column(nullptr)
    , m_bar(new SyncBar(context, this)) {
    setObjectName(QStringLiteral("baseView"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    const bool filling = m_alignment == Alignment::spaceBetween;
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(filling ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pageContent"));
    content->setAutoFillBackground(false);
    m_outer = new QHBoxLayout(content);
    m_outer->setSpacing(0);
    m_box->setObjectName(QStringLiteral("pageColumn"));
    m_box->setMaximumWidth(filling ? kSpaceBetweenMaxWidth : kStartMaxWidth);
    m_box->setSizePolicy(QSizePolicy::Expanding, filling ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    // Centred: the box takes the width up to its maximum, the stretches either side the rest.
    m_outer->addStretch(1);
    m_outer->addWidget(m_box, 1000);
    m_outer->addStretch(1);
    m_column = new QVBoxLayout(m_box);
    m_column->setSpacing(0);
    // In the filling layout a section that asks to grow vertically takes the height left over
    // (a page whose body scrolls inside it); the others keep their own height.
    bool grows = false;
    for (int i = 0; i < m_sections.size(); ++i) {
        if (i > 0) {
            auto *gap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            m_gaps.append(gap);
            m_column->addItem(gap);
            // Equal space between the sections over the full height.
            if (filling)
                m_column->addStretch(1);
        }
        QWidget *section = m_sections.at(i);
        const bool sectionGrows = filling && (section->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
        grows = grows || sectionGrows;
        m_column->addWidget(section, sectionGrows ? 1000 : 0);
    }
    // Top-aligned; a single section of the filling layout sits at the top too, unless it grows.
    if (!grows && (!filling || m_sections.size() < 2))
        m_column->addStretch(1);
    m_scroll->setWidget(content);
    root->addWidget(m_scroll, 1);
    root->addWidget(m_bar);
    applyMetrics();
}

void BaseView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyMetrics();
}

void BaseView::applyMetrics() {
    m_metrics = PageMetrics::forWidth(width(), m_spacing);
    const int h = static_cast<int>(std::lround(m_metrics.insetH));
    const int v = static_cast<int>(std::lround(m_metrics.insetV));
    // The scrolling layout keeps its insets around the box, the filling one inside it.
    if (m_alignment == Alignment::start) {
        m_outer->setContentsMargins(h, v, h, v);
        m_column->setContentsMargins(0, 0, 0, 0);
    } else {
        m_outer->setContentsMargins(0, 0, 0, 0);
        m_column->setContentsMargins(h, v, h, v);
    }
    const int gap = static_cast<int>(std::lround(m_metrics.gap));
    for (QSpacerItem *spacer : m_gaps)
        spacer->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Below 1024 a section keeps its own width, centred, unless it asks to fill the column.
    for (QWidget *section : m_sections) {
        const bool fills = m_metrics.stretch || (section->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
        m_column->setAlignment(section, fills ? Qt::Alignment() : Qt::Alignment(Qt::AlignHCenter));
    }
    m_column->invalidate();
    m_bar->setNarrow(m_metrics.narrow);
}

} // namespace corvane
