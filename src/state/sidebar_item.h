#pragma once

#include <QList>
#include <QString>

namespace corvane {

// One entry of the navigation rail; `index` is its position in the rail.
struct SidebarItem {
    QString route;
    QString label;
    QString icon; // the icon's name in the program's icon set
    int index = 0;
    bool operator==(const SidebarItem &) const = default;
};

// The rail's three entries, in order: articles, sales, settings.
QList<SidebarItem> defaultSidebarItems();

} // namespace corvane
