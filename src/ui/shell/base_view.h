#pragma once

#include "ui/shell/page_metrics.h"

#include <QList>
#include <QWidget>

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class QHBoxLayout;

namespace corvane {

class AppContext;
class SyncBar;

// The frame of the window's pages: the page's sections in one column whose insets and gaps
// grow with the width the page is given, held to a readable width and centred, scrolling
// vertically, with the synchronisation bar below, outside the scrolling area.
class BaseView : public QWidget {
    Q_OBJECT

public:
    // `start`: sections from the top, each as high as it needs, a scrollbar, at most 1235
    // wide. `spaceBetween`: sections spread over the full height (first at the top, last at
    // the bottom), no scrollbar, at most 1280 wide.
    enum class Alignment { start, spaceBetween };
    static constexpr int kStartMaxWidth = 1235;
    static constexpr int kSpaceBetweenMaxWidth = 1280;

    // Takes the sections (owned from now on), in display order.
    BaseView(AppContext &context, QList<QWidget *> sections, int spacing = 0, Alignment alignment = Alignment::start,
             QWidget *parent = nullptr);

    SyncBar *syncBar() const { return m_bar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The metrics of the current width.
    const PageMetrics &metrics() const { return m_metrics; }
    const QList<QWidget *> &sections() const { return m_sections; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyMetrics();

    QList<QWidget *> m_sections;
    int m_spacing;
    Alignment m_alignment;
    PageMetrics m_metrics;
    QScrollArea *m_scroll;
    QWidget *m_box;
    QHBoxLayout *m_outer;
    QVBoxLayout *m_column;
    QList<QSpacerItem *> m_gaps;
    SyncBar *m_bar;
};

} // namespace corvane
