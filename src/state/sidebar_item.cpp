/*
 * Builds the fixed list of navigation entries afresh on each call, with each index equal to the
 * entry's place, counted from 0.
 */
#include "state/sidebar_item.h"

namespace corvane {

QList<SidebarItem> defaultSidebarItems() {
    return {
        {QStringLiteral("/articulos"), QStringLiteral("Artículos"), QStringLiteral("articles"), 0},
        {QStringLiteral("/ventas"), QStringLiteral("Ventas"), QStringLiteral("shopping-cart"), 1},
        {QStringLiteral("/configuracion"), QStringLiteral("Configuración"), QStringLiteral("settings"), 2},
    };
}

} // namespace corvane
