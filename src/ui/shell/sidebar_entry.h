#pragma once

#include "ui/kit/outline_icons.h"

#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace corvane {

// One entry of the navigation rail, drawn by the program: a highlighted background when
// selected (a plain one while hovered), the icon, and a label that fades in as the rail
// extends and out as it collapses (200 ms). An entry with a subtitle is the profile entry: a
// large icon with the user name and, below, the role.
class SidebarEntry : public QWidget {
    Q_OBJECT

public:
    struct Options {
        OutlineIcon icon = OutlineIcon::home;
        QString label;
        bool profile = false; // the user's entry: large icon, user name and role
        QString subtitle;     // the role, profile entry only
        int index = 0;        // selected when equal to the rail's selected index
        int iconSize = 20;    // selected page entries draw one larger
        int height = 44;
        QString collapsedTooltip; // shown on hover while the rail is collapsed
        QString extendedTooltip;  // ... and while it is extended
    };

    SidebarEntry(Options options, bool extended, std::function<void()> onTap, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    int index() const { return m_options.index; }
    void setSelectedIndex(int selected);
    bool isSelected() const { return m_selected; }
    void setExtended(bool extended);
    bool isExtended() const { return m_extended; }
    bool isHovered() const { return m_hovered; }
    // The label's visibility, 0 (collapsed) to 1 (extended).
    double labelProgress() const { return m_progress; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateTooltip();

    Options m_options;
    std::function<void()> m_onTap;
    QVariantAnimation *m_animation;
    double m_progress = 0;
    bool m_extended = false;
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace corvane
